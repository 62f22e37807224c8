/*
 * Signs QXmpp peers in to a running server and checks what it passes on or refuses: chat,
 * presence, vCards, rooms, uploads and bad credentials. Most tests act through one peer and wait,
 * within a time limit, for the effect on another peer or in the server's answer. Two tests open
 * sockets of their own and read the server's first answer through streamFeatures(). The server is
 * shared by the whole class, so the tests that build mutual subscriptions or delete an account
 * create accounts for it.
 */
#include "private_server_fixture.h"
#include "support/xmpp_peer.h"

#include <QDeadlineTimer>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QtTest>

#include <QXmppHttpUploadIq.h>
#include <QXmppMucManager.h>
#include <QXmppUploadRequestManager.h>
#include <QXmppVCardIq.h>
#include <QXmppVCardManager.h>

namespace {

// What the server offers a stream opened on the socket.
QByteArray streamFeatures(QAbstractSocket* socket)
{
    // In XMPP the client speaks first: the server offers its features only after this header. The
    // element stays open, since it spans the whole stream.
    socket->write("<?xml version='1.0'?><stream:stream to='localhost' xmlns='jabber:client' "
                  "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
    QByteArray received;
    QDeadlineTimer deadline(XmppPeer::Timeout);
    // The search covers all that has arrived, not just the newest read, because a read may end in
    // the middle of the closing tag.
    while (!received.contains("</stream:features>") && !deadline.hasExpired()) {
        // Waiting for the remaining time bounds the whole exchange by one timeout, however many
        // reads it takes.
        socket->waitForReadyRead(int(deadline.remainingTime()));
        received += socket->readAll();
    }
    // When time runs out this is whatever came, possibly nothing, and the callers print it when
    // their checks fail.
    return received;
}

} // namespace

// The test server itself (the one ZARN_XMPP_SERVER names), as signed-in peers meet it: what every XMPP
// test relies on it to do.
class TestPrivateXmppServerPeers : public PrivateServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initServer(); }
    void cleanup() { cleanupServer(); }
    void peersSignInOverTlsAndChat();
    void subscriptionsAndPresenceBothWays();
    void peerSignsOutWithUnreadStanzas();
    void vCardNameReachesTheOtherSide();
    void directTlsPortSpeaksXmpp();
    void untrustedCertificateFailsVerification();
    void wrongPasswordIsRefused();
    void deletedAccountIsRefused();
    void unencryptedStreamOffersNoAuthentication();
    void passwordRoomAdmitsOnlyWithThePassword();
    void uploadSlotTakesAFile();
};

void TestPrivateXmppServerPeers::peersSignInOverTlsAndChat()
{
    XmppPeer alice;
    XmppPeer bob;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    // A successful sign-in alone would not show that the certificate passed verification.
    QVERIFY(alice.sslErrors().isEmpty());

    const QString bobJid = bob.bareJid();
    const QString aliceJid = m_Server.jid(QStringLiteral("alice"));
    QCOMPARE(alice.bareJid(), aliceJid);
    bob.sendChatState(aliceJid, QXmppMessage::Composing);
    QVERIFY(alice.waitForChatState(bobJid, QXmppMessage::Composing));
    const QString id = alice.sendChat(bobJid, QStringLiteral("Hello Bob"));
    QXmppMessage received;
    QVERIFY(bob.waitForMessage(aliceJid, QStringLiteral("Hello Bob"), &received));
    // sendChat() was not told to ask for a receipt, so asking is its default; Bob's peer then
    // answers without any step here.
    QVERIFY(received.isReceiptRequested());
    QVERIFY(alice.waitForReceipt(id));

    // A peer that does not confirm: all it sent reached Alice, and no receipt was among it.
    bob.setAnswersReceipts(false);
    const QString unconfirmed = alice.sendChat(bobJid, QStringLiteral("Still there?"));
    QVERIFY(bob.waitForMessage(aliceJid, QStringLiteral("Still there?")));
    // Bob goes first, so that all he sent is with the server before Alice's sync collects it. The
    // other way round, a late receipt could arrive after the check.
    QVERIFY(bob.sync());
    QVERIFY(alice.sync());
    QVERIFY(!alice.receipts().contains(unconfirmed));
}

