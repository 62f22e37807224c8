/*
 * Runs the XMPP back end against a private server and checks three views of the same event: the
 * answer to a request, the signals of the connection, and what another occupant sees. Ada is the
 * user under test, signed in through the back end or, in the two session tests, through a whole
 * platform session; carol, dave and erin talk to the server directly. A test hangs its spies,
 * sends a request with ask(), reads the answer and then polls for what reaches it by another road.
 * Server, accounts and service object are shared by the tests, so the rooms have addresses of
 * their own, and those ada creates are destroyed at the end of their test.
 */
#include "room_requests.h"

#include "vorn/backend/connection.h"
#include "vorn/controllers/chat_error.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/xmpp/service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppMucIq.h>
#include <QXmppMucManager.h>

using Vorn::Backend::ChatMessageRecord;
using Vorn::Backend::ChatRecord;
using Vorn::Backend::OccupantRecord;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Backend::RoomRecord;
using XmppTest::Answer;
using XmppTest::ask;
using XmppTest::jid;
using XmppTest::lastOccupants;

namespace {

// The same constant goes into the account that initTestCase() makes and into the later sign-ins,
// so the two cannot drift apart.
const QString AdaPassword = QStringLiteral("ada-secret");
const QString CarolPassword = QStringLiteral("carol-secret");
const QString DavePassword = QStringLiteral("dave-secret");
const QString ErinPassword = QStringLiteral("erin-secret");

// The address is compared as it stands, so the caller must use the form the room shows: an account
// address where it is known, or the room address with "/nickname" where it is hidden. The first
// match wins. The result is an int so that it compares directly with a cast OccupantRecord value.
int affiliationOf(const QList<OccupantRecord>& occupants, const QString& address)
{
    for (const OccupantRecord& occupant : occupants) {
        if (occupant.address == address)
            return occupant.affiliation;
    }
    // Nobody by that address yet. A polling QTRY_COMPARE calls again with a newer list, so an
    // occupant still on the way in is not an error.
    return 0;
}

} // namespace

// Multi-user rooms of the XMPP back end against the private server; the other occupant is a plain
// XMPP client.
class TestXmppRooms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this after each test function and after each row of a data-driven one, whether
    // it passed or failed.
    void cleanup();
    void createdRoomIsConfiguredThroughItsForm();
    void joinAsksForTheRoomsPassword();
    // Qt Test pairs the two by name: the _data slot fills the table, then roomKeepsTheUserOut()
    // runs once for each row.
    void roomKeepsTheUserOut_data();
    void roomKeepsTheUserOut();
    void ownerPromotesKicksAndDestroys();
    void ownerManagesMembers();
    void publicRoomsAreListed();
    void reconnectionGoesBackIntoOpenRooms();
    void requestsWaitUntilTheServicesAreKnown();
    void sessionJoinsWithThePassword();
    void sessionListsEveryOccupantAndWhyTheyGo();
    void historyComesFromTheRoomsArchive_data();
    void historyComesFromTheRoomsArchive();

private:
    // Ada, signed in through the back end; null on failure.
    // With a ticket, as a reconnection of the sign-in that answered it.
    std::unique_ptr<XmppTest::Signing> signIn(
        Vorn::Backend::SignInResult* result = nullptr, const QString& ticket = QString());

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    // Initialised from the member above, so m_OwnServer must stay declared first: members are
    // initialised in the order of their declaration.
    PrivateXmppServer& m_Server = *m_OwnServer;
    // Shared by the sign-ins of the whole run, including those that follow a broken connection.
    // Declared after the server, it is destroyed before it.
    Vorn::Xmpp::Service m_Service;
};

