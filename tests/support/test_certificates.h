#pragma once

#include <QString>
#include <QStringList>

// A CA of this test run only, and a server certificate it issued, written into a directory as ca.crt
// and ca.key, and <name>.crt and <name>.key: nothing trusts the CA until a test says so. The server's
// certificate names "localhost", 127.0.0.1 and the extra host names given. False with openssl's
// complaint.
bool makeTestCertificates(
    const QString& directory, const QString& name, const QStringList& extraHostNames, QString* error);

// Adds the CA certificate in caFile to the authorities Qt trusts for connections made from now on
// (QSslConfiguration's defaults), or takes it out again.
void trustTestAuthority(const QString& caFile);
void distrustTestAuthority(const QString& caFile);
