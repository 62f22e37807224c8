#include "room_requests.h"

#include "vorn/backend/connection.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/xmpp/service.h"

#include <QSignalSpy>
#include <QtTest>

#include <QXmppMucManager.h>
#include <QXmppUtils.h>

using Vorn::Backend::ChatRecord;
using Vorn::Backend::OccupantRecord;
using Vorn::Backend::Request;
using XmppTest::Answer;
using XmppTest::ask;
using XmppTest::jid;
using XmppTest::lastOccupants;

namespace {

const QString AdaPassword = QStringLiteral("ada-secret");
const QString CarolPassword = QStringLiteral("carol-secret");
const QString DavePassword = QStringLiteral("dave-secret");
const QString ErinPassword = QStringLiteral("erin-secret");

// The last chat the connection heard of at that address; session 0 when none.
ChatRecord lastChat(const QSignalSpy& spy, const QString& address)
{
    for (int i = spy.size() - 1; i >= 0; --i) {
        const ChatRecord chat = spy.at(i).at(0).value<ChatRecord>();
        if (chat.address == address)
            return chat;
    }
    return ChatRecord();
}

// Whether the peer got the room's invitation, passed on from the inviter: by the inviter's address,
// or by the room's for the inviter where the room hides addresses.
bool invitedThroughRoom(XmppPeer& peer, const QString& room, const QString& inviter, const QString& nick)
{
    return QTest::qWaitFor(
        [&] {
            for (const QXmppMessage& message : peer.messages()) {
                const QString from = XmppTest::mediatedInviter(message);
                if (message.from() == room
                    && (QXmppUtils::jidToBareJid(from) == inviter || from == room + QLatin1Char('/') + nick))
                    return true;
            }
            return false;
        },
        XmppPeer::Timeout);
}

} // namespace

// Invitations into rooms against a private XMPP server: those the user gets (direct and through the
// room) arrive as an incoming group chat that joining takes up; those the user sends from a room;
// a chat started with several people becomes a private room they are invited to.
class TestXmppRoomInvitations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void invitationArrivesAsAGroupChat_data();
    void invitationArrivesAsAGroupChat();
    void sessionTakesUpAnInvitation();
    void userInvitesFromARoom();
    void roomRefusesTheUsersInvitation();
    void chatWithSeveralBecomesAPrivateRoom();

private:
    std::unique_ptr<XmppTest::Signing> signIn(
        const QString& user = QStringLiteral("ada"), const QString& password = AdaPassword);

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    Vorn::Xmpp::Service m_Service;
};

void TestXmppRoomInvitations::initTestCase()
{
    qRegisterMetaType<QList<OccupantRecord>>();
    qRegisterMetaType<Vorn::Controllers::CommunicationSession*>();
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("ada"), AdaPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("dave"), DavePassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("erin"), ErinPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

void TestXmppRoomInvitations::cleanup()
{
    m_Server.printLogIfFailed();
}

// A user signed in through the back end; null on failure.
std::unique_ptr<XmppTest::Signing> TestXmppRoomInvitations::signIn(const QString& user, const QString& password)
{
    auto signing = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
    if (!signing->signIn(m_Server.jid(user), password) || signing->signedIn.isEmpty())
        return nullptr;
    return signing;
}

void TestXmppRoomInvitations::invitationArrivesAsAGroupChat_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("away");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("inviter");
    QTest::newRow("direct, with the room's password")
        << QStringLiteral("parlour@conference.localhost") << true << false << QStringLiteral("knock knock")
        << QStringLiteral("carol@localhost");
    // The room hides who its occupants are: it names Carol by its address for her.
    QTest::newRow("through the room") << QStringLiteral("porch-light@conference.localhost") << false << false
                                      << QString() << QStringLiteral("porch-light@conference.localhost/carol");
    // Kept by the server while the user was away, it arrives with the sign-in, before the program
    // knows which room service is the server's own.
    QTest::newRow("through the room, while the user is away")
        << QStringLiteral("back-porch@conference.localhost") << false << true << QString()
        << QStringLiteral("back-porch@conference.localhost/carol");
}