// Qt Test runs this once before the tests and skips them if it fails, so the tests can count on a
// running server with these four accounts.
void TestXmppRooms::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariants by their meta-type, so these types are
    // registered before the first spy is hung on a signal that carries them.
    qRegisterMetaType<RequestError>();
    qRegisterMetaType<QList<OccupantRecord>>();
    QString error;
    // The accounts are made while the server is not yet started; start() comes after the last of
    // them.
    QVERIFY2(m_Server.createAccount(QStringLiteral("ada"), AdaPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("dave"), DavePassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("erin"), ErinPassword, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

void TestXmppRooms::cleanup()
{
    m_Server.printLogIfFailed();
}

// The returned object holds the connection, and tests reset it to make ada vanish from the server.
// The result is written on success alone, so a caller checks the pointer before it reads either.
std::unique_ptr<XmppTest::Signing> TestXmppRooms::signIn(Vorn::Backend::SignInResult* result, const QString& ticket)
{
    auto ada = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
    // A ticket takes the place of the password, and the third argument tells the two apart:
    // without a ticket it is false. A sign-in that returns true but leaves the signedIn spy empty
    // counts as failed too.
    if (!ada->signIn(m_Server.jid(QStringLiteral("ada")), ticket.isEmpty() ? AdaPassword : ticket, !ticket.isEmpty())
        || ada->signedIn.isEmpty())
        return nullptr;
    if (result)
        *result = ada->result();
    return ada;
}

// Takes the form once round: create the room, read its form, change it, submit it, read it again.
// The outcome is then checked from outside, by carol's attempts to join and by a second sign-in of
// ada.
void TestXmppRooms::createdRoomIsConfiguredThroughItsForm()
{
    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy added(ada->connection.get(), &Vorn::Backend::Connection::roomAdded);

    const Answer created = ask(*ada, Request::CreateRoom, {{QStringLiteral("name"), QStringLiteral("Planning")}});
    QVERIFY2(created.answered, qPrintable(created.error.text));
    // The request gives a name and no address; the address comes with the answer. Its local part
    // is not known beforehand, so the test checks just the service it belongs to.
    const QString room = created.result.toString();
    QVERIFY2(room.endsWith(QLatin1String("@conference.localhost")), qPrintable(room));
    // Compared at once and without polling: roomAdded must have been given by the time CreateRoom
    // is answered. The spy was hung before the request, as a signal given earlier would be lost to
    // it.
    QCOMPARE(added.size(), 1);
    const RoomRecord record = added.at(0).at(0).value<RoomRecord>();
    QCOMPARE(record.jid, room);
    QCOMPARE(record.name, QStringLiteral("Planning"));
    QVERIFY(record.owner);

    Answer form = ask(*ada, Request::RequestRoomConfiguration, jid(room));
    QVERIFY2(form.answered, qPrintable(form.error.text));
    // The form is kept as a whole map, changed in place and sent back, so the fields the test does
    // not touch return as they were read.
    QVariantMap configuration = form.result.toMap();
    QCOMPARE(configuration.value(QStringLiteral("name")).toString(), QStringLiteral("Planning"));
    QCOMPARE(configuration.value(QStringLiteral("persistent")).toBool(), true);
    QCOMPARE(configuration.value(QStringLiteral("passwordProtected")).toBool(), false);

    configuration.insert(QStringLiteral("name"), QStringLiteral("Planning board"));
    configuration.insert(QStringLiteral("description"), QStringLiteral("Where the week is planned"));
    configuration.insert(QStringLiteral("passwordProtected"), true);
    // Sent to both kinds of server, also where the form had no such field; the submission must be
    // answered either way.
    configuration.insert(QStringLiteral("history"), 7);
    // The password goes beside the form as an argument of its own. The form itself carries just
    // the flag that the room has one.
    const Answer submitted = ask(*ada, Request::SubmitRoomConfiguration,
        {{QStringLiteral("jid"), room}, {QStringLiteral("form"), configuration}}, QStringLiteral("open sesame"));
    QVERIFY2(submitted.answered, qPrintable(submitted.error.text));

    form = ask(*ada, Request::RequestRoomConfiguration, jid(room));
    QVERIFY(form.answered);
    // Replaces the map built above, so the values compared from here on are those told after the
    // submission and not the test's own.
    configuration = form.result.toMap();
    QCOMPARE(configuration.value(QStringLiteral("name")).toString(), QStringLiteral("Planning board"));
    QCOMPARE(
        configuration.value(QStringLiteral("description")).toString(), QStringLiteral("Where the week is planned"));
    QCOMPARE(configuration.value(QStringLiteral("passwordProtected")).toBool(), true);
    // ejabberd's form has no history length (its service sets one for all rooms): none is shown.
    if (m_Server.kind() == PrivateXmppServer::Kind::Ejabberd)
        QVERIFY(!configuration.contains(QStringLiteral("history")));
    else
        QCOMPARE(configuration.value(QStringLiteral("history")).toInt(), 7);
    // The password itself never travels back.
    for (const QVariant& value : qAsConst(configuration))
        QVERIFY(value.toString() != QLatin1String("open sesame"));

    // The server keeps the room as submitted: only the password lets someone in.
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    // The wrong guess goes first. Once carol is inside, a failed or successful attempt would no
    // longer show whether the password is asked for. joinRoom() gives a room pointer, null when
    // the room did not let her in.
    QVERIFY(!carol.joinRoom(room, QStringLiteral("carol"), QStringLiteral("guess"), &error));
    QVERIFY2(carol.joinRoom(room, QStringLiteral("carol"), QStringLiteral("open sesame"), &error), qPrintable(error));

    // The room is among the user's rooms under its new name, now and at the next sign-in.
    const Answer lists = ask(*ada, Request::ListRooms, {});
    QVERIFY2(lists.answered, qPrintable(lists.error.text));
    // A QVariant holding some other type would convert to an empty list here, so the size check
    // that follows also covers a wrong type and keeps at(0) within range.
    const QList<RoomRecord> rooms = lists.result.toMap().value(QStringLiteral("rooms")).value<QList<RoomRecord>>();
    // One room exactly, which holds as long as ada has no room left over from another test.
    QCOMPARE(rooms.size(), 1);
    QCOMPARE(rooms.at(0).jid, room);
    QCOMPARE(rooms.at(0).name, QStringLiteral("Planning board"));
    QVERIFY(rooms.at(0).owner);
    // Dropped before the next sign-in and not by the assignment: signIn() runs before its result
    // is assigned, so both connections would otherwise exist side by side for a while.
    ada.reset();
    ada = signIn();
    QVERIFY(ada);
    QList<RoomRecord> signedInRooms;
    QList<RoomRecord> publicRooms;
    QVERIFY(ada->roomLists(&signedInRooms, &publicRooms));
    QCOMPARE(signedInRooms.size(), 1);
    QCOMPARE(signedInRooms.at(0).jid, room);
    QCOMPARE(signedInRooms.at(0).name, QStringLiteral("Planning board"));
    QVERIFY(signedInRooms.at(0).owner);
    // The form's other fields were left alone, and this room is not a public one: it belongs in
    // the first list and must not turn up in the second as well.
    for (const RoomRecord& listed : qAsConst(publicRooms))
        QVERIFY(listed.jid != room);
    // The room is persistent and would outlast this connection, and then show up in ada's list in
    // a later test.
    QVERIFY(ask(*ada, Request::DestroyRoom, jid(room)).answered);
}

// Takes one room through refusal, entry, talk, a new subject and expulsion. The order matters,
// since each step counts on ada being outside or inside at that moment. Carol creates the room
// with her own client, so ada is a plain participant in it.
void TestXmppRooms::joinAsksForTheRoomsPassword()
{
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("den@conference.localhost");
    QVERIFY2(
        carol.createRoom(room, QStringLiteral("carol"), XmppTest::passwordFields(QStringLiteral("letmein")), &error),
        qPrintable(error));

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy joinRefused(ada->connection.get(), &Vorn::Backend::Connection::roomJoinRefused);
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QSignalSpy occupants(ada->connection.get(), &Vorn::Backend::Connection::roomOccupantsChanged);
    QSignalSpy lines(ada->connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QSignalSpy kicked(ada->connection.get(), &Vorn::Backend::Connection::kickedFromRoom);

    // Table of refusals: no password, then a wrong one.
    const struct
    {
        QString password;
        RequestError::Code code;
    } refusals[]
        = {{QString(), RequestError::PasswordRequired}, {QStringLiteral("letme"), RequestError::WrongPassword}};
    for (const auto& refusal : refusals) {
        // Emptied for each row, so that a size of 1 means this row's refusal. Without it the
        // second row would find 2.
        joinRefused.clear();
        const Answer join = ask(*ada, Request::JoinRoom, jid(room), refusal.password);
        QVERIFY(!join.answered);
        QCOMPARE(join.error.code, refusal.code);
        // The refusal is told twice with the same code: as the answer to the request and as a
        // signal. The signal is polled for, since it need not have come by the time of the answer.
        QTRY_COMPARE(joinRefused.size(), 1);
        QCOMPARE(joinRefused.at(0).at(0).toString(), room);
        QCOMPARE(joinRefused.at(0).at(1).toInt(), int(refusal.code));
    }
    // Neither refusal may have opened a chat. This has to be checked before the join that
    // succeeds.
    QCOMPARE(chats.size(), 0);

    const Answer join = ask(*ada, Request::JoinRoom, jid(room), QStringLiteral("letmein"));
    QVERIFY2(join.answered, qPrintable(join.error.text));
    QCOMPARE(join.result.toString(), room);
    QVERIFY(!chats.isEmpty());
    // The last record is taken, as chatChanged may be given several times while the room is
    // entered and earlier ones may be incomplete.
    const ChatRecord chat = chats.last().at(0).value<ChatRecord>();
    QVERIFY(chat.group);
    QVERIFY(chat.session > 0);
    QCOMPARE(chat.address, room);
    QVERIFY(!chat.roomOwner);
    QCOMPARE(chat.ownerName, QStringLiteral("carol"));

    // Both are in; the room hides its owner's address from a plain participant.
    QTRY_COMPARE(lastOccupants(occupants, room).size(), 2);
    // Two forms of address in one list: ada is found by her account address, carol by the room's
    // address and her nickname.
    QCOMPARE(affiliationOf(lastOccupants(occupants, room), m_Server.jid(QStringLiteral("ada"))),
        int(OccupantRecord::Member));
    QCOMPARE(
        affiliationOf(lastOccupants(occupants, room), room + QStringLiteral("/carol")), int(OccupantRecord::Owner));

    // QXmpp keeps one room object for an address, and addRoom() gives back the one it has. Carol
    // therefore speaks in the room she already is in.
    QXmppMucRoom* carolsRoom = carol.rooms().addRoom(room);
    carolsRoom->sendMessage(QStringLiteral("Welcome to the den"));
    QTRY_COMPARE(lines.size(), 1);
    const ChatRecord lineChat = lines.at(0).at(0).value<ChatRecord>();
    const ChatMessageRecord line = lines.at(0).at(1).value<ChatMessageRecord>();
    // The chat record and the message both have to carry the session number that joining gave, so
    // the line lands in the chat that is already open.
    QCOMPARE(lineChat.session, chat.session);
    QCOMPARE(line.session, chat.session);
    QCOMPARE(line.text, QStringLiteral("Welcome to the den"));
    QCOMPARE(line.fromName, QStringLiteral("carol"));
    QVERIFY(line.incoming);

    // The user's own line coming back is left to the client's other handlers (the chat domain
    // marks it delivered), not told as a line of the room.
    QStringList echoed;
    // Context of the connection below. It is declared after the list the handler fills, so it is
    // destroyed first and the handler is cut off while the list still exists.
    QObject listening;
    connect(XmppTest::xmppClientOf(*ada->connection), &QXmppClient::messageReceived, &listening,
        [&echoed](const QXmppMessage& message) { echoed << message.body(); });
    // Sent with the bare client, past the back end's requests. A room sends a group message to
    // everyone in it, its sender included, and that returning copy is what the test waits for.
    QXmppMessage own;
    own.setTo(room);
    own.setType(QXmppMessage::GroupChat);
    own.setBody(QStringLiteral("Glad to be here"));
    QVERIFY(XmppTest::xmppClientOf(*ada->connection)->sendPacket(own));
    QTRY_COMPARE(echoed, QStringList {QStringLiteral("Glad to be here")});
    // Carol's second line is a marker. The stream keeps its order, so an echo told as a room line
    // would have come before it and made three. Two lines, the second of them hers, show that it
    // was not, and echoed staying at 1 shows that her line did not reach the client's other
    // handlers.
    carolsRoom->sendMessage(QStringLiteral("Make yourself at home"));
    QTRY_COMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).at(1).value<ChatMessageRecord>().text, QStringLiteral("Make yourself at home"));
    QCOMPARE(echoed.size(), 1);

    // Emptied so that a record from the time of joining cannot be mistaken for the change of
    // subject.
    chats.clear();
    carolsRoom->setSubject(QStringLiteral("Plans for Friday"));
    QTRY_VERIFY(
        !chats.isEmpty() && chats.last().at(0).value<ChatRecord>().subject == QLatin1String("Plans for Friday"));

    // The owner sends the user out; the user hears who did.
    QVERIFY(carolsRoom->kick(room + QStringLiteral("/ada"), QStringLiteral("closing time")));
    // This signal is about the user's own expulsion. Its arguments are the room and the nickname
    // of the one who did it.
    QTRY_COMPARE(kicked.size(), 1);
    QCOMPARE(kicked.at(0).at(0).toString(), room);
    QCOMPARE(kicked.at(0).at(1).toString(), QStringLiteral("carol"));

    // Only its owner destroys a room.
    const Answer destroy = ask(*ada, Request::DestroyRoom, jid(room));
    // Ada is already outside here, after the kick, and the request still has to come back with an
    // error and not hang.
    QVERIFY(!destroy.answered);
    QCOMPARE(destroy.error.code, RequestError::Refused);
}

void TestXmppRooms::roomKeepsTheUserOut_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("membersOnly");
    // The code travels as a plain int, which QFETCH and QCOMPARE handle without a registered type.
    QTest::addColumn<int>("code");
    QTest::newRow("members only") << QStringLiteral("club@conference.localhost") << true
                                  << int(RequestError::MembersOnly);
    // False in the second column does more than leave the room open: roomKeepsTheUserOut() takes
    // it as the sign to ban ada.
    QTest::newRow("banned") << QStringLiteral("bar@conference.localhost") << false << int(RequestError::Banned);
}

