#include "private_server_fixture.h"
#include "support/xmpp_peer.h"

#include <QFileInfo>
#include <QtTest>

// The test server's starts (the one ZARN_XMPP_SERVER names): a start that fails, a second server
// beside it. A restart on a port another program took is tst_vorn_private_xmpp_server_restart.
class TestPrivateXmppServerStarts : public PrivateServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initServer(); }
    void cleanup() { cleanupServer(); }
    void failedStartCarriesTheLog();
    void secondServerRunsBesideTheFirst();
};

void TestPrivateXmppServerStarts::failedStartCarriesTheLog()
{
    const std::unique_ptr<PrivateXmppServer> broken = PrivateXmppServer::make();
    broken->setExtraConfiguration(
        broken->kind() == PrivateXmppServer::Kind::Prosody ? "no_such_option = {\n" : "no_such_option: [\n");
    QString error;
    QVERIFY(!broken->start(&error));
    QVERIFY(!broken->isRunning());
    QVERIFY2(error.contains(QFileInfo(broken->configurationFile()).fileName()), qPrintable(error));
}

// Tests run at once, each with its own server: nothing of one (ports, node names, files) is the other's.
void TestPrivateXmppServerStarts::secondServerRunsBesideTheFirst()
{
    const std::unique_ptr<PrivateXmppServer> other = PrivateXmppServer::make();
    QString error;
    QVERIFY2(other->createAccount(QStringLiteral("alice"), QStringLiteral("other-secret"), &error), qPrintable(error));
    QVERIFY2(other->start(&error), qPrintable(error));
    QVERIFY(other->port() != m_Server.port());
    XmppPeer there;
    QVERIFY2(there.signIn(*other, QStringLiteral("alice"), QStringLiteral("other-secret"), &error), qPrintable(error));
    XmppPeer here;
    QVERIFY2(here.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    other->stop();
    QVERIFY(there.waitForDisconnected());
    QVERIFY(here.sync());
}

QTEST_GUILESS_MAIN(TestPrivateXmppServerStarts)
#include "tst_private_xmpp_server_starts.moc"