void TestPrivateXmppServerPeers::subscriptionsAndPresenceBothWays()
{
    QString error;
    // New accounts have no subscriptions yet, so the To and Both states below come from this
    // exchange alone.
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
    // Only half is done: Erin sees Frank's presence, but he does not see hers. The second request,
    // in the other direction, turns To into Both.
    QVERIFY(erin.waitForRosterItem(frankJid, QXmppRosterIq::Item::To));
    QVERIFY(frank.subscribe(erinJid));
    QVERIFY(erin.waitForSubscriptionRequest(frankJid));
    QVERIFY(erin.acceptSubscription(frankJid));
    QVERIFY(frank.waitForRosterItem(erinJid, QXmppRosterIq::Item::Both));

    frank.setPresence(QXmppPresence::Away, QStringLiteral("In a meeting"));
    // Away is a kind of availability in XMPP, so the presence type is still Available. The status
    // text tells this presence from the one sent at sign-in.
    QVERIFY(erin.waitForPresence(frankJid, QXmppPresence::Available, QStringLiteral("In a meeting")));
    frank.signOut();
    QVERIFY(erin.waitForPresence(frankJid, QXmppPresence::Unavailable));

    QVERIFY(erin.subscribe(bobJid));
    QVERIFY(bob.waitForSubscriptionRequest(erinJid));
    QVERIFY(bob.refuseSubscription(erinJid));
    // A refusal reaches the asker as a presence of type Unsubscribed.
    QVERIFY(erin.waitForPresence(bobJid, QXmppPresence::Unsubscribed));
}

void TestPrivateXmppServerPeers::peerSignsOutWithUnreadStanzas()
{
    // A peer signs out while messages still pour in: the server still takes its going, every time.
    QString error;
    QVERIFY(m_Server.createAccount(QStringLiteral("hana"), QStringLiteral("hana-secret")));
    QVERIFY(m_Server.createAccount(QStringLiteral("ivan"), QStringLiteral("ivan-secret")));
    XmppPeer hana;
    XmppPeer ivan;
    QVERIFY2(hana.signIn(m_Server, QStringLiteral("hana"), QStringLiteral("hana-secret"), &error), qPrintable(error));
    QVERIFY2(ivan.signIn(m_Server, QStringLiteral("ivan"), QStringLiteral("ivan-secret"), &error), qPrintable(error));
    const QString hanaJid = m_Server.jid(QStringLiteral("hana"));
    const QString ivanJid = m_Server.jid(QStringLiteral("ivan"));
    // One direction is enough: Hana has to see Ivan come and go, while he needs nothing of hers.
    QVERIFY(hana.subscribe(ivanJid));
    QVERIFY(ivan.waitForSubscriptionRequest(hanaJid));
    QVERIFY(ivan.acceptSubscription(hanaJid));
    QVERIFY(hana.waitForPresence(ivanJid));

    // Whether messages are still under way at the sign-out depends on timing, so the case is tried
    // three times.
    for (int round = 0; round < 3; ++round) {
        const QString first = QStringLiteral("Round %1, message 0").arg(round);
        for (int i = 0; i < 40; ++i)
            hana.sendChat(ivanJid, QStringLiteral("Round %1, message %2").arg(round).arg(i), false);
        // Waiting for the first message only leaves up to 39 of the 40 still on their way when
        // Ivan leaves. The round's number in the text keeps leftovers of an earlier round from
        // satisfying this wait.
        QVERIFY(ivan.waitForMessage(hanaJid, first));
        ivan.signOut();
        // The round is printed on failure, since the failing line is the same in all three.
        QVERIFY2(hana.waitForPresence(ivanJid, QXmppPresence::Unavailable), qPrintable(QString::number(round)));
        QVERIFY2(
            ivan.signIn(m_Server, QStringLiteral("ivan"), QStringLiteral("ivan-secret"), &error), qPrintable(error));
        // Ivan has to be seen online again, so that the next round's Unavailable stands for a new
        // departure.
        QVERIFY(hana.waitForPresence(ivanJid));
    }
}

void TestPrivateXmppServerPeers::vCardNameReachesTheOtherSide()
{
    XmppPeer alice;
    XmppPeer bob;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    // The first byte is not ASCII, so the comparison below also shows that binary data survives
    // the trip through XML. The content need not be a real image.
    const QByteArray photo = QByteArrayLiteral("\x89PNG not really");
    QVERIFY(alice.publishVCard(QStringLiteral("Alice Liddell"), photo, QStringLiteral("image/png")));

    auto* vCards = bob.client().findExtension<QXmppVCardManager>();
    QString name;
    QByteArray received;
    connect(vCards, &QXmppVCardManager::vCardReceived, this, [&](const QXmppVCardIq& vCard) {
        name = vCard.fullName();
        received = vCard.photo();
    });
    vCards->requestVCard(m_Server.jid(QStringLiteral("alice")));
    // The handler sets name and photo together, so once the name is there the photo can be
    // compared without a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(name, QStringLiteral("Alice Liddell"), XmppPeer::Timeout);
    QCOMPARE(received, photo);
}