void TestXmppRooms::roomKeepsTheUserOut()
{
    QFETCH(QString, room);
    QFETCH(bool, membersOnly);
    QFETCH(int, code);
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(carol.createRoom(
                 room, QStringLiteral("carol"), {{QStringLiteral("muc#roomconfig_membersonly"), membersOnly}}, &error),
        qPrintable(error));
    // ban() returning true means that the request was sent, not that the server has acted on it.
    // The sync() comes before ada signs in, because a join that overtook the ban would be let in.
    if (!membersOnly) {
        QXmppMucRoom* carolsRoom = carol.rooms().addRoom(room);
        QVERIFY(carolsRoom->ban(m_Server.jid(QStringLiteral("ada")), QStringLiteral("no reason")));
        QVERIFY(carol.sync());
    }

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy joinRefused(ada->connection.get(), &Vorn::Backend::Connection::roomJoinRefused);
    const Answer join = ask(*ada, Request::JoinRoom, jid(room));
    QVERIFY(!join.answered);
    // The same code is expected in the answer and in the signal, as for the password refusals,
    // here with no password given at all.
    QCOMPARE(int(join.error.code), code);
    QTRY_COMPARE(joinRefused.size(), 1);
    QCOMPARE(joinRefused.at(0).at(1).toInt(), code);
}