void TestXmppRoomInvitations::invitationArrivesAsAGroupChat()
{
    QFETCH(QString, room);
    QFETCH(bool, direct);
    QFETCH(bool, away);
    QFETCH(QString, password);
    QFETCH(QString, inviter);
    // ejabberd names the inviter by address also where the room hides its occupants' addresses.
    if (!direct && m_Server.kind() == PrivateXmppServer::Kind::Ejabberd)
        inviter = m_Server.jid(QStringLiteral("carol"));
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVariantMap fields = password.isEmpty() ? QVariantMap() : XmppTest::passwordFields(password);
    const QString roomName = QStringLiteral("Tea on the porch");
    fields.insert(QStringLiteral("muc#roomconfig_roomname"), roomName);
    QVERIFY2(carol.createRoom(room, QStringLiteral("carol"), fields, &error), qPrintable(error));

    QXmppMucRoom* carolsRoom = carol.rooms().addRoom(room);
    const auto invite = [&] {
        if (direct) {
            QXmppMessage invitation;
            invitation.setTo(m_Server.jid(QStringLiteral("ada")));
            invitation.setType(QXmppMessage::Normal);
            invitation.setMucInvitationJid(room);
            invitation.setMucInvitationPassword(password);
            invitation.setMucInvitationReason(QStringLiteral("Tea?"));
            return carol.client().sendPacket(invitation);
        }
        return carol.client().sendPacket(XmppTest::mediatedInvitationTo(room, m_Server.jid(QStringLiteral("ada"))));
    };
    if (away) {
        QVERIFY(invite());
        // The server has the invitation once the one who passes it on has answered after it: the
        // room, for one through the room, which passes it on from a process of its own. Until
        // then the room may route it while the user's session has signed in but not yet said it
        // is there: the server keeps it for the next sign-in instead.
        QVERIFY(carol.syncWith(direct ? m_Server.domain() : room));
    }
    // Listening from the start: what the server kept comes with the sign-in.
    auto ada = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QVERIFY(ada->signIn(m_Server.jid(QStringLiteral("ada")), AdaPassword));
    QVERIFY(!ada->signedIn.isEmpty());
    if (!away)
        QVERIFY(invite());
    QTRY_VERIFY_WITH_TIMEOUT(lastChat(chats, room).session > 0, XmppPeer::Timeout);
    const ChatRecord invitation = lastChat(chats, room);
    QVERIFY(invitation.group);
    QVERIFY(invitation.incoming);
    QCOMPARE(invitation.participants, QStringList {inviter});
    if (direct)
        QCOMPARE(invitation.reason, QStringLiteral("Tea?"));
    QCOMPARE(chats.size(), 1);

    // Going in takes it up, with the password the invitation brought.
    const Answer join = ask(*ada, Request::JoinRoom, jid(room));
    QVERIFY2(join.answered, qPrintable(join.error.text));
    const ChatRecord joined = lastChat(chats, room);
    QCOMPARE(joined.session, invitation.session);
    QVERIFY(!joined.incoming);
    QTRY_VERIFY(carolsRoom->participants().contains(room + QStringLiteral("/ada")));
    // Known by its address until it tells its name (ejabberd adds the number of occupants to it).
    QTRY_VERIFY2(lastChat(chats, room).name.startsWith(roomName), qPrintable(lastChat(chats, room).name));
}

void TestXmppRoomInvitations::sessionTakesUpAnInvitation()
{
    const QString room = QStringLiteral("gazebo@conference.localhost");
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(carol.createRoom(room, QStringLiteral("carol"), {}, &error), qPrintable(error));
    XmppTest::PlatformSession ada(&m_Service, m_Server, QStringLiteral("ada"), AdaPassword);
    QVERIFY(ada.open());
    Vorn::Controllers::CommsSessionController* sessions = ada.session->getCommsSessionController();
    QSignalSpy created(sessions, &Vorn::Controllers::CommsSessionController::sessionCreated);
    QSignalSpy joined(ada.session->getXmppChatController(), &Vorn::Controllers::XmppChatController::roomJoined);

    // The invitation is an incoming group chat, the popup's; accepting it goes into the room.
    QVERIFY(carol.rooms().addRoom(room)->sendInvitation(
        m_Server.jid(QStringLiteral("ada")), QStringLiteral("Plans for the garden")));
    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, XmppPeer::Timeout);
    QVERIFY(created.at(0).at(1).toBool());
    auto* session = created.at(0).at(0).value<Vorn::Controllers::CommunicationSession*>();
    QVERIFY(session->getChatInterface() && session->getChatInterface()->isGroupChat());
    QVERIFY(!session->getChatInterface()->isAccepted());
    QCOMPARE(session->getChatInterface()->reason(), QStringLiteral("Plans for the garden"));
    QVERIFY(!carol.rooms().addRoom(room)->participants().contains(room + QStringLiteral("/ada")));
    session->acceptChat();
    QTRY_COMPARE_WITH_TIMEOUT(joined.size(), 1, XmppPeer::Timeout);
    QCOMPARE(joined.at(0).at(0).toString(), room);
    QTRY_VERIFY(carol.rooms().addRoom(room)->participants().contains(room + QStringLiteral("/ada")));
}

void TestXmppRoomInvitations::userInvitesFromARoom()
{
    const QString room = QStringLiteral("studio@conference.localhost");
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    // ejabberd's rooms let only their owners and admins invite unless told otherwise.
    QVERIFY2(carol.createRoom(
                 room, QStringLiteral("carol"), {{QStringLiteral("muc#roomconfig_allowinvites"), true}}, &error),
        qPrintable(error));
    XmppPeer dave;
    QVERIFY2(dave.signIn(m_Server, QStringLiteral("dave"), DavePassword, &error), qPrintable(error));

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    const int session = lastChat(chats, room).session;
    QVERIFY(session > 0);

    const Answer invited = ask(*ada, Request::AddParticipants,
        {{QStringLiteral("session"), session}, {QStringLiteral("uri"), dave.bareJid()}});
    QVERIFY2(invited.answered, qPrintable(invited.error.text));
    QCOMPARE(invited.result.toInt(), session);
    QVERIFY(invitedThroughRoom(dave, room, m_Server.jid(QStringLiteral("ada")), QStringLiteral("ada")));
    QVERIFY2(dave.joinRoom(room, QStringLiteral("dave"), QString(), &error), qPrintable(error));

    // Nobody to invite, or a chat that is no room's, is refused.
    QVERIFY(!ask(*ada, Request::AddParticipants, {{QStringLiteral("session"), session}}).answered);
    QVERIFY(!ask(*ada, Request::AddParticipants,
        {{QStringLiteral("session"), session + 1000}, {QStringLiteral("uri"), dave.bareJid()}})
                 .answered);
}

