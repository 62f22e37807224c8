#pragma once

// What the test programs of the test server share: the server ZARN_XMPP_SERVER names, with alice and
// bob, running again after each test function whatever it did to it.

#include "support/private_xmpp_server.h"

#include <QObject>
#include <QtTest>

#include <memory>

namespace PrivateServerFigures {

const QString AlicePassword = QStringLiteral("alice-secret");
const QString BobPassword = QStringLiteral("bob-secret");

} // namespace PrivateServerFigures

using namespace PrivateServerFigures;

class PrivateServerFixture : public QObject
{
protected:
    void initServer()
    {
        QString error;
        QVERIFY2(m_Server.createAccount(QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
        QVERIFY2(m_Server.createAccount(QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
        QVERIFY2(m_Server.start(&error), qPrintable(error));
    }

    void cleanupServer()
    {
        m_Server.printLogIfFailed();
        m_Server.distrustCaCertificate();
        QString error;
        QVERIFY2(m_Server.start(&error), qPrintable(error));
    }

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
};