// The opposite seat from joinAsksForTheRoomsPassword(): ada owns the room and carol is the one
// acted upon. What ada's requests do is checked in her occupant list and in carol's own room
// object.
void TestXmppRooms::ownerPromotesKicksAndDestroys()
{
    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy occupants(ada->connection.get(), &Vorn::Backend::Connection::roomOccupantsChanged);
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QSignalSpy occupantKicked(ada->connection.get(), &Vorn::Backend::Connection::roomOccupantKicked);
    QSignalSpy removed(ada->connection.get(), &Vorn::Backend::Connection::roomRemoved);
    // No name is given, so this also covers a room created with empty parameters.
    const Answer created = ask(*ada, Request::CreateRoom, {});
    QVERIFY2(created.answered, qPrintable(created.error.text));
    const QString room = created.result.toString();
    // Creating and entering are requests of their own. The chat record and the list of occupants
    // are looked at after the join.
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    QVERIFY(!chats.isEmpty());
    const ChatRecord chat = chats.last().at(0).value<ChatRecord>();
    QVERIFY(chat.createdByUser);
    QVERIFY(chat.roomOwner);

    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QXmppMucRoom* carolsRoom = carol.joinRoom(room, QStringLiteral("carol"), QString(), &error);
    QVERIFY2(carolsRoom, qPrintable(error));
    const QString carolAddress = m_Server.jid(QStringLiteral("carol"));
    // The owner sees who everyone is.
    QTRY_COMPARE(affiliationOf(lastOccupants(occupants, room), carolAddress), int(OccupantRecord::Member));
    QCOMPARE(
        affiliationOf(lastOccupants(occupants, room), m_Server.jid(QStringLiteral("ada"))), int(OccupantRecord::Owner));

    const QVariantMap promote {
        {QStringLiteral("jid"), room}, {QStringLiteral("occupant"), carolAddress}, {QStringLiteral("moderator"), true}};
    // The answer says that the request was carried out; the occupant list changes when the room
    // announces the new standing. That is why the list is polled after an answered request.
    QVERIFY(ask(*ada, Request::SetOccupantModerator, promote).answered);
    QTRY_COMPARE(affiliationOf(lastOccupants(occupants, room), carolAddress), int(OccupantRecord::Moderator));
    // A copy with one key replaced: room and occupant stay the same, and promote itself is
    // unchanged.
    QVariantMap demote = promote;
    demote.insert(QStringLiteral("moderator"), false);
    QVERIFY(ask(*ada, Request::SetOccupantModerator, demote).answered);
    QTRY_COMPARE(affiliationOf(lastOccupants(occupants, room), carolAddress), int(OccupantRecord::Member));

    const Answer kick
        = ask(*ada, Request::KickOccupant, {{QStringLiteral("jid"), room}, {QStringLiteral("occupant"), carolAddress}});
    QVERIFY2(kick.answered, qPrintable(kick.error.text));
    // roomOccupantKicked is about somebody else being sent out, while the user's own expulsion
    // comes as kickedFromRoom. The occupant is named by the same address the request used.
    QTRY_COMPARE(occupantKicked.size(), 1);
    QCOMPARE(occupantKicked.at(0).at(0).toString(), room);
    QCOMPARE(occupantKicked.at(0).at(1).toString(), carolAddress);
    QTRY_COMPARE(lastOccupants(occupants, room).size(), 1);
    // Carol's client learns of it on a stream of its own, so this is waited for separately from
    // ada's list.
    QTRY_VERIFY(!carolsRoom->isJoined());

    // Someone no longer in the room cannot be kicked.
    const Answer again
        = ask(*ada, Request::KickOccupant, {{QStringLiteral("jid"), room}, {QStringLiteral("occupant"), carolAddress}});
    QCOMPARE(again.error.code, RequestError::NotFound);

    // The room goes for everyone in it, and out of the user's list.
    carolsRoom = carol.joinRoom(room, QStringLiteral("carol"), QString(), &error);
    // A kick, unlike a ban, does not keep her from coming back. She has to be inside again so that
    // the destruction has someone to put out.
    QVERIFY2(carolsRoom, qPrintable(error));
    QVERIFY(ask(*ada, Request::DestroyRoom, jid(room)).answered);
    // Compared without polling: the room must be reported as removed, and its occupants as gone,
    // by the time DestroyRoom is answered. Carol's side is polled below.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), room);
    QVERIFY(lastOccupants(occupants, room).isEmpty());
    QTRY_VERIFY(!carolsRoom->isJoined());
    const Answer lists = ask(*ada, Request::ListRooms, {});
    QVERIFY(lists.answered);
    // Both lists are gone through, as a destroyed room could linger in either.
    for (const QString& key : {QStringLiteral("rooms"), QStringLiteral("publicRooms")}) {
        for (const RoomRecord& listed : lists.result.toMap().value(key).value<QList<RoomRecord>>())
            QVERIFY(listed.jid != room);
    }
}

