/*
 * Drives QXmpp clients and plain sockets against a real private XMPP server and checks what comes
 * back. One server and its alice and bob accounts serve the whole run, so accounts, rosters and
 * messages left by one test are still there for the next. Tests may stop, kill or restart that
 * server; the cleanup after each one brings it up again. Cases that need a broken or additional
 * server make their own instance. Clients are local to their test, and expected refusals are
 * checked by their error where the kind of failure matters.
 */
#include "support/private_xmpp_server.h"
#include "support/xmpp_peer.h"

#include <QDeadlineTimer>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

#include <QXmppHttpUploadIq.h>
#include <QXmppMucManager.h>
#include <QXmppRosterManager.h>
#include <QXmppUploadRequestManager.h>
#include <QXmppVCardIq.h>
#include <QXmppVCardManager.h>

namespace {

// Both accounts are made once in initTestCase(). Tests that change subscriptions, delete an
// account or write a roster use accounts of their own.
const QString AlicePassword = QStringLiteral("alice-secret");
const QString BobPassword = QStringLiteral("bob-secret");

// What the server offers a stream opened on the socket.
QByteArray streamFeatures(QAbstractSocket* socket)
{
    // The header is written by hand, so this works on any connected socket, plain or already
    // encrypted, and shows the server's offer before any client library acts on it.
    socket->write("<?xml version='1.0'?><stream:stream to='localhost' xmlns='jabber:client' "
                  "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
    QByteArray received;
    QDeadlineTimer deadline(XmppPeer::Timeout);
    // The answer can arrive in several pieces, so they are gathered up to the closing tag. On a
    // timeout the part received so far is returned, and the caller's check fails with that text as
    // its message.
    while (!received.contains("</stream:features>") && !deadline.hasExpired()) {
        // Waiting only for the remaining time keeps the whole loop within one timeout, however
        // many pieces arrive.
        socket->waitForReadyRead(int(deadline.remainingTime()));
        received += socket->readAll();
    }
    return received;
}

} // namespace

// The test server itself (the one ZARN_XMPP_SERVER names): what every XMPP test relies on it to do.
class TestPrivateXmppServer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the tests, and cleanup() after each of them; neither counts
    // as a test itself.
    void initTestCase();
    void cleanup();
    void peersSignInOverTlsAndChat();
    void subscriptionsAndPresenceBothWays();
    void vCardNameReachesTheOtherSide();
    void directTlsPortSpeaksXmpp();
    void untrustedCertificateFailsVerification();
    void wrongPasswordIsRefused();
    void deletedAccountIsRefused();
    void unencryptedStreamOffersNoAuthentication();
    void passwordRoomAdmitsOnlyWithThePassword();
    void uploadSlotTakesAFile();
    void serverComesBackWithItsData();
    void killedServerDropsTheStream();
    void rosterWrittenOnDiskIsServed();
    void failedStartCarriesTheLog();
    void secondServerRunsBesideTheFirst();
    void restartRefusesATakenPort();

private:
    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    // Must stay below m_OwnServer: members are initialised in order of declaration, and this
    // reference is taken from the pointer above.
    PrivateXmppServer& m_Server = *m_OwnServer;
};

// Here the accounts are made before the server first starts; other tests make them while it runs,
// so createAccount() is used in both states. If this fails, Qt Test runs none of the tests.
void TestPrivateXmppServer::initTestCase()
{
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
}

// Runs after failed tests too. A failing QVERIFY leaves its test at once, so a test cannot be
// relied on to restart the server or withdraw the CA itself. It also runs when the server is still
// up, so start() has to succeed then as well.
void TestPrivateXmppServer::cleanup()
{
    m_Server.printLogIfFailed();
    m_Server.distrustCaCertificate();
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));
}

void TestPrivateXmppServer::peersSignInOverTlsAndChat()
{
    XmppPeer alice;
    XmppPeer bob;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    QVERIFY(alice.sslErrors().isEmpty());

    const QString bobJid = bob.bareJid();
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QCOMPARE(alice.bareJid(), aliceJid);
    bob.sendChatState(aliceJid, QXmppMessage::Composing);
    QVERIFY(alice.waitForChatState(bobJid, QXmppMessage::Composing));
    const QString id = alice.sendChat(bobJid, QStringLiteral("Hello Bob"));
    QXmppMessage received;
    QVERIFY(bob.waitForMessage(aliceJid, QStringLiteral("Hello Bob"), &received));
    QVERIFY(received.isReceiptRequested());
    // A receipt names the message it confirms, so the wait is for the id sendChat() returned, not
    // for just any receipt.
    QVERIFY(alice.waitForReceipt(id));

    // A peer that does not confirm: all it sent reached Alice, and no receipt was among it.
    bob.setAnswersReceipts(false);
    const QString unconfirmed = alice.sendChat(bobJid, QStringLiteral("Still there?"));
    QVERIFY(bob.waitForMessage(aliceJid, QStringLiteral("Still there?")));
    // The order matters: Bob's sync first gets everything he sent as far as the server, then
    // Alice's gets what the server passed on to her. The other way round, a receipt could still be
    // under way when the check below finds none.
    QVERIFY(bob.sync());
    QVERIFY(alice.sync());
    QVERIFY(!alice.receipts().contains(unconfirmed));
}

