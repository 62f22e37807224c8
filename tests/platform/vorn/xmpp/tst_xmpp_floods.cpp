// Other users cannot freeze the program or flood it: a contact's vCard picture four times the size
// of a stanza the program reads (Prosody's stanza limit raised to let it through) ends the stream while the GUI thread
// keeps running, and is not asked for again; a stranger's flood of messages, presence requests and file offers is cut
// to its allowance while another sender's message still arrives, and so is a flood of room invitations, while a
// contact's invitation still arrives, and a room service's flood in made-up names, while another service's invitation
// still arrives. A server that makes a fresh address for every item, and a crowd of fresh accounts of the user's own
// server, get one server's allowance; strangers' presence requests waiting are bounded, and those waiting keep their
// places across a reconnection.
#include "support/private_xmpp_server.h"
#include "support/xmpp_component.h"
#include "support/xmpp_peer.h"
#include "support/xmpp_test_tuning.h"
#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/service.h"
#include "vorn/xmpp/stanza_gate.h"
#include "vorn/xmpp/stranger_limits.h"
#include "vorn/xmpp/subscriptions_domain.h"
#include "xmpp_signing.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QXmppElement.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using Vorn::Backend::ChatMessageRecord;
using Vorn::Backend::ChatRecord;
using Vorn::Backend::Connection;
using Vorn::Backend::FileTransferRecord;
using Vorn::Backend::Request;
using Vorn::Xmpp::StrangerLimits;
using XmppTest::Signing;

namespace {

const QString Password = QStringLiteral("secret");
// A room service of another server, played by the test, that makes up whatever it says.
const QString RogueRooms = QStringLiteral("rooms.rogue.localhost");
const QByteArray RogueSecret = "rogue-rooms";
// Fresh accounts of the user's own server, each asking once: more than the server's allowance.
constexpr int CrowdSize = 30;

QString crowdUser(int i)
{
    return QStringLiteral("fresh%1").arg(i);
}

int countRequests(const QSignalSpy& spy, const std::function<bool(const QString&)>& match)
{
    return int(std::count_if(spy.begin(), spy.end(), [&](const QList<QVariant>& arguments) {
        return match(arguments.at(0).toMap().value(QStringLiteral("jid")).toString());
    }));
}

// The longest the GUI thread went without running a timer that asks to run every 20 ms.
class Pulse
{
public:
    Pulse()
    {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            m_Longest = qMax(m_Longest, m_Since.restart());
            ++m_Beats;
        });
        m_Since.start();
        m_Timer.start();
    }
    qint64 longestGapMs() const { return m_Longest; }
    int beats() const { return m_Beats; }

private:
    QTimer m_Timer;
    QElapsedTimer m_Since;
    qint64 m_Longest = 0;
    int m_Beats = 0;
};

// An invitation into room straight from the inviter (not passed on by the room).
bool inviteDirectly(XmppPeer& from, const QString& to, const QString& room)
{
    QXmppMessage message(QString(), to);
    QXmppElement x;
    x.setTagName(QStringLiteral("x"));
    x.setAttribute(QStringLiteral("xmlns"), QStringLiteral("jabber:x:conference"));
    x.setAttribute(QStringLiteral("jid"), room);
    message.setExtensions({x});
    return from.client().sendPacket(message);
}

} // namespace

class TestXmppFloods : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void limitsPerSenderAndMinute();
    void limitsPerServerAndForAll_data();
    void limitsPerServerAndForAll();
    void hugePictureEndsTheStreamOnce();
    void strangersFloodIsCutOthersStillArrive();
    void strangersInvitationsAreCutAContactsStillArrives();
    void roomServicesInvitationsAreCutOthersStillArrive();
    void serverOfFreshAddressesCountsAsOneOrigin();
    void crowdOfFreshAccountsIsHeldAsAWhole();
    void strangersRequestsWaitingAreBounded();

private:
    QString jid(const char* user) const { return m_Server.jid(QLatin1String(user)); }
    std::unique_ptr<XmppPeer> peer(const char* user);
    std::unique_ptr<Signing> signInAlice();

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    Vorn::Xmpp::Service m_Service;
    QByteArray m_Photo; // hana's
    quint16 m_RoguePort = 0;
};