void TestXmppRooms::ownerManagesMembers()
{
    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy occupants(ada->connection.get(), &Vorn::Backend::Connection::roomOccupantsChanged);
    const Answer created = ask(*ada, Request::CreateRoom, {{QStringLiteral("name"), QStringLiteral("Inner circle")}});
    QVERIFY2(created.answered, qPrintable(created.error.text));
    const QString room = created.result.toString();
    // A failed request would give an empty map here. The form is read back after the submission,
    // which shows that the flag was really taken.
    QVariantMap configuration = ask(*ada, Request::RequestRoomConfiguration, jid(room)).result.toMap();
    configuration.insert(QStringLiteral("membersOnly"), true);
    QVERIFY(ask(*ada, Request::SubmitRoomConfiguration,
        {{QStringLiteral("jid"), room}, {QStringLiteral("form"), configuration}})
                .answered);
    QCOMPARE(
        ask(*ada, Request::RequestRoomConfiguration, jid(room)).result.toMap().value(QStringLiteral("membersOnly")),
        QVariant(true));
    // The owner does not count as a member, so a new room starts with an empty list.
    QCOMPARE(ask(*ada, Request::FetchRoomMembers, jid(room)).result.toStringList(), QStringList());

    // Carol is kept out until the room makes her a member (as another client of the owner would).
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY(!carol.joinRoom(room, QStringLiteral("carol"), QString(), &error));
    const QString carolAddress = m_Server.jid(QStringLiteral("carol"));
    // The membership is granted with an admin request built by hand on ada's own stream. It
    // carries the owner's rights but does not go through the back end, whose member list must show
    // it all the same.
    QXmppMucItem member;
    member.setJid(carolAddress);
    member.setAffiliation(QXmppMucItem::MemberAffiliation);
    QXmppMucAdminIq grant;
    grant.setType(QXmppIq::Set);
    grant.setTo(room);
    grant.setItems({member});
    bool granted = false;
    // Other IQs pass through this signal too, so the reply is recognised by the id of the request.
    // An error reply has the same id but another type; it leaves granted false and lets the wait
    // run out.
    const auto answer = connect(XmppTest::xmppClientOf(*ada->connection), &QXmppClient::iqReceived, this,
        [&](const QXmppIq& iq) { granted = granted || (iq.id() == grant.id() && iq.type() == QXmppIq::Result); });
    QVERIFY(XmppTest::xmppClientOf(*ada->connection)->sendPacket(grant));
    QTRY_VERIFY(granted);
    // The handler refers to local variables, while its context is the test object, which outlives
    // this function. The connection is therefore cut as soon as the answer is in.
    disconnect(answer);
    QCOMPARE(ask(*ada, Request::FetchRoomMembers, jid(room)).result.toStringList(), QStringList {carolAddress});

    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    // The same call that failed above, with nothing changed but the membership.
    QXmppMucRoom* carolsRoom = carol.joinRoom(room, QStringLiteral("carol"), QString(), &error);
    QVERIFY2(carolsRoom, qPrintable(error));
    QTRY_COMPARE(lastOccupants(occupants, room).size(), 2);

    // What the user tells the world, those in the user's rooms see too.
    QXmppPresence away = XmppTest::xmppClientOf(*ada->connection)->clientPresence();
    // The current presence is taken as a start and changed, then set on the client. Nothing is
    // sent to the room by the test, so carol reading the text under "/ada" shows that it was
    // passed on into the room.
    away.setAvailableStatusType(QXmppPresence::Away);
    away.setStatusText(QStringLiteral("In a meeting"));
    XmppTest::xmppClientOf(*ada->connection)->setClientPresence(away);
    QTRY_COMPARE(
        carolsRoom->participantPresence(room + QStringLiteral("/ada")).statusText(), QStringLiteral("In a meeting"));

    // A member removed is out of the room too.
    QVERIFY(ask(*ada, Request::RemoveRoomMembers,
        {{QStringLiteral("jid"), room}, {QStringLiteral("members"), QStringList {carolAddress}}})
                .answered);
    QTRY_COMPARE(lastOccupants(occupants, room).size(), 1);
    QTRY_VERIFY(!carolsRoom->isJoined());
    // Back to the empty list of the beginning: the removal took carol off the member list and not
    // just out of the room.
    QCOMPARE(ask(*ada, Request::FetchRoomMembers, jid(room)).result.toStringList(), QStringList());
    QVERIFY(ask(*ada, Request::DestroyRoom, jid(room)).answered);
}

void TestXmppRooms::publicRoomsAreListed()
{
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("lobby@conference.localhost");
    QVERIFY2(carol.createRoom(room, QStringLiteral("carol"),
                 {{QStringLiteral("muc#roomconfig_roomname"), QStringLiteral("The Lobby")},
                     {QStringLiteral("muc#roomconfig_publicroom"), true}},
                 &error),
        qPrintable(error));

    // The service's public rooms come with the sign-in (or once the server has told them) and with
    // every listing.
    auto ada = signIn();
    QVERIFY(ada);
    QList<RoomRecord> signedInRooms;
    QList<RoomRecord> publicRooms;
    QVERIFY(ada->roomLists(&signedInRooms, &publicRooms));
    // Gives a copy of the room's record, or a default one if it is not listed. The comparison of
    // names is thus what proves the room is there, and an empty jid is what proves it is missing
    // from ada's own list.
    const auto lobby = [&room](const QList<RoomRecord>& rooms) {
        for (const RoomRecord& listed : rooms) {
            if (listed.jid == room)
                return listed;
        }
        return RoomRecord();
    };
    // ejabberd's listing names each room with the number of those in it.
    const QString listedName = m_Server.kind() == PrivateXmppServer::Kind::Ejabberd ? QStringLiteral("The Lobby (1)")
                                                                                    : QStringLiteral("The Lobby");
    QCOMPARE(lobby(publicRooms).name, listedName);
    QVERIFY(!lobby(publicRooms).owner);
    QCOMPARE(lobby(signedInRooms).jid, QString());
    const Answer lists = ask(*ada, Request::ListRooms, {});
    QVERIFY(lists.answered);
    QCOMPARE(
        lobby(lists.result.toMap().value(QStringLiteral("publicRooms")).value<QList<RoomRecord>>()).name, listedName);
}