void TestPrivateXmppServer::subscriptionsAndPresenceBothWays()
{
    QString error;
    // Accounts of this test alone: the server keeps subscriptions, and those between alice and bob
    // would carry over into other tests.
    QVERIFY(m_Server.createAccount(QStringLiteral("erin"), QStringLiteral("erin-secret")));
    QVERIFY(m_Server.createAccount(QStringLiteral("frank"), QStringLiteral("frank-secret")));
    XmppPeer erin;
    XmppPeer frank;
    XmppPeer bob;
    QVERIFY2(erin.signIn(m_Server, QStringLiteral("erin"), QStringLiteral("erin-secret"), &error), qPrintable(error));
    QVERIFY2(
        frank.signIn(m_Server, QStringLiteral("frank"), QStringLiteral("frank-secret"), &error), qPrintable(error));
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    const QString erinJid = m_Server.jid(QStringLiteral("erin"));
    const QString frankJid = m_Server.jid(QStringLiteral("frank"));
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));

    QVERIFY(erin.subscribe(frankJid));
    QVERIFY(frank.waitForSubscriptionRequest(erinJid));
    QVERIFY(frank.acceptSubscription(erinJid));
    // One accepted request works in one direction: Erin now sees Frank's presence, but he does not
    // see hers. Only after his own request is accepted does the item become Both.
    QVERIFY(erin.waitForRosterItem(frankJid, QXmppRosterIq::Item::To));
    QVERIFY(frank.subscribe(erinJid));
    QVERIFY(erin.waitForSubscriptionRequest(frankJid));
    QVERIFY(erin.acceptSubscription(frankJid));
    QVERIFY(frank.waitForRosterItem(erinJid, QXmppRosterIq::Item::Both));

    frank.setPresence(QXmppPresence::Away, QStringLiteral("In a meeting"));
    // Away is a kind of available presence, so the type expected is still Available; the status
    // text is what tells this presence from the one Frank sent at sign-in.
    QVERIFY(erin.waitForPresence(frankJid, QXmppPresence::Available, QStringLiteral("In a meeting")));
    frank.signOut();
    QVERIFY(erin.waitForPresence(frankJid, QXmppPresence::Unavailable));

    QVERIFY(erin.subscribe(bobJid));
    QVERIFY(bob.waitForSubscriptionRequest(erinJid));
    QVERIFY(bob.refuseSubscription(erinJid));
    // XMPP has no separate answer for a refusal: it arrives as "unsubscribed", the same type that
    // ends an existing subscription.
    QVERIFY(erin.waitForPresence(bobJid, QXmppPresence::Unsubscribed));
}

void TestPrivateXmppServer::vCardNameReachesTheOtherSide()
{
    XmppPeer alice;
    XmppPeer bob;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    // Only the bytes are compared, so no real image is needed. The first byte is not valid UTF-8,
    // so the photo would be damaged if it were handled as text anywhere on the way.
    const QByteArray photo = QByteArrayLiteral("\x89PNG not really");
    QVERIFY(alice.publishVCard(QStringLiteral("Alice Liddell"), photo, QStringLiteral("image/png")));

    auto* vCards = bob.client().findExtension<QXmppVCardManager>();
    QString name;
    QByteArray received;
    // Connected before the request goes out, so that the answer cannot be missed.
    connect(vCards, &QXmppVCardManager::vCardReceived, this, [&](const QXmppVCardIq& vCard) {
        name = vCard.fullName();
        received = vCard.photo();
    });
    vCards->requestVCard(m_Server.jid(QStringLiteral("alice")));
    // Only the name is waited for. The handler sets name and photo in the same call, so the photo
    // can be compared right after.
    QTRY_COMPARE_WITH_TIMEOUT(name, QStringLiteral("Alice Liddell"), XmppPeer::Timeout);
    QCOMPARE(received, photo);
}