void TestXmppFloods::initTestCase()
{
    // Up to 64 MiB a stanza, so that Prosody carries the picture (ejabberd limits only what clients
    // send).
    if (m_Server.kind() == PrivateXmppServer::Kind::Prosody)
        m_Server.setExtraConfiguration("c2s_stanza_size_limit = 64 * 1024 * 1024\n");
    QTcpServer free;
    QVERIFY(free.listen(QHostAddress::LocalHost));
    m_RoguePort = free.serverPort();
    free.close();
    XmppComponent(RogueRooms, RogueSecret).admitTo(m_Server, m_RoguePort);
    QString error;
    // una and vera are asked by strangers in cases of their own: no requests of earlier cases wait on the
    // server for them.
    for (const char* user : {"alice", "hana", "mallory", "dave", "ivan", "una", "vera"})
        QVERIFY2(m_Server.createAccount(QLatin1String(user), Password, &error), qPrintable(error));
    QStringList crowd;
    for (int i = 0; i < CrowdSize; ++i)
        crowd << crowdUser(i);
    QVERIFY2(m_Server.createAccounts(crowd, Password, &error), qPrintable(error));
    QVERIFY2(m_Server.writeRoster(QStringLiteral("alice"),
                 {{jid("hana"), QStringLiteral("Hana"), {}}, {jid("ivan"), QStringLiteral("Ivan"), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.writeRoster(QStringLiteral("hana"), {{jid("alice"), QStringLiteral("Alice"), {}}}, &error),
        qPrintable(error));
    // Random bytes after a JPEG's first marker: no picture, and nothing compresses them. Well over
    // the limit, but no bigger: the server's work on the picture (moving it to personal eventing,
    // sending it) grows with its size and took minutes of a loaded machine at 20 MB.
    m_Photo.resize(int(4 * Vorn::Xmpp::StanzaGate::MaxStanzaBytes));
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(m_Photo.data()), m_Photo.size() / 4);
    m_Photo.replace(0, 3, "\xff\xd8\xff");
    QVERIFY2(m_Server.writeVCard(
                 QStringLiteral("hana"), QStringLiteral("Hana"), m_Photo, QStringLiteral("image/jpeg"), &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

void TestXmppFloods::cleanup()
{
    m_Server.printLogIfFailed();
}

std::unique_ptr<XmppPeer> TestXmppFloods::peer(const char* user)
{
    auto peer = std::make_unique<XmppPeer>();
    QString error;
    if (!peer->signIn(m_Server, QLatin1String(user), Password, &error))
        qWarning("%s did not sign in: %s", user, qPrintable(error));
    return peer;
}

std::unique_ptr<Signing> TestXmppFloods::signInAlice()
{
    auto alice = std::make_unique<Signing>(m_Service, XmppTest::loginAddress(m_Server));
    if (!alice->signIn(jid("alice"), Password) || alice->signedIn.isEmpty())
        qWarning("alice did not sign in: %d", alice->failure());
    return alice;
}

void TestXmppFloods::limitsPerSenderAndMinute()
{
    struct Case
    {
        StrangerLimits::Kind kind;
        int allowance;
    };
    for (const Case& c : {Case {StrangerLimits::ChatMessage, 20}, Case {StrangerLimits::PresenceRequest, 5},
             Case {StrangerLimits::FileOffer, 5}, Case {StrangerLimits::RoomInvitation, 5}}) {
        StrangerLimits limits;
        const QString flooder = QStringLiteral("flood@example.test");
        int admitted = 0;
        for (int i = 0; i < 3 * c.allowance; ++i)
            admitted += limits.admit(c.kind, flooder, 1000 + i) ? 1 : 0;
        QCOMPARE(admitted, c.allowance);
        // Another sender and another kind keep their own allowance.
        QVERIFY(limits.admit(c.kind, QStringLiteral("other@example.test"), 2000));
        const auto otherKind
            = c.kind == StrangerLimits::ChatMessage ? StrangerLimits::FileOffer : StrangerLimits::ChatMessage;
        QVERIFY(limits.admit(otherKind, flooder, 2000));
        // The minute is the sender's own, from its first item.
        QVERIFY(!limits.admit(c.kind, flooder, 1000 + StrangerLimits::WindowMs - 1));
        QVERIFY(limits.admit(c.kind, flooder, 1000 + StrangerLimits::WindowMs));
        // Senders quiet for a minute are forgotten.
        QVERIFY(limits.admit(c.kind, QStringLiteral("late@example.test"), 1000 + 3 * StrangerLimits::WindowMs));
        QCOMPARE(limits.senderCount(), 1);
    }
}

void TestXmppFloods::limitsPerServerAndForAll_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("chat messages") << int(StrangerLimits::ChatMessage);
    QTest::newRow("presence requests") << int(StrangerLimits::PresenceRequest);
    QTest::newRow("file offers") << int(StrangerLimits::FileOffer);
    QTest::newRow("room invitations") << int(StrangerLimits::RoomInvitation);
}

void TestXmppFloods::limitsPerServerAndForAll()
{
    QFETCH(int, kind);
    const auto of = StrangerLimits::Kind(kind);
    const int perServer = StrangerLimits::allowance(of, StrangerLimits::Server);
    const int forAll = StrangerLimits::allowance(of, StrangerLimits::Everyone);
    QVERIFY(StrangerLimits::allowance(of) < perServer && perServer < forAll);
    StrangerLimits limits;
    // A server that makes a fresh address for every item is one origin.
    int admitted = 0;
    for (int i = 0; i < 3 * perServer; ++i)
        admitted += limits.admit(of, QStringLiteral("fresh%1@spam.example").arg(i), 1000 + i) ? 1 : 0;
    QCOMPARE(admitted, perServer);
    QCOMPARE(StrangerLimits::originOf(QStringLiteral("fresh1@SPAM.example/phone")), QStringLiteral("spam.example"));
    // Another server keeps its own allowance; many servers together are held to all strangers' one.
    QVERIFY(limits.admit(of, QStringLiteral("someone@other.example"), 2000));
    admitted += 1;
    for (int i = 0; i < 3 * forAll; ++i)
        admitted += limits.admit(of, QStringLiteral("fresh@host%1.example").arg(i), 3000 + i) ? 1 : 0;
    QCOMPARE(admitted, forAll);
    // What was dropped leaves nothing behind.
    QCOMPARE(limits.senderCount(), forAll);
    QCOMPARE(limits.serverCount(), forAll - perServer + 1);
    // Another kind is not held back by that flood.
    const auto otherKind = of == StrangerLimits::ChatMessage ? StrangerLimits::FileOffer : StrangerLimits::ChatMessage;
    QVERIFY(limits.admit(otherKind, QStringLiteral("fresh99@spam.example"), 4000));
    // A minute after the first item all of them may go on again, and the quiet are forgotten.
    QVERIFY(limits.admit(of, QStringLiteral("fresh0@spam.example"), 1000 + StrangerLimits::WindowMs + 5000));
    QVERIFY(limits.admit(of, QStringLiteral("late@spam.example"), 1000 + 3 * StrangerLimits::WindowMs));
    QCOMPARE(limits.senderCount(), 1);
    QCOMPARE(limits.serverCount(), 1);
}

void TestXmppFloods::hugePictureEndsTheStreamOnce()
{
    // Hana, a contact, has a picture over the limit in her vCard (written before the server started)
    // and announces it.
    // Her first sign-in has the server move the picture to personal eventing, which takes it a while.
    auto hana = std::make_unique<XmppPeer>();
    hana->client().connectToServer(XmppPeer::configuration(m_Server, QStringLiteral("hana"), Password));
    QTRY_VERIFY_WITH_TIMEOUT(hana->isConnected(), 3 * XmppTest::Wait);
    QXmppPresence presence;
    presence.setVCardUpdateType(QXmppPresence::VCardUpdateValidPhoto);
    presence.setPhotoHash(QCryptographicHash::hash(m_Photo, QCryptographicHash::Sha1));
    hana->client().setClientPresence(presence);
    QVERIFY(hana->sync());

    // Alice's stream ends when the vCard comes, and the GUI thread runs all along.
    Pulse pulse;
    auto alice = signInAlice();
    QSignalSpy avatars(alice->connection.get(), &Connection::avatarChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!alice->dropped.isEmpty() || !alice->failed.isEmpty(), 3 * XmppTest::Wait);
    QVERIFY(pulse.beats() > 0);
    QVERIFY2(pulse.longestGapMs() < 3000, qPrintable(QString::number(pulse.longestGapMs())));
    QVERIFY(avatars.isEmpty());

    // The next sign-in does not ask for it again: the stream carries a request and its answer.
    auto again = signInAlice();
    QVERIFY(!again->signedIn.isEmpty());
    const QByteArray own = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }();
    int error = -1;
    QVERIFY(again->ask(Request::SetAvatar, {{QStringLiteral("image"), own}}, nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(again->dropped.isEmpty());
    QVERIFY2(pulse.longestGapMs() < 3000, qPrintable(QString::number(pulse.longestGapMs())));
}

void TestXmppFloods::strangersFloodIsCutOthersStillArrive()
{
    auto alice = signInAlice();
    QSignalSpy messages(alice->connection.get(), &Connection::chatMessageReceived);
    QSignalSpy requests(alice->connection.get(), &Connection::presenceRequestAdded);
    QSignalSpy transfers(alice->connection.get(), &Connection::fileTransferChanged);
    const auto count = [](const QSignalSpy& spy, const std::function<bool(const QVariant&)>& match) {
        return int(std::count_if(
            spy.begin(), spy.end(), [&](const QList<QVariant>& arguments) { return match(arguments.at(0)); }));
    };
    const auto chatsFrom = [&](const QString& who) {
        return count(messages, [&](const QVariant& chat) { return chat.value<ChatRecord>().address == who; });
    };
    const auto requestsFrom = [&](const QString& who) {
        return count(requests,
            [&](const QVariant& request) { return request.toMap().value(QStringLiteral("jid")).toString() == who; });
    };
    const auto offersFrom = [&](const QString& who) {
        return count(
            transfers, [&](const QVariant& transfer) { return transfer.value<FileTransferRecord>().address == who; });
    };

    // Mallory, not in alice's contacts, floods her; the server has passed all of it on before dave writes.
    auto mallory = peer("mallory");
    for (int i = 0; i < 100; ++i)
        mallory->sendChat(jid("alice"), QStringLiteral("buy %1").arg(i), false);
    for (int i = 0; i < 12; ++i) {
        QXmppPresence ask(i % 2 ? QXmppPresence::Unsubscribe : QXmppPresence::Subscribe);
        ask.setTo(jid("alice"));
        mallory->client().sendPacket(ask);
    }
    for (int i = 0; i < 12; ++i) {
        QXmppMessage offer(QString(), jid("alice"), QStringLiteral("file %1").arg(i));
        offer.setType(QXmppMessage::Chat);
        offer.setOutOfBandUrl(QStringLiteral("https://127.0.0.1:9/f%1.txt").arg(i));
        mallory->client().sendPacket(offer);
    }
    QVERIFY(mallory->sync());
    auto dave = peer("dave");
    dave->sendChat(jid("alice"), QStringLiteral("hello, it is dave"), false);

    QTRY_COMPARE_WITH_TIMEOUT(chatsFrom(jid("dave")), 1, XmppTest::Wait);
    QCOMPARE(chatsFrom(jid("mallory")), StrangerLimits::allowance(StrangerLimits::ChatMessage));
    if (m_Server.kind() == PrivateXmppServer::Kind::Ejabberd) {
        // ejabberd passes on fewer of one sender's alternating requests than were sent (here one).
        QVERIFY(requestsFrom(jid("mallory")) >= 1);
        QVERIFY(requestsFrom(jid("mallory")) <= StrangerLimits::allowance(StrangerLimits::PresenceRequest));
    } else {
        QCOMPARE(requestsFrom(jid("mallory")), StrangerLimits::allowance(StrangerLimits::PresenceRequest));
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        offersFrom(jid("mallory")), StrangerLimits::allowance(StrangerLimits::FileOffer), XmppTest::Wait);
}

void TestXmppFloods::strangersInvitationsAreCutAContactsStillArrives()
{
    auto alice = signInAlice();
    QSignalSpy chats(alice->connection.get(), &Connection::chatChanged);
    const auto invitationsFrom = [&](const QString& who) {
        return int(std::count_if(chats.begin(), chats.end(), [&](const QList<QVariant>& arguments) {
            const auto chat = arguments.at(0).value<ChatRecord>();
            return chat.group && chat.incoming && chat.participants.contains(who);
        }));
    };
    // A direct invitation, each into a room of its own.
    const auto invite = [&](XmppPeer& from, const QString& room) { inviteDirectly(from, jid("alice"), room); };

    // Mallory, not in alice's contacts, invites her into one room after another.
    auto mallory = peer("mallory");
    for (int i = 0; i < 15; ++i)
        invite(*mallory, QStringLiteral("lure-%1@rooms.example.test").arg(i));
    QVERIFY(mallory->sync());
    // Ivan, a contact, is never cut.
    auto ivan = peer("ivan");
    for (int i = 0; i < 7; ++i)
        invite(*ivan, QStringLiteral("ivan-%1@rooms.example.test").arg(i));

    QTRY_COMPARE_WITH_TIMEOUT(invitationsFrom(jid("ivan")), 7, XmppTest::Wait);
    QCOMPARE(invitationsFrom(jid("mallory")), StrangerLimits::allowance(StrangerLimits::RoomInvitation));
}

void TestXmppFloods::roomServicesInvitationsAreCutOthersStillArrive()
{
    auto alice = signInAlice();
    QSignalSpy chats(alice->connection.get(), &Connection::chatChanged);
    const auto invitationsInto = [&](const QString& service) {
        return int(std::count_if(chats.begin(), chats.end(), [&](const QList<QVariant>& arguments) {
            const auto chat = arguments.at(0).value<ChatRecord>();
            return chat.group && chat.incoming && chat.address.endsWith(QLatin1Char('@') + service);
        }));
    };

    // A room service passes on invitation after invitation, each from a room of its own and in the
    // name of someone new; then it pings alice, whose answer comes once her client has read them all.
    XmppComponent rogue(RogueRooms, RogueSecret);
    QVERIFY(rogue.connectTo(m_RoguePort));
    const QString aliceSession = XmppTest::xmppClientOf(*alice->connection)->configuration().jid();
    for (int i = 0; i < 15; ++i) {
        rogue.write(QStringLiteral("<message from='lure-%1@%2' to='%3'><x xmlns='http://jabber.org/protocol/muc#user'>"
                                   "<invite from='someone-%1@made-up.test'/></x></message>")
                        .arg(QString::number(i), RogueRooms, jid("alice")));
    }
    rogue.write(QStringLiteral("<iq type='get' id='read-all' from='%1' to='%2'><ping xmlns='urn:xmpp:ping'/></iq>")
                    .arg(RogueRooms, aliceSession));
    QTRY_VERIFY_WITH_TIMEOUT(rogue.received.contains(QLatin1String("read-all")), XmppTest::Wait);
    QCOMPARE(invitationsInto(RogueRooms), StrangerLimits::allowance(StrangerLimits::RoomInvitation));

    // Another service's room is not held back by that flood: dave, not a contact either, invites
    // alice into one.
    const QString otherService = QStringLiteral("talks.example.test");
    auto dave = peer("dave");
    QVERIFY(inviteDirectly(*dave, jid("alice"), QStringLiteral("weekly@") + otherService));
    QTRY_COMPARE_WITH_TIMEOUT(invitationsInto(otherService), 1, XmppTest::Wait);
    QCOMPARE(invitationsInto(RogueRooms), StrangerLimits::allowance(StrangerLimits::RoomInvitation));
}

void TestXmppFloods::serverOfFreshAddressesCountsAsOneOrigin()
{
    auto alice = signInAlice();
    QSignalSpy messages(alice->connection.get(), &Connection::chatMessageReceived);
    QSignalSpy requests(alice->connection.get(), &Connection::presenceRequestAdded);
    QSignalSpy transfers(alice->connection.get(), &Connection::fileTransferChanged);
    const auto fromRogue = [](const QSignalSpy& spy, const std::function<QString(const QVariant&)>& address) {
        return int(std::count_if(spy.begin(), spy.end(), [&](const QList<QVariant>& arguments) {
            return address(arguments.at(0)).endsWith(QLatin1Char('@') + RogueRooms);
        }));
    };
    const auto chatAddress = [](const QVariant& chat) { return chat.value<ChatRecord>().address; };
    const auto requestAddress
        = [](const QVariant& request) { return request.toMap().value(QStringLiteral("jid")).toString(); };
    const auto offerAddress = [](const QVariant& offer) { return offer.value<FileTransferRecord>().address; };

    // Another server makes a fresh address for every chat message, presence request and file offer.
    XmppComponent rogue(RogueRooms, RogueSecret);
    QVERIFY(rogue.connectTo(m_RoguePort));
    const int sent = 2 * StrangerLimits::allowance(StrangerLimits::ChatMessage, StrangerLimits::Server);
    for (int i = 0; i < sent; ++i) {
        const QString from = QStringLiteral("fresh-%1@%2").arg(i).arg(RogueRooms);
        rogue.write(QStringLiteral("<message type='chat' from='%1/x' to='%2' id='c%3'><body>buy %3</body></message>")
                        .arg(from, jid("alice"), QString::number(i)));
        rogue.write(QStringLiteral("<presence type='subscribe' from='%1' to='%2'/>").arg(from, jid("alice")));
        rogue.write(QStringLiteral("<message type='chat' from='%1/x' to='%2' id='f%3'><body>file</body>"
                                   "<x xmlns='jabber:x:oob'><url>https://127.0.0.1:9/f%3.txt</url></x></message>")
                        .arg(from, jid("alice"), QString::number(i)));
    }
    const QString aliceSession = XmppTest::xmppClientOf(*alice->connection)->configuration().jid();
    rogue.write(QStringLiteral("<iq type='get' id='read-all' from='%1' to='%2'><ping xmlns='urn:xmpp:ping'/></iq>")
                    .arg(RogueRooms, aliceSession));
    QTRY_VERIFY_WITH_TIMEOUT(rogue.received.contains(QLatin1String("read-all")), XmppTest::Wait);
    // Presence goes its own way through the server: it has come once a contact's message after it came.
    auto dave = peer("dave");
    dave->sendChat(jid("alice"), QStringLiteral("hello, it is dave"), false);
    QTRY_COMPARE_WITH_TIMEOUT(
        int(std::count_if(messages.begin(), messages.end(),
            [&](const QList<QVariant>& arguments) { return chatAddress(arguments.at(0)) == jid("dave"); })),
        1, XmppTest::Wait);
    QCOMPARE(fromRogue(messages, chatAddress),
        StrangerLimits::allowance(StrangerLimits::ChatMessage, StrangerLimits::Server));
    QTRY_COMPARE_WITH_TIMEOUT(fromRogue(requests, requestAddress),
        StrangerLimits::allowance(StrangerLimits::PresenceRequest, StrangerLimits::Server), XmppTest::Wait);
    QCOMPARE(fromRogue(transfers, offerAddress),
        StrangerLimits::allowance(StrangerLimits::FileOffer, StrangerLimits::Server));
}

void TestXmppFloods::crowdOfFreshAccountsIsHeldAsAWhole()
{
    Vorn::Xmpp::Service service;
    Signing una(service, XmppTest::loginAddress(m_Server));
    QVERIFY(una.signIn(jid("una"), Password) && !una.signedIn.isEmpty());
    QSignalSpy requests(una.connection.get(), &Connection::presenceRequestAdded);
    QSignalSpy messages(una.connection.get(), &Connection::chatMessageReceived);

    // Each fresh account asks once; the server has passed all of it on before the last one writes.
    std::vector<std::unique_ptr<XmppPeer>> crowd;
    for (int i = 0; i < CrowdSize; ++i) {
        crowd.push_back(peer(qPrintable(crowdUser(i))));
        QVERIFY(crowd.back()->isConnected());
        QVERIFY(crowd.back()->subscribe(jid("una")));
    }
    for (const auto& member : crowd)
        QVERIFY(member->sync());
    crowd.back()->sendChat(jid("una"), QStringLiteral("that was all of us"), false);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, XmppTest::Wait);

    // The own server is one origin: its allowance holds the crowd, each asker listed once.
    const auto fromCrowd = [](const QString& asker) { return asker.startsWith(QLatin1String("fresh")); };
    QCOMPARE(countRequests(requests, fromCrowd),
        StrangerLimits::allowance(StrangerLimits::PresenceRequest, StrangerLimits::Server));
    QSet<QString> askers;
    for (const QList<QVariant>& arguments : requests)
        askers.insert(arguments.at(0).toMap().value(QStringLiteral("jid")).toString().toLower());
    QCOMPARE(askers.size(), requests.count());
}

void TestXmppFloods::strangersRequestsWaitingAreBounded()
{
    Vorn::Xmpp::Service service;
    Signing vera(service, XmppTest::loginAddress(m_Server));
    QVERIFY(vera.signIn(jid("vera"), Password) && !vera.signedIn.isEmpty());
    QSignalSpy requests(vera.connection.get(), &Connection::presenceRequestAdded);
    XmppComponent rogue(RogueRooms, RogueSecret);
    QVERIFY(rogue.connectTo(m_RoguePort));
    const QString veraSession = XmppTest::xmppClientOf(*vera.connection)->configuration().jid();
    const int perMinute = StrangerLimits::allowance(StrangerLimits::PresenceRequest, StrangerLimits::Server);
    const auto fromRogue = [](const QString& asker) { return asker.endsWith(QLatin1Char('@') + RogueRooms); };
    // Another server's fresh addresses ask, minute after minute, and nobody answers.
    int asked = 0;
    const auto askMinute = [&](int round) {
        for (int i = 0; i < perMinute; ++i, ++asked) {
            rogue.write(QStringLiteral("<presence type='subscribe' from='asker-%1@%2' to='%3'/>")
                            .arg(QString::number(asked), RogueRooms, jid("vera")));
        }
        const QString mark = QStringLiteral("minute-%1").arg(round);
        rogue.write(QStringLiteral("<iq type='get' id='%1' from='%2' to='%3'><ping xmlns='urn:xmpp:ping'/></iq>")
                        .arg(mark, RogueRooms, veraSession));
        return QTest::qWaitFor([&] { return rogue.received.contains(mark); }, XmppTest::Wait);
    };
    const int rounds = Vorn::Xmpp::SubscriptionsDomain::MaxStrangersWaiting / perMinute + 1;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(askMinute(round));
        Vorn::Xmpp::TestTuning::passStrangerTime(StrangerLimits::WindowMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        countRequests(requests, fromRogue), Vorn::Xmpp::SubscriptionsDomain::MaxStrangersWaiting, XmppTest::Wait);
    QVERIFY(asked > Vorn::Xmpp::SubscriptionsDomain::MaxStrangersWaiting);

    // One answered makes room for one more.
    const QString first = requests.first().at(0).toMap().value(QStringLiteral("jid")).toString();
    int error = -1;
    QVERIFY(vera.ask(Request::DenyPresenceRequest, {{QStringLiteral("jid"), first}}, nullptr, &error));
    QCOMPARE(error, 0);
    QVERIFY(askMinute(rounds));
    QTRY_COMPARE_WITH_TIMEOUT(
        countRequests(requests, fromRogue), Vorn::Xmpp::SubscriptionsDomain::MaxStrangersWaiting + 1, XmppTest::Wait);
    QSet<QString> waiting;
    for (const QList<QVariant>& arguments : requests)
        waiting.insert(arguments.at(0).toMap().value(QStringLiteral("jid")).toString());
    waiting.remove(first);

    // Signed in again within the minute, the server hands them all over again: the same requests wait,
    // though the allowances are spent.
    Signing again(service, XmppTest::loginAddress(m_Server));
    QSignalSpy handedOver(again.connection.get(), &Connection::presenceRequestAdded);
    QVERIFY(again.signIn(jid("vera"), Password) && !again.signedIn.isEmpty());
    const auto waitingAgain = [&] {
        QSet<QString> found;
        for (const QVariant& request : again.result().presenceRequests)
            found.insert(request.toMap().value(QStringLiteral("jid")).toString());
        for (const QList<QVariant>& arguments : handedOver)
            found.insert(arguments.at(0).toMap().value(QStringLiteral("jid")).toString());
        return found;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(waitingAgain() == waiting,
        qPrintable(
            QStringLiteral("%1 of the %2 wait again").arg((waiting & waitingAgain()).size()).arg(waiting.size())),
        XmppTest::Wait);
}

QTEST_GUILESS_MAIN(TestXmppFloods)
#include "tst_xmpp_floods.moc"
