/*
 * Stops, kills and restarts one XMPP server under QXmpp peers and checks what outlives it: the
 * port, accounts, a waiting message and a roster. QtTest runs the slots in the order they are
 * declared, and they share m_Server, which initServer() prepares once. Each test therefore leaves
 * that server running, ending on a successful restart or start and a sign-in.
 */
#include "private_server_fixture.h"
#include "support/xmpp_peer.h"

#include <QtTest>

#include <QXmppRosterManager.h>

// The test server's own life (the one ZARN_XMPP_SERVER names): restarts, kills, a roster written on
// disk. Its starts that fail or meet another server are tst_private_xmpp_server_starts.
class TestPrivateXmppServerLife : public PrivateServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initServer(); }
    void cleanup() { cleanupServer(); }
    void serverComesBackWithItsData();
    void killedServerDropsTheStream();
    void rosterWrittenOnDiskIsServed();
};

void TestPrivateXmppServerLife::serverComesBackWithItsData()
{
    XmppPeer alice;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    const int port = m_Server.port();
    // A message to Bob while he is away waits for him on the server, also across its restart.
    alice.sendChat(m_Server.jid(QStringLiteral("bob")), QStringLiteral("While you were out"));
    // Without this the restart could overtake the message, and Bob's wait at the end would fail.
    QVERIFY(alice.sync());
    // Carol is added while the server runs, so her later sign-in shows that such accounts are kept
    // as well.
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
    // This failure shows that the listener went down with the stream, not the stream alone.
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
    // Entry 7 is named Friend "7" and lands in Group 1, as 7 % 3 = 1. The quotes in the names
    // check the escaping in the written roster.
    for (int i = 0; i < 50; ++i)
        entries.append({QStringLiteral("friend%1@example.org").arg(i), QStringLiteral("Friend \"%1\"").arg(i),
            {QStringLiteral("Group %1").arg(i % 3)}});
    QVERIFY2(m_Server.writeRoster(QStringLiteral("dora"), entries, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));

    XmppPeer dora;
    auto* roster = dora.client().findExtension<QXmppRosterManager>();
    // The spy is in place before the sign-in because the roster may arrive during it; wait() alone
    // would miss a signal already counted.
    QSignalSpy received(roster, &QXmppRosterManager::rosterReceived);
    QVERIFY2(dora.signIn(m_Server, QStringLiteral("dora"), QStringLiteral("dora-secret"), &error), qPrintable(error));
    QVERIFY(received.count() > 0 || received.wait(XmppPeer::Timeout));
    QCOMPARE(roster->getRosterBareJids().size(), 50);
    const QXmppRosterIq::Item item = roster->getRosterEntry(QStringLiteral("friend7@example.org"));
    QCOMPARE(item.name(), QStringLiteral("Friend \"7\""));
    QCOMPARE(item.groups(), QSet<QString> {QStringLiteral("Group 1")});
    QCOMPARE(item.subscriptionType(), QXmppRosterIq::Item::Both);
}

QTEST_GUILESS_MAIN(TestPrivateXmppServerLife)
#include "tst_private_xmpp_server_life.moc"