// QXmpp 1.4's direct TLS sends its stream header twice, which the server rightly refuses; the port
// itself is checked with a socket of the test's own.
void TestPrivateXmppServerPeers::directTlsPortSpeaksXmpp()
{
    QSslSocket socket;
    QSslConfiguration trusting = socket.sslConfiguration();
    // This replaces the default authorities, so the handshake can succeed only with a certificate
    // that the test CA vouches for. It has to be set before connecting.
    trusting.setCaCertificates({m_Server.caCertificate()});
    socket.setSslConfiguration(trusting);
    // TLS starts with the connection here, with no STARTTLS exchange before it, so the XMPP header
    // is already sent encrypted.
    socket.connectToHostEncrypted(m_Server.host(), quint16(m_Server.directTlsPort()));
    QVERIFY2(socket.waitForEncrypted(XmppPeer::Timeout), qPrintable(socket.errorString()));
    const QByteArray features = streamFeatures(&socket);
    // Sign-in mechanisms are on offer at once because the stream is encrypted; on the plain port
    // they are held back.
    QVERIFY2(features.contains("<mechanism>SCRAM-SHA-1</mechanism>"), features.constData());
}

void TestPrivateXmppServerPeers::untrustedCertificateFailsVerification()
{
    QString error;
    const QXmppConfiguration untrusting
        = XmppPeer::configuration(m_Server, QStringLiteral("alice"), AlicePassword, false);
    {
        // This half needs a process that does not trust the CA yet, so it comes before
        // trustCaCertificate(). The same configuration succeeds afterwards, which leaves the
        // missing trust as the only cause.
        XmppPeer alice;
        QVERIFY(!alice.signIn(untrusting, &error));
        // Certificate errors tell this failure from a server that could not be reached or a
        // refused password.
        QVERIFY(!alice.sslErrors().isEmpty());
        QVERIFY(!alice.isConnected());
    }
    // A client made once the machine's authorities include the test CA trusts the server.
    m_Server.trustCaCertificate();
    XmppPeer alice;
    QVERIFY2(alice.signIn(untrusting, &error), qPrintable(error));
    QVERIFY(alice.sslErrors().isEmpty());
}

void TestPrivateXmppServerPeers::wrongPasswordIsRefused()
{
    XmppPeer alice;
    QVERIFY(!alice.signIn(m_Server, QStringLiteral("alice"), QStringLiteral("wrong"), nullptr));
    // A failed sign-in alone would also fit a server that is down; these two checks pin it to the
    // server's own refusal of the credentials.
    QCOMPARE(alice.lastError(), QXmppClient::XmppStreamError);
    QCOMPARE(alice.client().xmppStreamError(), QXmppStanza::Error::NotAuthorized);
}

void TestPrivateXmppServerPeers::deletedAccountIsRefused()
{
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("gina"), QStringLiteral("gina-secret"), &error), qPrintable(error));
    XmppPeer gina;
    // Signing in once first shows that the account and password worked, so the later refusal comes
    // from the deletion.
    QVERIFY2(gina.signIn(m_Server, QStringLiteral("gina"), QStringLiteral("gina-secret"), &error), qPrintable(error));
    gina.signOut();
    QVERIFY2(m_Server.deleteAccount(QStringLiteral("gina"), &error), qPrintable(error));
    QVERIFY(!gina.signIn(m_Server, QStringLiteral("gina"), QStringLiteral("gina-secret"), nullptr));
    // The condition is the same as for a wrong password, so the answer does not reveal that the
    // account is gone.
    QCOMPARE(gina.client().xmppStreamError(), QXmppStanza::Error::NotAuthorized);
}

void TestPrivateXmppServerPeers::unencryptedStreamOffersNoAuthentication()
{
    QTcpSocket socket;
    socket.connectToHost(m_Server.host(), quint16(m_Server.port()));
    QVERIFY(socket.waitForConnected(XmppPeer::Timeout));
    const QByteArray features = streamFeatures(&socket);
    // This check comes first because an empty answer would pass the next one. It also expects
    // required to be the last child of starttls.
    QVERIFY2(features.contains("<required/></starttls>"), features.constData());
    // With no mechanisms offered before TLS, a client has no way to send its password in the
    // clear. The tag is left open in the search so that attributes do not matter.
    QVERIFY2(!features.contains("<mechanisms"), features.constData());

    // QXmpp calls such a stream connected; the peer does not.
    XmppPeer alice;
    QXmppConfiguration plain = XmppPeer::configuration(m_Server, QStringLiteral("alice"), AlicePassword);
    plain.setStreamSecurityMode(QXmppConfiguration::TLSDisabled);
    QVERIFY(!alice.signIn(plain, nullptr));
}

