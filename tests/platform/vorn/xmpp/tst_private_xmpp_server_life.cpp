#include "private_server_fixture.h"
#include "support/xmpp_peer.h"

#include <QTcpServer>
#include <QtTest>

#include <QXmppRosterManager.h>

// The test server's own life (the one ZARN_XMPP_SERVER names): restarts, kills, a roster written on
// disk, a start that fails, a second server beside it, a port another program took.
class TestPrivateXmppServerLife : public PrivateServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initServer(); }
    void cleanup() { cleanupServer(); }
    void serverComesBackWithItsData();
    void killedServerDropsTheStream();
    void rosterWrittenOnDiskIsServed();
    void failedStartCarriesTheLog();
    void secondServerRunsBesideTheFirst();
    void restartRefusesATakenPort();
};

void TestPrivateXmppServerLife::serverComesBackWithItsData()
{
    XmppPeer alice;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    const int port = m_Server.port();
    // A message to Bob while he is away waits for him on the server, also across its restart.
    alice.sendChat(m_Server.jid(QStringLiteral("bob")), QStringLiteral("While you were out"));
    QVERIFY(alice.sync());
    QVERIFY(m_Server.createAccount(QStringLiteral("carol"), QStringLiteral("carol-secret")));

    QVERIFY2(m_Server.restart(&error), qPrintable(error));
    QCOMPARE(m_Server.port(), port);
    QVERIFY(alice.waitForDisconnected());

    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    XmppPeer bob;
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    QVERIFY(bob.waitForMessage(m_Server.jid(QStringLiteral("alice")), QStringLiteral("While you were out")));
    XmppPeer carol;
    QVERIFY2(
        carol.signIn(m_Server, QStringLiteral("carol"), QStringLiteral("carol-secret"), &error), qPrintable(error));
}

void TestPrivateXmppServerLife::killedServerDropsTheStream()
{
    XmppPeer alice;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    m_Server.kill();
    QVERIFY(alice.waitForDisconnected());
    QVERIFY(!alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, nullptr));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
}

void TestPrivateXmppServerLife::rosterWrittenOnDiskIsServed()
{
    QString error;
    QVERIFY(m_Server.createAccount(QStringLiteral("dora"), QStringLiteral("dora-secret")));
    m_Server.stop();
    QList<PrivateXmppServer::RosterEntry> entries;
    for (int i = 0; i < 50; ++i)
        entries.append({QStringLiteral("friend%1@example.org").arg(i), QStringLiteral("Friend \"%1\"").arg(i),
            {QStringLiteral("Group %1").arg(i % 3)}});
    QVERIFY2(m_Server.writeRoster(QStringLiteral("dora"), entries, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));

    XmppPeer dora;
    auto* roster = dora.client().findExtension<QXmppRosterManager>();
    QSignalSpy received(roster, &QXmppRosterManager::rosterReceived);
    QVERIFY2(dora.signIn(m_Server, QStringLiteral("dora"), QStringLiteral("dora-secret"), &error), qPrintable(error));
    QVERIFY(received.count() > 0 || received.wait(XmppPeer::Timeout));
    QCOMPARE(roster->getRosterBareJids().size(), 50);
    const QXmppRosterIq::Item item = roster->getRosterEntry(QStringLiteral("friend7@example.org"));
    QCOMPARE(item.name(), QStringLiteral("Friend \"7\""));
    QCOMPARE(item.groups(), QSet<QString> {QStringLiteral("Group 1")});
    QCOMPARE(item.subscriptionType(), QXmppRosterIq::Item::Both);
}

void TestPrivateXmppServerLife::failedStartCarriesTheLog()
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
void TestPrivateXmppServerLife::secondServerRunsBesideTheFirst()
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

// The clients know the port, so a restart does not move to another one; nor does it take another
// program's listener for the server.
void TestPrivateXmppServerLife::restartRefusesATakenPort()
{
    m_Server.stop();
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(m_Server.port())));
    QString error;
    QVERIFY(!m_Server.start(&error));
    QVERIFY2(error.contains(QLatin1String("taken")), qPrintable(error));
    QVERIFY(!m_Server.isRunning());
    squatter.close();
    QVERIFY2(m_Server.start(&error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestPrivateXmppServerLife)
#include "tst_private_xmpp_server_life.moc"