// QXmpp 1.4's direct TLS sends its stream header twice, which the server rightly refuses; the port
// itself is checked with a socket of the test's own.
void TestPrivateXmppServer::directTlsPortSpeaksXmpp()
{
    QSslSocket socket;
    QSslConfiguration trusting = socket.sslConfiguration();
    // This replaces the socket's list of authorities instead of adding to it, so the handshake
    // succeeds only with a certificate from the test CA. It has to be set before connecting.
    trusting.setCaCertificates({m_Server.caCertificate()});
    socket.setSslConfiguration(trusting);
    socket.connectToHostEncrypted(m_Server.host(), quint16(m_Server.directTlsPort()));
    QVERIFY2(socket.waitForEncrypted(XmppPeer::Timeout), qPrintable(socket.errorString()));
    const QByteArray features = streamFeatures(&socket);
    // This stream is encrypted from its first byte, so login mechanisms are offered at once,
    // without STARTTLS.
    QVERIFY2(features.contains("<mechanism>SCRAM-SHA-1</mechanism>"), features.constData());
}

void TestPrivateXmppServer::untrustedCertificateFailsVerification()
{
    QString error;
    // The same configuration serves both attempts below, so the only thing that changes between
    // them is the machine's list of authorities.
    const QXmppConfiguration untrusting
        = XmppPeer::configuration(m_Server, QStringLiteral("alice"), AlicePassword, false);
    {
        XmppPeer alice;
        QVERIFY(!alice.signIn(untrusting, &error));
        QVERIFY(!alice.sslErrors().isEmpty());
        QVERIFY(!alice.isConnected());
    }
    // A client made once the machine's authorities include the test CA trusts the server.
    m_Server.trustCaCertificate();
    // The CA stays among the machine's authorities until cleanup() removes it, also when a check
    // below fails.
    XmppPeer alice;
    QVERIFY2(alice.signIn(untrusting, &error), qPrintable(error));
    QVERIFY(alice.sslErrors().isEmpty());
}

void TestPrivateXmppServer::wrongPasswordIsRefused()
{
    XmppPeer alice;
    QVERIFY(!alice.signIn(m_Server, QStringLiteral("alice"), QStringLiteral("wrong"), nullptr));
    // A stream error shows that the server answered and refused; a socket error or a timeout would
    // fail the sign-in too, but prove nothing about the password.
    QCOMPARE(alice.lastError(), QXmppClient::XmppStreamError);
    QCOMPARE(alice.client().xmppStreamError(), QXmppStanza::Error::NotAuthorized);
}

void TestPrivateXmppServer::deletedAccountIsRefused()
{
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("gina"), QStringLiteral("gina-secret"), &error), qPrintable(error));
    XmppPeer gina;
    // Signing in once first proves that the account and password worked, so the later refusal can
    // only come from the deletion.
    QVERIFY2(gina.signIn(m_Server, QStringLiteral("gina"), QStringLiteral("gina-secret"), &error), qPrintable(error));
    gina.signOut();
    QVERIFY2(m_Server.deleteAccount(QStringLiteral("gina"), &error), qPrintable(error));
    QVERIFY(!gina.signIn(m_Server, QStringLiteral("gina"), QStringLiteral("gina-secret"), nullptr));
    QCOMPARE(gina.client().xmppStreamError(), QXmppStanza::Error::NotAuthorized);
}

void TestPrivateXmppServer::unencryptedStreamOffersNoAuthentication()
{
    QTcpSocket socket;
    socket.connectToHost(m_Server.host(), quint16(m_Server.port()));
    QVERIFY(socket.waitForConnected(XmppPeer::Timeout));
    const QByteArray features = streamFeatures(&socket);
    // This has to be checked as well as the next line: an empty or cut-off answer contains no
    // mechanisms either and would pass that one alone.
    QVERIFY2(features.contains("<required/></starttls>"), features.constData());
    QVERIFY2(!features.contains("<mechanisms"), features.constData());

    // QXmpp calls such a stream connected; the peer does not.
    XmppPeer alice;
    QXmppConfiguration plain = XmppPeer::configuration(m_Server, QStringLiteral("alice"), AlicePassword);
    plain.setStreamSecurityMode(QXmppConfiguration::TLSDisabled);
    QVERIFY(!alice.signIn(plain, nullptr));
}