void TestPrivateXmppServerPeers::passwordRoomAdmitsOnlyWithThePassword()
{
    XmppPeer alice;
    XmppPeer bob;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("locked@") + QLatin1String(PrivateXmppServer::RoomService);
    // Both fields are needed: one turns the protection on, the other sets the password.
    QVERIFY2(alice.createRoom(room, QStringLiteral("Alice"),
                 {{QStringLiteral("muc#roomconfig_passwordprotectedroom"), true},
                     {QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("door")}},
                 &error),
        qPrintable(error));

    // The wrong password is tried first, while Bob is still outside the room. joinRoom() returns
    // null when he is not let in.
    QVERIFY(!bob.joinRoom(room, QStringLiteral("Bob"), QStringLiteral("window"), &error));
    QXmppMucRoom* joined = bob.joinRoom(room, QStringLiteral("Bob"), QStringLiteral("door"), &error);
    QVERIFY2(joined, qPrintable(error));
    // Occupants are announced by presences that may still be arriving, hence the wait. An
    // occupant's address is the room's with the nickname after a slash, here ending in /Alice.
    QTRY_VERIFY_WITH_TIMEOUT(joined->participants().contains(room + QStringLiteral("/Alice")), XmppPeer::Timeout);
}

void TestPrivateXmppServerPeers::uploadSlotTakesAFile()
{
    XmppPeer alice;
    QString error;
    QVERIFY2(alice.signIn(m_Server, QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    auto* uploads = new QXmppUploadRequestManager;
    // The client takes ownership of the extension, so nothing here deletes it.
    alice.client().addExtension(uploads);
    QXmppHttpUploadSlotIq slot;
    bool answered = false;
    bool refused = false;
    connect(uploads, &QXmppUploadRequestManager::slotReceived, this, [&](const QXmppHttpUploadSlotIq& offered) {
        slot = offered;
        answered = true;
    });
    // A refusal counts as an answer too, so the wait below ends at once instead of running into
    // its timeout, and refused tells the two apart.
    connect(uploads, &QXmppUploadRequestManager::requestFailed, this, [&] { answered = refused = true; });
    const QByteArray content = QByteArrayLiteral("a file for Bob\n");
    // The slot is requested for the exact size, 15 bytes here, and the upload below sends the same
    // content.
    uploads->requestUploadSlot(QStringLiteral("note.txt"), content.size(),
        QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")), QLatin1String(PrivateXmppServer::UploadService));
    QTRY_VERIFY_WITH_TIMEOUT(answered, XmppPeer::Timeout);
    QVERIFY(!refused);
    QVERIFY(slot.putUrl().toString().startsWith(m_Server.uploadUrl()));

    // The network manager is given no authorities of its own, so the test CA has to be among the
    // machine's before the first request.
    m_Server.trustCaCertificate();
    QNetworkAccessManager network;
    QNetworkRequest put(slot.putUrl());
    // The server may tie the slot to headers it handed out, such as an authorization, so they go
    // along with the upload.
    const QMap<QString, QString> headers = slot.putHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        put.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    put.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    // The caller owns the reply. Being declared after the manager, it is also destroyed before it.
    QScopedPointer<QNetworkReply> stored(network.put(put, content));
    QTRY_VERIFY_WITH_TIMEOUT(stored->isFinished(), XmppPeer::Timeout);
    // A failed request finishes as well, so isFinished() alone does not show that the file was
    // stored.
    QCOMPARE(stored->error(), QNetworkReply::NoError);
    // The download starts only after the upload has finished, and it uses the slot's other address
    // without the upload's headers.
    QScopedPointer<QNetworkReply> fetched(network.get(QNetworkRequest(slot.getUrl())));
    QTRY_VERIFY_WITH_TIMEOUT(fetched->isFinished(), XmppPeer::Timeout);
    QCOMPARE(fetched->error(), QNetworkReply::NoError);
    QCOMPARE(fetched->readAll(), content);
}

QTEST_GUILESS_MAIN(TestPrivateXmppServerPeers)
#include "tst_private_xmpp_server_peers.moc"