// Sets the two ways of coming back against each other: a sign-in with the ticket returns to the
// room and to the same chat, one with the password starts without either. Carol stays in the room
// throughout and is the outside witness.
void TestXmppRooms::reconnectionGoesBackIntoOpenRooms()
{
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("porch@conference.localhost");
    // Nobody has created this room; on a multi-user chat service, the first to join a room that
    // does not exist opens it.
    QXmppMucRoom* carolsRoom = carol.joinRoom(room, QStringLiteral("carol"), QString(), &error);
    QVERIFY2(carolsRoom, qPrintable(error));
    const QString adaInRoom = room + QStringLiteral("/ada");

    // Kept outside the connection object, since the ticket is needed after that object is gone.
    Vorn::Backend::SignInResult first;
    auto ada = signIn(&first);
    QVERIFY(ada);
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    // Remembered for the comparison after the reconnection.
    const int session = chats.last().at(0).value<ChatRecord>().session;
    QTRY_VERIFY(carolsRoom->participants().contains(adaInRoom));

    // The stream goes; the session signs in again with its ticket and finds its group chat going on.
    ada.reset();
    // Waits until the server has taken ada out. Otherwise her old presence could pass for her
    // return further down.
    QTRY_VERIFY(!carolsRoom->participants().contains(adaInRoom));
    // Listening before the sign-in: the room may open again while it is still being waited for.
    ada = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
    // This is why signIn() is not used here: it returns after the sign-in, too late to hang these
    // spies.
    QSignalSpy reopened(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    QSignalSpy occupants(ada->connection.get(), &Vorn::Backend::Connection::roomOccupantsChanged);
    QVERIFY(ada->signIn(m_Server.jid(QStringLiteral("ada")), first.ticket, true));
    QCOMPARE(ada->signedIn.size(), 1);
    QTRY_VERIFY(!reopened.isEmpty());
    const ChatRecord chat = reopened.last().at(0).value<ChatRecord>();
    QCOMPARE(chat.address, room);
    // The chat has to go on under its old number. A new one would mean that the reconnection had
    // opened a second chat for the same room.
    QCOMPARE(chat.session, session);
    QTRY_COMPARE(lastOccupants(occupants, room).size(), 2);
    QTRY_VERIFY(carolsRoom->participants().contains(adaInRoom));

    // A sign-in of its own begins outside every room.
    ada.reset();
    QTRY_VERIFY(!carolsRoom->participants().contains(adaInRoom));
    ada = signIn();
    QVERIFY(ada);
    QSignalSpy fresh(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    // There is no signal to wait for when nothing is to happen. An answered request on ada's
    // stream and a sync on carol's give an unwanted return to the room the time to show before its
    // absence is checked.
    QVERIFY(ask(*ada, Request::ListRooms, {}).answered);
    QVERIFY(carol.sync());
    QCOMPARE(fresh.size(), 0);
    QVERIFY(!carolsRoom->participants().contains(adaInRoom));
}

// Right after the sign-in a server may not yet have said what its services are (one busy with the
// first presence of a long roster says so seconds later). A room request and a file sent then wait
// for them, while other requests go on, and are carried out once the services are known. Those
// that wait when the connection ends are not carried out: the session refuses what is pending when
// its connection goes (RequestChannel), so the connection must answer none of them.
void TestXmppRooms::requestsWaitUntilTheServicesAreKnown()
{
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("early@conference.localhost");
    QXmppMucRoom* carolsRoom = carol.joinRoom(room, QStringLiteral("carol"), QString(), &error);
    QVERIFY2(carolsRoom, qPrintable(error));
    const QString adaInRoom = room + QStringLiteral("/ada");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("early.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("sent before the services were known") > 0);
    // Closed before the offer, so that the buffered text is on disk and size() gives its real
    // length.
    file.close();
    // Signs ada in with an extension that holds back what the server says of its services. The
    // pointer handed out is borrowed: the client owns its extensions, so it is good as long as
    // this ada exists and is set anew by the next call.
    const auto signInHeld = [this](XmppTest::ServiceAnswersHeld** held) {
        auto ada = std::make_unique<XmppTest::Signing>(m_Service, XmppTest::loginAddress(m_Server));
        *held = new XmppTest::ServiceAnswersHeld;
        // At the first place, ahead of the client's other extensions, so that it sees an incoming
        // stanza before they do, and before the sign-in, so that no answer slips past.
        XmppTest::xmppClientOf(*ada->connection)->insertExtension(0, *held);
        if (!ada->signIn(m_Server.jid(QStringLiteral("ada")), AdaPassword) || ada->signedIn.isEmpty())
            return std::unique_ptr<XmppTest::Signing>();
        return ada;
    };
    // Starts a chat, which must be answered even now, as the file offer needs its session number.
    // The two requests under test are then sent with send(), which gives an id and does not wait.
    // QVERIFY in here leaves just the lambda, so the caller has to look at currentTestFailed()
    // afterwards.
    const auto sendBoth = [&](XmppTest::Signing& ada, int* session, int* join, int* offer) {
        const Answer chat = ask(ada, Request::StartChat,
            {{QStringLiteral("addresses"), QStringList {m_Server.jid(QStringLiteral("carol"))}}});
        QVERIFY(chat.answered);
        *session = chat.result.toInt();
        *join = ada.connection->send(Request::JoinRoom, jid(room));
        *offer = ada.connection->send(Request::OfferFile,
            {{QStringLiteral("session"), *session}, {QStringLiteral("name"), QStringLiteral("early.txt")},
                {QStringLiteral("size"), file.size()}, {QStringLiteral("path"), file.fileName()}});
        QVERIFY(*join > 0 && *offer > 0);
    };
    // The answered and refused spies have the request id as their first argument, so one search
    // serves both, whatever other requests are recorded in between.
    const auto toldAbout = [](const QSignalSpy& spy, int id) {
        return std::any_of(spy.cbegin(), spy.cend(), [id](const QList<QVariant>& told) { return told.at(0) == id; });
    };

    XmppTest::ServiceAnswersHeld* held = nullptr;
    auto ada = signInHeld(&held);
    QVERIFY(ada);
    // At least one answer has to be held back before anything is sent; otherwise the requests
    // would not have to wait and the test would prove nothing.
    QTRY_VERIFY(held->held() > 0);
    // File sending is not on offer at sign-in while the services are unknown. The fileSending
    // signal corrects this once they are told, as checked after the release.
    QVERIFY(!ada->result().fileSending);
    QSignalSpy transfers(ada->connection.get(), &Vorn::Backend::Connection::fileTransferChanged);
    int session = 0;
    int join = 0;
    int offer = 0;
    sendBoth(*ada, &session, &join, &offer);
    QVERIFY(!QTest::currentTestFailed());
    // Meanwhile a chat request is answered; the held ones are not, and the room has not seen ada.
    const Answer typing
        = ask(*ada, Request::SetChatTyping, {{QStringLiteral("session"), session}, {QStringLiteral("typing"), true}});
    QVERIFY(typing.answered);
    // Gives a join sent too early the time to reach the room before its absence is checked.
    QVERIFY(carol.sync());
    QVERIFY(!toldAbout(ada->answered, join) && !toldAbout(ada->refused, join));
    QVERIFY(!toldAbout(ada->answered, offer) && !toldAbout(ada->refused, offer));
    QVERIFY(!carolsRoom->participants().contains(adaInRoom));

    held->release();
    QTRY_VERIFY_WITH_TIMEOUT(toldAbout(ada->answered, join), XmppTest::Wait);
    QTRY_VERIFY(carolsRoom->participants().contains(adaInRoom));
    QTRY_VERIFY_WITH_TIMEOUT(toldAbout(ada->answered, offer), XmppTest::Wait);
    // Checked after both answers, to show that a request is not answered and refused as well.
    QVERIFY(!toldAbout(ada->refused, join) && !toldAbout(ada->refused, offer));
    // Minus one stands for no transfer reported so far, so that the polling below can start before
    // the first signal.
    const auto sentState = [&transfers] {
        return transfers.isEmpty() ? -1 : transfers.last().first().value<Vorn::Backend::FileTransferRecord>().state;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sentState(), int(Vorn::Data::FTAdapter::Sent), XmppTest::Wait);
    QVERIFY(!ada->fileSending.isEmpty() && ada->fileSending.last().at(0).toBool());

    // The connection ends while they wait.
    ada.reset();
    // As in the first half, ada has to be gone from the room, or the last check of this test could
    // meet her old presence.
    QTRY_VERIFY(!carolsRoom->participants().contains(adaInRoom));
    ada = signInHeld(&held);
    QVERIFY(ada);
    QTRY_VERIFY(held->held() > 0);
    // The earlier spies belong to the connection that is gone; the new one needs its own.
    QSignalSpy transfersAgain(ada->connection.get(), &Vorn::Backend::Connection::fileTransferChanged);
    QSignalSpy chats(ada->connection.get(), &Vorn::Backend::Connection::chatChanged);
    sendBoth(*ada, &session, &join, &offer);
    QVERIFY(!QTest::currentTestFailed());
    // sendBoth() opens a chat itself and may have caused signals, so the count up to here is the
    // base and not zero.
    const int chatsBefore = chats.count();
    ada->connection->signOut();
    QTRY_VERIFY_WITH_TIMEOUT(!ada->signedOut.isEmpty(), XmppTest::Wait);
    // Released after the sign-out has been told, so the services become known to a connection that
    // has ended. This is the moment at which waiting requests could wrongly be carried out.
    held->release();
    QVERIFY(carol.sync());
    // Lets what is already queued in this process be delivered before the spies are read.
    QCoreApplication::processEvents();
    QVERIFY(!toldAbout(ada->answered, join) && !toldAbout(ada->refused, join));
    QVERIFY(!toldAbout(ada->answered, offer) && !toldAbout(ada->refused, offer));
    QCOMPARE(transfersAgain.count(), 0);
    QCOMPARE(chats.count(), chatsBefore);
    QVERIFY(!carolsRoom->participants().contains(adaInRoom));
}

// The same refusal and entry as in joinAsksForTheRoomsPassword(), one layer up: through a platform
// session and its XmppChatController, where the outcome comes as roomJoined or roomJoinFailed and
// there is no answer to read.
void TestXmppRooms::sessionJoinsWithThePassword()
{
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("attic@conference.localhost");
    QVERIFY2(
        carol.createRoom(room, QStringLiteral("carol"), XmppTest::passwordFields(QStringLiteral("upstairs")), &error),
        qPrintable(error));

    XmppTest::PlatformSession ada(&m_Service, m_Server, QStringLiteral("ada"), AdaPassword);
    QVERIFY(ada.open());
    Vorn::Sessions::SessionManager& session = *ada.session;

    using Vorn::Controllers::ChatError;
    using Vorn::Controllers::XmppChatController;
    XmppChatController* rooms = session.getXmppChatController();
    QVERIFY(rooms);
    QSignalSpy joined(rooms, &XmppChatController::roomJoined);
    QSignalSpy failed(rooms, &XmppChatController::roomJoinFailed);
    rooms->joinRoom(room, QStringLiteral("downstairs"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, XmppPeer::Timeout);
    QCOMPARE(failed.at(0).at(0).toString(), room);
    // The back end's refusal has to arrive as the controller's own error type.
    QCOMPARE(failed.at(0).at(1).value<ChatError::ChatRoomJoinError>(), ChatError::WrongPassword);

    // The second attempt goes through passwordEntered() and not joinRoom(), as when the user is
    // asked after a failure. The room's address ties it to the first.
    rooms->passwordEntered(room, QStringLiteral("upstairs"));
    QTRY_COMPARE_WITH_TIMEOUT(joined.size(), 1, XmppPeer::Timeout);
    QCOMPARE(joined.at(0).at(0).toString(), room);
    // Carol, who created the room, and ada.
    QTRY_COMPARE(rooms->occupants(room).size(), 2);
    // The room's group chat is the session's.
    QTRY_VERIFY(rooms->roomChat(room));
}

// Follows the occupants from the room into the participant model of the session. Carol owns the
// room, so she can cause the different departures; three peers are needed to tell one row from
// another.
void TestXmppRooms::sessionListsEveryOccupantAndWhyTheyGo()
{
    using Vorn::Data::CommsSessionParticipant;
    using Vorn::Models::CommsSessionParticipants;
    XmppPeer carol;
    XmppPeer dave;
    XmppPeer erin;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(dave.signIn(m_Server, QStringLiteral("dave"), DavePassword, &error), qPrintable(error));
    QVERIFY2(erin.signIn(m_Server, QStringLiteral("erin"), ErinPassword, &error), qPrintable(error));
    const QString room = QStringLiteral("hall@conference.localhost");
    QVERIFY2(
        carol.createRoom(room, QStringLiteral("carol"), {{QStringLiteral("muc#roomconfig_publicroom"), true}}, &error),
        qPrintable(error));
    QXmppMucRoom* carolsRoom = carol.rooms().addRoom(room);
    QXmppMucRoom* davesRoom = dave.joinRoom(room, QStringLiteral("dave"), QString(), &error);
    QVERIFY2(davesRoom, qPrintable(error));
    QVERIFY2(erin.joinRoom(room, QStringLiteral("erin"), QString(), &error), qPrintable(error));

    XmppTest::PlatformSession ada(&m_Service, m_Server, QStringLiteral("ada"), AdaPassword);
    QVERIFY(ada.open());
    Vorn::Controllers::XmppChatController* rooms = ada.session->getXmppChatController();
    QVERIFY(rooms);
    // Reads the controller's list anew at each call, so it can be polled both for the room to
    // appear and, at the end, for it to disappear.
    const auto listed = [rooms, &room] {
        for (const RoomRecord& listedRoom : rooms->publicRooms()) {
            if (listedRoom.jid == room)
                return true;
        }
        return false;
    };
    // The public rooms come once the server has told its services, after the sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(listed(), XmppPeer::Timeout);
    rooms->joinRoom(room);
    QTRY_VERIFY_WITH_TIMEOUT(rooms->roomChat(room), XmppPeer::Timeout);
    Vorn::Controllers::CommunicationSession* session = nullptr;
    // The session that belongs to the room is found by its chat. The cast turns the room's chat
    // into a pointer to the interface, so that both sides of the comparison are of the same kind.
    for (Vorn::Controllers::CommunicationSession* candidate : ada.session->getCommsSessionController()->commsList()) {
        if (candidate->getChatInterface() == static_cast<Vorn::Controllers::ChatInterface*>(rooms->roomChat(room)))
            session = candidate;
    }
    QVERIFY(session);
    CommsSessionParticipants* participants = session->getParticipants();
    QVERIFY(participants);
    // Everyone in the room is a row of their own, under the nickname the room knows them by.
    const auto names = [participants] {
        QStringList found;
        for (const CommsSessionParticipant* participant : participants->getParticipantsExcludeSelf())
            found << participant->getName();
        // Sorted, because the order in which the occupants are reported is not part of what is
        // tested.
        found.sort();
        return found;
    };
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QTRY_COMPARE(names(), (QStringList {"carol", "dave", "erin"}));
    QVERIFY(participants->getOwnParticipant());
    // The three others and ada's own row, which names() leaves out.
    QCOMPARE(participants->rowCount(), 4);

    // Who goes, and why, is announced for each.
    QSignalSpy removed(participants, &CommsSessionParticipants::participantRemoved);
    // The order counts. Dave is kicked first because he can return, erin is banned and cannot, and
    // so it is dave who joins again for the plain departure. The lambdas refer to the local rooms
    // and peers and are run in the loop below, while those exist.
    const struct
    {
        QString name;
        std::function<bool()> send;
        CommsSessionParticipant::ParticipantLeaveReason reason;
    } departures[] = {
        {QStringLiteral("dave"), [&] { return carolsRoom->kick(room + QStringLiteral("/dave"), QString()); },
            CommsSessionParticipant::LeaveKicked},
        {QStringLiteral("erin"), [&] { return carolsRoom->ban(erin.bareJid(), QString()); },
            CommsSessionParticipant::LeaveBanned},
        {QStringLiteral("dave"),
            [&] { return dave.joinRoom(room, QStringLiteral("dave"), QString(), &error) && davesRoom->leave(); },
            CommsSessionParticipant::LeaveNormal},
    };
    for (const auto& departure : departures) {
        // Emptied for each row: dave goes twice, and his kick must not pass for his later leaving.
        removed.clear();
        QVERIFY(departure.send());
        QTRY_VERIFY(!removed.isEmpty());
        QCOMPARE(removed.last().at(0).toString(), departure.name);
        // The third argument of the signal is the reason; the name is the first.
        QCOMPARE(removed.last().at(2).value<CommsSessionParticipant::ParticipantLeaveReason>(), departure.reason);
    }
    QTRY_COMPARE(names(), QStringList {"carol"});

    // The owner ends the room: it leaves the user's lists.
    XmppTest::DestroyRoomIq destroy(room);
    // Sent on carol's own stream, as she is the owner. Ada's side learns of it from the server and
    // not from a request of its own.
    QVERIFY(carol.client().sendPacket(destroy));
    QTRY_VERIFY(!listed());
    // Two outcomes are accepted: the chat is gone, or it remains with nobody in it. The first is
    // tested first, so occupants() is asked just while there is a chat.
    QTRY_VERIFY(!rooms->roomChat(room) || rooms->occupants(room).isEmpty());
}

void TestXmppRooms::historyComesFromTheRoomsArchive_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("archived");
    QTest::newRow("a room that keeps an archive")
        << QStringLiteral("minutes@") + QLatin1String(PrivateXmppServer::RoomService) << true;
    // The same local name on another service. The rows differ in the service and in whether its
    // archive is expected to have anything.
    QTest::newRow("one that keeps none") << QStringLiteral("minutes@")
            + QLatin1String(PrivateXmppServer::ForeignRoomService)
                                         << false;
}

// Ada gets the same lines by two roads, the replay on joining and the archive on request, and the
// two must agree.
void TestXmppRooms::historyComesFromTheRoomsArchive()
{
    QFETCH(QString, room);
    QFETCH(bool, archived);
    XmppPeer carol;
    QString error;
    QVERIFY2(carol.signIn(m_Server, QStringLiteral("carol"), CarolPassword, &error), qPrintable(error));
    QVERIFY2(carol.createRoom(
                 room, QStringLiteral("carol"), {{QStringLiteral("muc#roomconfig_persistentroom"), true}}, &error),
        qPrintable(error));
    QXmppMucRoom* carolsRoom = carol.rooms().addRoom(room);
    const QStringList said {QStringLiteral("Item one"), QStringLiteral("Item two")};
    for (const QString& text : said)
        QVERIFY(carolsRoom->sendMessage(text));
    // Both lines have to be with the server before ada joins, so that what she hears is replayed
    // and not live.
    QVERIFY(carol.sync());

    auto ada = signIn();
    QVERIFY(ada);
    QSignalSpy lines(ada->connection.get(), &Vorn::Backend::Connection::chatMessageReceived);
    QVERIFY(ask(*ada, Request::JoinRoom, jid(room)).answered);
    // What the room replays on joining comes first.
    QTRY_COMPARE(lines.size(), said.size());

    const Answer history = ask(*ada, Request::FetchChatHistory, {{QStringLiteral("address"), room}});
    QVERIFY2(history.answered, qPrintable(history.error.text));
    const Vorn::Backend::ChatHistoryPage page = history.result.value<Vorn::Backend::ChatHistoryPage>();
    // A room without an archive still answers the request, with an empty page and no error. There
    // is nothing further to compare in this row.
    if (!archived) {
        QVERIFY(page.messages.isEmpty());
        return;
    }
    QCOMPARE(page.messages.size(), said.size());
    // Both lines fit on this page, so there is no mark to fetch earlier ones from.
    QVERIFY(page.before.isEmpty());
    // The page runs from the oldest line to the newest, like the replay, so one index serves the
    // texts sent, the page and the spy. Index 0 is "Item one" in all three.
    for (int i = 0; i < said.size(); ++i) {
        const ChatMessageRecord& line = page.messages.at(i);
        QCOMPARE(line.text, said.at(i));
        // A line in a room comes from the occupant's address in it; the name shown is the nickname
        // at its end.
        QCOMPARE(line.from, room + QStringLiteral("/carol"));
        QCOMPARE(line.fromName, QStringLiteral("carol"));
        QVERIFY(line.incoming);
        // The same line read twice is kept once: replayed and archived, one id.
        QCOMPARE(line.id, lines.at(i).at(1).value<ChatMessageRecord>().id);
    }
}

// Makes a main() with a QCoreApplication: the tests need an event loop but no display. The moc
// output is included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestXmppRooms)
#include "tst_xmpp_rooms.moc"