void TestPrivateXmppServer::passwordRoomAdmitsOnlyWithThePassword()
{
    XmppPeer alice;
    XmppPeer bob;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("locked@") + QLatin1String(PrivateXmppServer::RoomService);
    // Two fields are needed: one turns the password on, the other sets it.
    QVERIFY2(alice.createRoom(room, QStringLiteral("Alice"),
                 {{QStringLiteral("muc#roomconfig_passwordprotectedroom"), true},
                     {QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("door")}},
                 &error),
        qPrintable(error));

    // The wrong password comes first, while Bob is not in the room; once he was inside, a second
    // join would not test the password.
    QVERIFY(!bob.joinRoom(room, QStringLiteral("Bob"), QStringLiteral("window"), &error));
    QXmppMucRoom* joined = bob.joinRoom(room, QStringLiteral("Bob"), QStringLiteral("door"), &error);
    QVERIFY2(joined, qPrintable(error));
    // Participants are listed by room address and nickname, and the list fills as presences
    // arrive, so it is polled.
    QTRY_VERIFY_WITH_TIMEOUT(joined->participants().contains(room + QStringLiteral("/Alice")), XmppPeer::Timeout);
}

void TestPrivateXmppServer::uploadSlotTakesAFile()
{
    XmppPeer alice;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    // The client takes ownership of the extension, so it is not deleted here.
    auto* uploads = new QXmppUploadRequestManager;
    alice.client().addExtension(uploads);
    QXmppHttpUploadSlotIq slot;
    bool answered = false;
    bool refused = false;
    connect(uploads, &QXmppUploadRequestManager::slotReceived, this, [&](const QXmppHttpUploadSlotIq& offered) {
        slot = offered;
        answered = true;
    });
    // A refusal also sets answered, so the wait below ends at once and the next check reports it,
    // instead of running into the timeout.
    connect(uploads, &QXmppUploadRequestManager::requestFailed, this, [&] { answered = refused = true; });
    const QByteArray content = QByteArrayLiteral("a file for Bob\n");
    // The slot is requested for an exact size, here 15 bytes, so the upload below must send this
    // same content.
    uploads->requestUploadSlot(QStringLiteral("note.txt"), content.size(),
        QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")), QLatin1String(PrivateXmppServer::UploadService));
    QTRY_VERIFY_WITH_TIMEOUT(answered, XmppPeer::Timeout);
    QVERIFY(!refused);
    QVERIFY(slot.putUrl().toString().startsWith(m_Server.uploadUrl()));

    // The network manager knows nothing of the peer's TLS settings and goes by the machine's
    // authorities, so the CA must be among them before the first request.
    m_Server.trustCaCertificate();
    QNetworkAccessManager network;
    QNetworkRequest put(slot.putUrl());
    // The server may attach headers to a slot that the upload has to carry, so they are copied
    // over unchanged.
    const QMap<QString, QString> headers = slot.putHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        put.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    put.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    // The caller owns the replies. Being declared after the network manager, they are deleted
    // before it.
    QScopedPointer<QNetworkReply> stored(network.put(put, content));
    QTRY_VERIFY_WITH_TIMEOUT(stored->isFinished(), XmppPeer::Timeout);
    QCOMPARE(stored->error(), QNetworkReply::NoError);
    QScopedPointer<QNetworkReply> fetched(network.get(QNetworkRequest(slot.getUrl())));
    QTRY_VERIFY_WITH_TIMEOUT(fetched->isFinished(), XmppPeer::Timeout);
    QCOMPARE(fetched->error(), QNetworkReply::NoError);
    QCOMPARE(fetched->readAll(), content);
}

void TestPrivateXmppServer::serverComesBackWithItsData()
{
    XmppPeer alice;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    const int port = m_Server.port();
    // A message to Bob while he is away waits for him on the server, also across its restart.
    alice.sendChat(m_Server.jid(QStringLiteral("bob")), QStringLiteral("While you were out"));
    // Makes sure the message has reached the server before the restart; otherwise it could be lost
    // on Alice's connection, and the test would blame the server's storage.
    QVERIFY(alice.sync());
    // Made while the server runs, to show that such an account also outlasts the restart.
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

void TestPrivateXmppServer::killedServerDropsTheStream()
{
    XmppPeer alice;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    m_Server.kill();
    QVERIFY(alice.waitForDisconnected());
    // The sign-in must fail while nothing is listening; that the same peer succeeds after the
    // start shows that the kill damaged neither the account nor the client.
    QVERIFY(!alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, nullptr));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
}

void TestPrivateXmppServer::rosterWrittenOnDiskIsServed()
{
    QString error;
    QVERIFY(m_Server.createAccount(QStringLiteral("dora"), QStringLiteral("dora-secret")));
    // The roster is written while the server is down, so the start that follows has to take it
    // from disk.
    m_Server.stop();
    QList<PrivateXmppServer::RosterEntry> entries;
    // The quotes in the names check that they are escaped properly, both in the file and in the
    // XML sent to the client.
    for (int i = 0; i < 50; ++i)
        entries.append({QStringLiteral("friend%1@example.org").arg(i), QStringLiteral("Friend \"%1\"").arg(i),
            {QStringLiteral("Group %1").arg(i % 3)}});
    QVERIFY2(m_Server.writeRoster(QStringLiteral("dora"), entries, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));

    XmppPeer dora;
    auto* roster = dora.client().findExtension<QXmppRosterManager>();
    // Set up before the sign-in, because the roster may arrive while signIn() is still waiting.
    // The count is therefore checked first: wait() alone would wait for another roster after that
    // one.
    QSignalSpy received(roster, &QXmppRosterManager::rosterReceived);
    QVERIFY2(dora.signIn(m_Server, QStringLiteral("dora"), QStringLiteral("dora-secret"), &error), qPrintable(error));
    QVERIFY(received.count() > 0 || received.wait(XmppPeer::Timeout));
    QCOMPARE(roster->getRosterBareJids().size(), 50);
    const QXmppRosterIq::Item item = roster->getRosterEntry(QStringLiteral("friend7@example.org"));
    QCOMPARE(item.name(), QStringLiteral("Friend \"7\""));
    // Entry 7 is in "Group 1" because 7 % 3 is 1. The entries were written without naming a
    // subscription, and Both is what is expected for them.
    QCOMPARE(item.groups(), QSet<QString> {QStringLiteral("Group 1")});
    QCOMPARE(item.subscriptionType(), QXmppRosterIq::Item::Both);
}

void TestPrivateXmppServer::failedStartCarriesTheLog()
{
    const std::unique_ptr<PrivateXmppServer> broken = PrivateXmppServer::make();
    // A bracket that is never closed, in the syntax of whichever server is in use, so the
    // configuration cannot be parsed. The instance is separate, so the shared server keeps its own
    // configuration.
    broken->setExtraConfiguration(
        broken->kind() == PrivateXmppServer::Kind::Prosody ? "no_such_option = {\n" : "no_such_option: [\n");
    QString error;
    QVERIFY(!broken->start(&error));
    QVERIFY(!broken->isRunning());
    // The name of the configuration file in the error shows that it carries the server's own
    // complaint, not just that the start failed.
    QVERIFY2(error.contains(QFileInfo(broken->configurationFile()).fileName()), qPrintable(error));
}

// Tests run at once, each with its own server: nothing of one (ports, node names, files) is the other's.
void TestPrivateXmppServer::secondServerRunsBesideTheFirst()
{
    const std::unique_ptr<PrivateXmppServer> other = PrivateXmppServer::make();
    QString error;
    // The same user name with another password: each sign-in below can succeed only on the server
    // that holds its account.
    QVERIFY2(other->createAccount(QStringLiteral("alice"), QStringLiteral("other-secret"), &error), qPrintable(error));
    QVERIFY2(other->start(&error), qPrintable(error));
    QVERIFY(other->port() != m_Server.port());
    XmppPeer there;
    QVERIFY2(there.signIn(*other, QStringLiteral("alice"), QStringLiteral("other-secret"), &error), qPrintable(error));
    XmppPeer here;
    QVERIFY2(here.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    // Stopping one server must end only its own client's stream; the sync shows that the other
    // connection still works.
    other->stop();
    QVERIFY(there.waitForDisconnected());
    QVERIFY(here.sync());
}

// The clients know the port, so a restart does not move to another one; nor does it take another
// program's listener for the server.
void TestPrivateXmppServer::restartRefusesATakenPort()
{
    m_Server.stop();
    QTcpServer squatter;
    // port() still gives the old number after stop(), so the listener sits exactly where the
    // server wants to return.
    QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(m_Server.port())));
    QString error;
    QVERIFY(!m_Server.start(&error));
    // The message must name the cause: a start that only checked whether something answers on the
    // port would take this listener for the server.
    QVERIFY2(error.contains(QLatin1String("taken")), qPrintable(error));
    QVERIFY(!m_Server.isRunning());
    // The port has to be free again before the start below, and before the one in cleanup().
    squatter.close();
    QVERIFY2(m_Server.start(&error), qPrintable(error));
}

// Sockets and timers need an event loop but no display, so the tests run with a core application.
QTEST_GUILESS_MAIN(TestPrivateXmppServer)
#include "tst_private_xmpp_server.moc"
