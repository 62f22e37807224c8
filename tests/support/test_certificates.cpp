/*
 * Drives the openssl command line to issue a short-lived test CA and a server certificate signed
 * by it, and edits the TLS defaults of the running program so that Qt accepts that CA or stops
 * accepting it. The openssl runs hand files to one another through the given directory, so they go
 * in a fixed order and the first failure ends the chain with its message in *error. The trust
 * functions share one piece of process-wide state, QSslConfiguration's default: they copy it,
 * change the copy and set it back.
 */
#include "support/test_certificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

// In milliseconds, and counted afresh for each openssl run.
constexpr int OpensslTimeout = 60000;

} // namespace

bool makeTestCertificates(
    const QString& directory, const QString& name, const QStringList& extraHostNames, QString* error)
{
    // Runs in the target directory, so the bare file names passed below (ca.key, server.ext) land
    // there. A failure names the subcommand alone, as in "openssl req failed: ...", followed by
    // what openssl printed.
    auto openssl = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(directory);
        process.start(QStringLiteral("openssl"), arguments);
        if (process.waitForFinished(OpensslTimeout) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return true;
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.value(0), QString::fromUtf8(process.readAllStandardError()));
        return false;
    };
    QString names = QStringLiteral("DNS:localhost");
    for (const QString& host : extraHostNames)
        names += QStringLiteral(",DNS:") + host;
    // With the extra host "a.test" the first line reads
    // subjectAltName=DNS:localhost,DNS:a.test,IP:127.0.0.1.
    const QString extensions = QStringLiteral("subjectAltName=%1,IP:127.0.0.1\n"
                                              "basicConstraints=critical,CA:FALSE\n"
                                              "extendedKeyUsage=serverAuth\n")
                                   .arg(names);
    QFile extensionFile(QDir(directory).filePath(QStringLiteral("server.ext")));
    if (!extensionFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || extensionFile.write(extensions.toUtf8()) != extensions.toUtf8().size()) {
        *error = QStringLiteral("cannot write the certificate's extensions");
        return false;
    }
    // Closing flushes QFile's buffer; openssl reads this file as a separate process and could
    // otherwise find it incomplete.
    extensionFile.close();
    const QString key = name + QStringLiteral(".key");
    const QString request = name + QStringLiteral(".csr");
    const QString certificate = name + QStringLiteral(".crt");
    // The CA comes first, then the server's key and request, then the signing that needs all of
    // them. -nodes leaves the keys unencrypted, so openssl asks for no passphrase. The CA is made
    // anew on each call: a second call in the same directory replaces ca.crt, and certificates
    // issued earlier no longer chain to it.
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
               QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
               QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
               QStringLiteral("/CN=Zarn test CA"), QStringLiteral("-addext"),
               QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
               QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"),
               QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.crt")})
        && openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
            QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), request})
        && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
            QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
            QStringLiteral("-set_serial"), QString::number(QDateTime::currentMSecsSinceEpoch()),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext"),
            QStringLiteral("-out"), certificate});
}

void trustTestAuthority(const QString& caFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QSslCertificate ca = QSslCertificate::fromPath(caFile).value(0);
    // A file without a readable certificate gives a null one and changes nothing; a CA already
    // present is not added twice.
    if (ca.isNull() || configuration.caCertificates().contains(ca))
        return;
    configuration.addCaCertificate(ca);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void distrustTestAuthority(const QString& caFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    // Zero removed means the CA was not among the authorities, so the defaults stay as they are.
    if (authorities.removeAll(QSslCertificate::fromPath(caFile).value(0)) == 0)
        return;
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