void TestXmppRoomInvitations::roomRefusesTheUsersInvitation()
{
    // A members-only room where only its owner and admins invite; the user is a member.
    const QString room = QStringLiteral("vault@conference.localhost");
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(carol.createRoom(room, QStringLiteral("carol"),
                 {{QStringLiteral("muc#roomconfig_membersonly"), true},
                     {QStringLiteral("muc#roomconfig_allowinvites"), false}},
                 &error),
        qPrintable(error));
    QVERIFY(carol.setAffiliation(room, m_Server.jid(QStringLiteral("ada")), QStringLiteral("member")));

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    const int session = lastChat(chats, room).session;
    QVERIFY(session > 0);

    // The user hears that the invitation went nowhere.
    const Answer invited = ask(*ada, Request::AddParticipants,
        {{QStringLiteral("session"), session}, {QStringLiteral("uri"), m_Server.jid(QStringLiteral("dave"))}});
    QVERIFY(!invited.answered);
    QCOMPARE(invited.error.code, Vorn::Backend::RequestError::Refused);
}

void TestXmppRoomInvitations::chatWithSeveralBecomesAPrivateRoom()
{
    XmppPeer carol;
    XmppPeer dave;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(dave.signIn(m_Server, QStringLiteral("dave"), DavePassword, &error), qPrintable(error));

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QSignalSpy occupants(ada->connection.get(), &Vorn::Backend::Connection::roomOccupantsChanged);
    const Answer started
        = ask(*ada, Request::StartChat, {{QStringLiteral("addresses"), QStringList {carol.bareJid(), dave.bareJid()}}});
    QVERIFY2(started.answered, qPrintable(started.error.text));
    QVERIFY(!chats.isEmpty());
    const ChatRecord chat = chats.last().at(0).value<ChatRecord>();
    QCOMPARE(chat.session, started.result.toInt());
    QVERIFY(chat.group);
    QVERIFY(chat.createdByUser);
    QVERIFY(chat.roomOwner);
    const QString room = chat.address;
    QVERIFY2(room.startsWith(QLatin1String("private-")) && room.endsWith(QLatin1String("@conference.localhost")),
        qPrintable(room));

    // Both are invited and let in; the room lists them by their addresses.
    QVERIFY(invitedThroughRoom(carol, room, m_Server.jid(QStringLiteral("ada")), QStringLiteral("ada")));
    QVERIFY(invitedThroughRoom(dave, room, m_Server.jid(QStringLiteral("ada")), QStringLiteral("ada")));
    QVERIFY2(carol.joinRoom(room, QStringLiteral("carol"), QString(), &error), qPrintable(error));
    const auto carolListed = [&occupants, &room, &carol] {
        const QList<OccupantRecord> listed = lastOccupants(occupants, room);
        return std::any_of(listed.cbegin(), listed.cend(),
            [&carol](const OccupantRecord& occupant) { return occupant.address == carol.bareJid(); });
    };
    QTRY_VERIFY(carolListed());

    // A room of its own, for them alone: nobody else gets in, nor finds it listed.
    XmppPeer erin;
    QVERIFY2(erin.signIn(m_Server, QStringLiteral("erin"), ErinPassword, &error), qPrintable(error));
    QVERIFY(!erin.joinRoom(room, QStringLiteral("erin"), QString(), &error));
    const auto listed = [&room](XmppTest::Signing& user, const QString& key) {
        const Answer lists = ask(user, Request::ListRooms, {});
        for (const auto& listedRoom : lists.result.toMap().value(key).value<QList<Vorn::Backend::RoomRecord>>()) {
            if (listedRoom.jid == room)
                return true;
        }
        return !lists.answered;
    };
    auto erinsSession = signIn(QStringLiteral("erin"), ErinPassword);
    QVERIFY(erinsSession);
    QVERIFY(!listed(*erinsSession, QStringLiteral("publicRooms")));
    QVERIFY(!listed(*ada, QStringLiteral("rooms")));
    // ejabberd lists a room that is not public to those in it.
    QCOMPARE(listed(*ada, QStringLiteral("publicRooms")), m_Server.kind() == PrivateXmppServer::Kind::Ejabberd);
}

QTEST_GUILESS_MAIN(TestXmppRoomInvitations)
#include "tst_xmpp_room_invitations.moc"
