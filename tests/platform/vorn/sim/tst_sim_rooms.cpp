// The chat-rooms domain as a signed-in session lives it: the rooms list arrives with the sign-in,
// room requests reach the service and come back, a destroyed or created room leaves or joins the
// list when the service says so, the list is asked for again, My Room and its guest link come with
// the account with the guests who knock once the user is in it, and a session without XMPP has no
// rooms.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/occupant_record.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/models/chat_rooms_model.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/rooms_domain.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::XmppChatController;
using Vorn::Models::ChatRoomsModel;

namespace {

// Has to match the account that SimFixtures::oneAccount() builds, since signIn() uses this name
// with the password "p".
const QString User = QStringLiteral("x@example.net");
const QString Team = QStringLiteral("team@rooms.example.net");
const QString Lobby = QStringLiteral("lobby@rooms.example.net");

// Rooms present only in AllRooms, not in Rooms. Tests that sign in with the default members should
// not expect them.
const QString Mine = QStringLiteral("x@myroom.example.net");
const QString Plaza = QStringLiteral("plaza@rooms.example.net");
const QString Forum = QStringLiteral("forum@rooms.example.net");

// Members of an account object without the surrounding braces; oneAccount() puts them into the
// account, and further members are appended with a leading comma. The lobby has neither a name nor
// an owner flag, which supplies the cases "shows its address" and "another's room". It must stay
// above AllRooms, which is built from it during static initialisation.
const QByteArray Rooms = SimFixtures::json("'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team Room',"
                                           " 'description': 'Weekly', 'owner': true},"
                                           " {'jid': 'lobby@rooms.example.net'}]");
// Every kind of room; the team room is also listed as public, and stays the user's.
const QByteArray AllRooms = Rooms
    + SimFixtures::json(", 'publicRooms': [{'jid': 'plaza@rooms.example.net', 'name': 'Plaza'},"
                        " {'jid': 'TEAM@rooms.example.net'}, {'jid': 'forum@rooms.example.net', 'name': 'Forum'}],"
                        " 'myRoom': {'jid': 'x@myroom.example.net', 'name': 'X Room', 'dialIn': '+1 555 0100',"
                        " 'conferenceId': '4711', 'securityPin': '1234', 'guests': true}");

// Reads just the jid of each row in order, which suits the plain rooms model. For the pane's list,
// which also has headers, use rows().
QStringList jids(const QAbstractItemModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, 0).data(XmppChatController::JidRole).toString();
    return result;
}

// The list as the pane shows it: "#<room type>" for a header, else the jid.
QStringList rows(const QAbstractItemModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The type is asked first because a header has no jid to show. With one header and two
        // rooms the result is, for example, "#1", the team room and the lobby.
        if (index.data(ChatRoomsModel::TypeRole).toInt() == ChatRoomsModel::TypeGroup)
            result << QStringLiteral("#%1").arg(index.data(ChatRoomsModel::RoomTypeRole).toInt());
        else
            result << index.data(XmppChatController::JidRole).toString();
    }
    return result;
}

} // namespace

// There is no init(): the tests differ in the rooms they need, so each loads its own account,
// mostly through signIn(), and cleanup() discards it after each function and data row.
class TestSimRooms : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void roomsArriveWithTheSignIn();
    void requestsAnswer_data();
    void requestsAnswer();
    void destroyedRoomLeavesEveryList();
    void failedDestructionKeepsTheRoom();
    void noRoomsWithoutXmpp();
    void listShowsEveryKindUnderItsHeader_data();
    void listShowsEveryKindUnderItsHeader();
    void listIsAskedForAgain();
    void refusedListKeepsTheRooms();
    void joiningFromTheListAsksTheService_data();
    void joiningFromTheListAsksTheService();
    void createdRoomJoinsEveryList();
    void myRoomComesWithTheAccount();
    void guestLinkComesFromTheService();
    void noGuestLinkWithoutGuests();
    void fixtureGuestKnocksOnceTheUserIsInTheRoom();
    void demoHasEveryKindOfRoom();

private:
    // The members become part of the account before the sign-in. A null result means that there is
    // no session or that the session has no chat controller, so tests verify it or rely on it
    // being null.
    XmppChatController* signIn(const QByteArray& members = Rooms);

    SimSession m_Sim;
};

void TestSimRooms::cleanup()
{
    m_Sim.reset();
}

XmppChatController* TestSimRooms::signIn(const QByteArray& members)
{
    // The account has to be in the service before anyone can sign in to it, so loading comes
    // first.
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
    return m_Sim.session ? m_Sim.session->getXmppChatController() : nullptr;
}

void TestSimRooms::roomsArriveWithTheSignIn()
{
    XmppChatController* chat = signIn();
    QVERIFY(chat);
    // Lives until the end of the function and checks the filter's row signals and indexes at each
    // change below, so a bad insert or removal fails even when the final rows look right.
    QAbstractItemModelTester tester(chat->chatRoomsFilter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The rooms come in fixture order and without headers; the filter is what adds those.
    QCOMPARE(jids(chat->roomsModel()), (QStringList {Team, Lobby}));
    // A room without a name shows its address.
    QCOMPARE(chat->roomsModel()->item(1)->data(XmppChatController::RoomNameRole).toString(), Lobby);
    // The pane's list: the rooms under their header.
    QCOMPARE(rows(chat->chatRoomsFilter()), (QStringList {"#1", Team, Lobby}));
    // The search drops the lobby but keeps the header, as a match remains under it.
    chat->chatRoomsFilter()->setFilterFixedString(QStringLiteral("team"));
    QCOMPARE(rows(chat->chatRoomsFilter()), (QStringList {"#1", Team}));
    // The rows are compared straight afterwards, before a new list could have come through the
    // event loop, so it is the cleared search that brings the lobby back.
    chat->chatRoomsFilter()->clearAndFetchRooms();
    QCOMPARE(rows(chat->chatRoomsFilter()), (QStringList {"#1", Team, Lobby}));
}

void TestSimRooms::requestsAnswer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<int>("error");

    QTest::newRow("join") << int(Request::JoinRoom) << Lobby << int(RequestError::NoError);
    // An address the service does not know gives NotFound, while the rows on the lobby below give
    // Refused: it exists, but the user does not own it.
    QTest::newRow("join an unknown room") << int(Request::JoinRoom) << "gone@rooms" << int(RequestError::NotFound);
    QTest::newRow("configure my room") << int(Request::RequestRoomConfiguration) << Team << int(RequestError::NoError);
    QTest::newRow("configure another's room")
        << int(Request::RequestRoomConfiguration) << Lobby << int(RequestError::Refused);
    // Destroying an owned room has tests of its own, as its effect shows in the room lists.
    QTest::newRow("destroy another's room") << int(Request::DestroyRoom) << Lobby << int(RequestError::Refused);
}

void TestSimRooms::requestsAnswer()
{
    QFETCH(int, kind);
    QFETCH(QString, jid);
    QFETCH(int, error);
    XmppChatController* chat = signIn();
    // The spies are set up before the request goes out, so no signal can slip by between the two.
    QSignalSpy failed(chat, &XmppChatController::roomRequestFailed);
    QSignalSpy form(chat, &XmppChatController::roomConfigurationReceived);
    QSignalSpy joined(
        m_Sim.session->getCommsSessionController(), &Vorn::Controllers::CommsSessionController::groupChatJoined);

    if (kind == Request::JoinRoom)
        m_Sim.session->getCommsSessionController()->createGroupChat(jid);
    else if (kind == Request::RequestRoomConfiguration)
        chat->requestRoomConfiguration(jid);
    else
        chat->destroyRoom(jid);

    // Read right after the call: the request is logged as it is sent, ahead of any answer. The
    // size check also catches a request sent twice.
    QCOMPARE(m_Sim.service->requests(Request::Kind(kind)).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::Kind(kind)).first().payload.value("jid").toString(), jid);
    if (error != RequestError::NoError) {
        if (kind == Request::JoinRoom) {
            // For a refused join the test looks for the absence of groupChatJoined, and a short
            // fixed wait stands in for a signal that must not come.
            QVERIFY(!joined.wait(100));
        } else {
            QVERIFY(failed.wait());
            // The third argument of the signal carries the error; the enum is restored from the
            // int in the row.
            QCOMPARE(failed.at(0).at(2).value<RequestError>().code, RequestError::Code(error));
        }
        // A refusal must leave both rooms in place, which matters most for the row that tries to
        // destroy one.
        QCOMPARE(chat->roomCount(), 2);
    } else if (kind == Request::JoinRoom) {
        QVERIFY(joined.wait());
        QCOMPARE(joined.at(0).at(0).toString(), jid);
    } else {
        QVERIFY(form.wait());
        // Only the jid, name and description come from the fixture; the other values are what the
        // service reports for a room that sets none of them. The maps are compared whole, so a new
        // setting has to be added here too.
        const QVariantMap expected {{"jid", Team}, {"name", "Team Room"}, {"description", "Weekly"}, {"public", true},
            {"persistent", true}, {"passwordProtected", false}, {"membersOnly", false}, {"history", 0}};
        QCOMPARE(form.at(0).at(1).toMap(), expected);
    }
}

void TestSimRooms::destroyedRoomLeavesEveryList()
{
    // This session sends the request; the one created below only listens.
    XmppChatController* chat = signIn();
    // A second session of the same user hears it too.
    Vorn::Sessions::SessionManager::Options options;
    // Built by hand on the same service and config, because SimSession keeps one session. As a
    // local it is destroyed before cleanup() resets the service it points to.
    Vorn::Sessions::SessionManager other(m_Sim.service.get(), SimFixtures::credentials(User, QStringLiteral("p")),
        m_Sim.config.get(), QString(), nullptr, options, nullptr);
    QSignalSpy opened(&other, &Vorn::Sessions::SessionManager::opened);
    other.start();
    // The second session must be open before the room is destroyed. If it signed in later, it
    // would simply receive the shorter list and prove nothing about the notification.
    QVERIFY(opened.wait());

    chat->destroyRoom(Team);
    QTRY_COMPARE(jids(chat->roomsModel()), QStringList {Lobby});
    // Each session is told on its own, so each list is waited for separately.
    QTRY_COMPARE(jids(other.getXmppChatController()->roomsModel()), QStringList {Lobby});
    // Asks the service itself, so the lists cannot agree merely by having hidden the room locally.
    QCOMPARE(m_Sim.service->rooms().rooms(User).size(), 1);
}

void TestSimRooms::failedDestructionKeepsTheRoom()
{
    XmppChatController* chat = signIn();
    QSignalSpy failed(chat, &XmppChatController::roomRequestFailed);
    // The user owns the team room, so without this the destruction would succeed.
    m_Sim.service->failNext(Request::DestroyRoom, RequestError(RequestError::Unavailable));
    chat->destroyRoom(Team);
    QVERIFY(failed.wait());
    QCOMPARE(failed.at(0).at(0).toString(), Team);
    // The room stays listed because the list follows the service's report and not the request.
    // Removing it as soon as destroyRoom() was called would fail here.
    QCOMPARE(jids(chat->roomsModel()), (QStringList {Team, Lobby}));
    QCOMPARE(m_Sim.service->rooms().rooms(User).size(), 2);
}

void TestSimRooms::noRoomsWithoutXmpp()
{
    // The rooms are in the account all the same; what is left out is the chat service, and without
    // it signIn() returns null.
    QVERIFY(!signIn(Rooms + SimFixtures::json(", 'services': ['sip', 'ivq']")));
}

void TestSimRooms::listShowsEveryKindUnderItsHeader_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    // Taken from the enum, so the expected headers follow its values; other tests write the same
    // headers out as "#0" and "#1".
    const QString my = QString::number(ChatRoomsModel::MyRoom);
    const QString all = QString::number(ChatRoomsModel::UserRoom);
    // The public list repeats the team room as "TEAM@...", yet Team is expected once and in the
    // user's spelling, so duplicates are found without regard to case. The user's own rooms come
    // ahead of the public ones under their shared header.
    QTest::newRow("every kind") << AllRooms << QString()
                                << QStringList {"#" + my, Mine, "#" + all, Team, Lobby, Plaza, Forum};
    // "FOR" finds "Forum", so case does not count, and the header of My Room goes because nothing
    // under it matches.
    QTest::newRow("a search keeps the header of a match")
        << AllRooms << QStringLiteral("FOR") << QStringList {"#" + all, Forum};
    // My Room's name is the service's: "X Room" matches "room", as "Team Room" and the lobby's
    // address (no name) do.
    QTest::newRow("a search over both groups")
        << AllRooms << QStringLiteral("room") << QStringList {"#" + my, Mine, "#" + all, Team, Lobby};
    QTest::newRow("nothing found, no header") << AllRooms << QStringLiteral("nowhere") << QStringList();
    QTest::newRow("only My Room") << SimFixtures::json("'myRoom': {'jid': 'x@myroom.example.net'}") << QString()
                                  << QStringList {"#" + my, Mine};
    // Public rooms have no header of their own; they use the one for the user's rooms even when
    // the user has none.
    QTest::newRow("only public rooms") << SimFixtures::json("'publicRooms': [{'jid': 'plaza@rooms.example.net'}]")
                                       << QString() << QStringList {"#" + all, Plaza};
    // An explicit empty list, written with its double quotes because it does not go through
    // SimFixtures::json().
    QTest::newRow("no rooms at all") << QByteArray("\"rooms\": []") << QString() << QStringList();
}

void TestSimRooms::listShowsEveryKindUnderItsHeader()
{
    QFETCH(QByteArray, members);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    XmppChatController* chat = signIn(members);
    QVERIFY(chat);
    QAbstractItemModelTester tester(chat->chatRoomsFilter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // An empty search shows everything. The search looks at a room's displayed name: "room" does
    // not find Plaza or Forum, although their addresses contain "rooms", but does find the lobby,
    // whose address stands in for a name.
    chat->chatRoomsFilter()->setFilterFixedString(search);
    QCOMPARE(rows(chat->chatRoomsFilter()), expected);
    // A header names no room; a room its own name, or its jid without one.
    for (int row = 0; row < chat->chatRoomsFilter()->rowCount(); ++row) {
        const QModelIndex index = chat->chatRoomsFilter()->index(row, 0);
        const bool header = index.data(ChatRoomsModel::TypeRole).toInt() == ChatRoomsModel::TypeGroup;
        // Works both ways: a header with a name fails, and so does a room without one.
        QCOMPARE(index.data(ChatRoomsModel::RoomNameRole).toString().isEmpty(), header);
    }
}

void TestSimRooms::listIsAskedForAgain()
{
    XmppChatController* chat = signIn(AllRooms);
    QAbstractItemModelTester tester(chat->chatRoomsFilter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    Vorn::Models::ChatRoomsFilter* filter = chat->chatRoomsFilter();
    // A public room the user hears of only by asking.
    m_Sim.service->rooms().addPublicRoom(User, {QStringLiteral("new@rooms.example.net"), "New", "", false});
    // Keeps the answer back so that the state in between can be examined; otherwise the fetch
    // could be over before the checks below.
    m_Sim.service->hold(Request::ListRooms);
    // Sets a search so that clearAndFetchRooms() has something to clear.
    filter->setFilterFixedString(QStringLiteral("plaza"));

    filter->clearAndFetchRooms();
    QVERIFY(filter->fetchingRooms());
    // Exactly one, which also shows that the list received at sign-in was not fetched with a
    // ListRooms request.
    QCOMPARE(m_Sim.service->requests(Request::ListRooms).size(), 1);
    QCOMPARE(filter->filterRegularExpression().pattern(), QString());
    // The public room is already in the service but must not show before the answer is released.
    QVERIFY(!rows(filter).contains("new@rooms.example.net"));

    // Attached after fetching began, so it counts the end alone: one change. The refused case
    // attaches its spy earlier and counts two.
    QSignalSpy fetching(filter, &Vorn::Models::ChatRoomsFilter::fetchingRoomsChanged);
    m_Sim.service->release(Request::ListRooms);
    QTRY_VERIFY(!filter->fetchingRooms());
    QCOMPARE(fetching.count(), 1);
    // The new room goes to the end of the public ones, the rooms already known keep their places,
    // and the search for "plaza" no longer hides anything.
    QCOMPARE(rows(filter), (QStringList {"#0", Mine, "#1", Team, Lobby, Plaza, Forum, "new@rooms.example.net"}));
}

void TestSimRooms::refusedListKeepsTheRooms()
{
    XmppChatController* chat = signIn(AllRooms);
    Vorn::Models::ChatRoomsFilter* filter = chat->chatRoomsFilter();
    // Taken before the fetch, so the comparison at the end covers headers and order as well as the
    // rooms.
    const QStringList before = rows(filter);
    m_Sim.service->failNext(Request::ListRooms, RequestError(RequestError::Unavailable));
    QSignalSpy fetching(filter, &Vorn::Models::ChatRoomsFilter::fetchingRoomsChanged);
    filter->clearAndFetchRooms();
    QVERIFY(filter->fetchingRooms());
    QTRY_VERIFY(!filter->fetchingRooms());
    // One change to true at the start and one to false after the refusal. A missing second change
    // would leave the pane waiting for good.
    QCOMPARE(fetching.count(), 2);
    QCOMPARE(rows(filter), before);
}

void TestSimRooms::joiningFromTheListAsksTheService_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<bool>("joined");
    QTest::newRow("one of the user's") << Lobby << true;
    QTest::newRow("a public room") << Plaza << true;
    QTest::newRow("My Room") << Mine << true;
    // The list does not filter out an unknown address by itself; the request is still sent, and it
    // is the service that turns it down.
    QTest::newRow("a room not listed") << QStringLiteral("gone@rooms.example.net") << false;
}

void TestSimRooms::joiningFromTheListAsksTheService()
{
    QFETCH(QString, jid);
    QFETCH(bool, joined);
    XmppChatController* chat = signIn(AllRooms);
    QSignalSpy groupChat(
        m_Sim.session->getCommsSessionController(), &Vorn::Controllers::CommsSessionController::groupChatJoined);

    // The pane's list passes the join on to the session, so the result is watched on the comms
    // session controller.
    chat->chatRoomsFilter()->joinRoom(jid);
    const QList<Request> asked = m_Sim.service->requests(Request::JoinRoom);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().payload.value("jid").toString(), jid);
    // wait() returns as soon as the signal comes, so the long limit costs nothing when a join is
    // expected. The short one is the full time spent when none is.
    QCOMPARE(groupChat.wait(joined ? 5000 : 300), joined);
    if (joined)
        QCOMPARE(groupChat.at(0).at(0).toString(), jid);
    // An empty address asks nothing.
    chat->chatRoomsFilter()->joinRoom(QStringLiteral(" "));
    // A lone space counts as empty, and the count stays at the 1 left by the join above.
    QCOMPARE(m_Sim.service->requests(Request::JoinRoom).size(), 1);
}

void TestSimRooms::createdRoomJoinsEveryList()
{
    XmppChatController* chat = signIn(AllRooms);
    Vorn::Sessions::SessionManager::Options options;
    Vorn::Sessions::SessionManager other(m_Sim.service.get(), SimFixtures::credentials(User, QStringLiteral("p")),
        m_Sim.config.get(), QString(), nullptr, options, nullptr);
    QSignalSpy opened(&other, &Vorn::Sessions::SessionManager::opened);
    other.start();
    // Open before the room is created, so the other session must learn of it from a notification
    // and not from its own sign-in.
    QVERIFY(opened.wait());
    QSignalSpy groupChat(
        m_Sim.session->getCommsSessionController(), &Vorn::Controllers::CommsSessionController::groupChatJoined);

    m_Sim.session->getCommsSessionController()->createChat();
    QCOMPARE(m_Sim.service->requests(Request::CreateRoom).size(), 1);
    // Ask, then apply: nothing changes before the service reports the room.
    QCOMPARE(chat->roomCount(), 2);
    // Creation has two steps: the service makes the room, and the session then joins it. This
    // signal marks the end of the second step and brings the new address.
    QVERIFY(groupChat.wait());
    const QString created = groupChat.at(0).at(0).toString();
    // createChat() is given no name, so the address is the service's choice.
    QCOMPARE(created, QStringLiteral("room-1@rooms.zarn.example"));
    // The last join has to be for the new room, which shows that the address in the signal came
    // from a join that was really asked for.
    QCOMPARE(m_Sim.service->requests(Request::JoinRoom).last().payload.value("jid").toString(), created);
    QTRY_COMPARE(jids(chat->roomsModel()), (QStringList {Team, Lobby, created}));
    QTRY_COMPARE(jids(other.getXmppChatController()->roomsModel()), (QStringList {Team, Lobby, created}));
    // The room is placed after the user's own rooms and before the public ones, not at the end of
    // the list.
    QCOMPARE(rows(chat->chatRoomsFilter()), (QStringList {"#0", Mine, "#1", Team, Lobby, created, Plaza, Forum}));
    // Row 2 is the new room, after Team and Lobby. Its creator owns it, which is what configuring
    // or destroying it requires.
    QCOMPARE(chat->roomsModel()->item(2)->data(XmppChatController::OwnerRole).toBool(), true);
}

void TestSimRooms::myRoomComesWithTheAccount()
{
    QVERIFY(signIn(AllRooms));
    Vorn::MyRoom::Controller* controller = m_Sim.session->myroomController();
    QVERIFY(controller);
    QVERIFY(m_Sim.session->guestHandler());
    QCOMPARE(controller->roomJid(), Mine);
    // The address is written in another case on purpose: the match must not depend on case.
    QVERIFY(controller->isMyRoomChat(QStringLiteral("X@MyRoom.example.net")));
    QVERIFY(!controller->isMyRoomChat(Team));
    // Ready once the session's followers could hear it.
    QSignalSpy ready(controller, &Vorn::MyRoom::Controller::myRoomReady);
    // The controller may have become ready during the sign-in, before the spy existed. Waiting
    // without this check would then time out.
    if (!controller->isReady())
        QVERIFY(ready.wait());
    QVERIFY(controller->isReady());
    // Once only.
    controller->setReady();
    // The count is 0 if it was ready before the spy was attached and 1 otherwise; a second signal
    // from the extra setReady() would make it 2.
    QVERIFY(ready.count() <= 1);

    // The own contact carries the room; what the fixture leaves out stays empty.
    const Vorn::Contacts::IContact* own = m_Sim.session->contactsManager()->getContact(0);
    using Key = Vorn::Contacts::Properties;
    // The name, dial-in number, conference id and security pin are stored as properties of contact
    // 0, the user's own, and read from there.
    QCOMPARE(own->getPropertyValue(Key::MyRoomName).toString(), QStringLiteral("X Room"));
    QCOMPARE(own->getPropertyValue(Key::MyRoomChatAddress).toString(), Mine);
    QCOMPARE(own->getPropertyValue(Key::MyRoomDialInNumber).toString(), QStringLiteral("+1 555 0100"));
    QCOMPARE(own->getPropertyValue(Key::MyRoomConferenceId).toString(), QStringLiteral("4711"));
    QCOMPARE(own->getPropertyValue(Key::MyRoomSecurityPin).toString(), QStringLiteral("1234"));
    // The fixture gives no moderator pin, so the value has to be invalid, which a caller can tell
    // from an empty pin.
    QVERIFY(!own->getPropertyValue(Key::MyRoomModeratorPin).isValid());

    controller->startMyRoom();
    // Starting My Room is an ordinary join of its address, logged before the call returns.
    QCOMPARE(m_Sim.service->requests(Request::JoinRoom).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::JoinRoom).first().payload.value("jid").toString(), Mine);
}

void TestSimRooms::guestLinkComesFromTheService()
{
    QVERIFY(signIn(AllRooms));
    Vorn::MyRoom::Controller* controller = m_Sim.session->myroomController();
    Vorn::MyRoom::GuestHandler* guests = m_Sim.session->guestHandler();
    QSignalSpy requesting(guests, &Vorn::MyRoom::GuestHandler::requestingInvitationData);
    QSignalSpy generated(guests, &Vorn::MyRoom::GuestHandler::invitationGenerated);
    QSignalSpy resetting(guests, &Vorn::MyRoom::GuestHandler::resettingInvitation);
    // The invitation calls come after the controller is ready, which may already be so or may take
    // a turn of the event loop.
    QTRY_VERIFY(controller->isReady());

    controller->copyInvitation();
    // Announced during the call, before the service answers, so there is something to show while
    // the link is awaited.
    QCOMPARE(requesting.count(), 1);
    QCOMPARE(requesting.at(0).at(0).toString(), Mine);
    QVERIFY(generated.wait());
    // The signal carries the room and its link. The number at the end tells one link from the
    // next: 1 here, 2 after the reset below.
    QCOMPARE(generated.at(0), (QVariantList {Mine, "https://guest.zarn.example/x@myroom.example.net/1"}));

    // A new link: the old one admits nobody, and the next copy gives the new one.
    controller->resetInvitation();
    QCOMPARE(resetting.count(), 1);
    // Makes sure that the reset has reached the service before the next copy asks for the link;
    // the other way round the copy could still return link 1.
    QTRY_COMPARE(m_Sim.service->requests(Request::ResetGuestInvitation).size(), 1);
    controller->copyInvitation();
    // Counts from the start of the test: one link from the first copy and one from this.
    QTRY_COMPARE(generated.count(), 2);
    QCOMPARE(generated.at(1).at(1).toString(), QStringLiteral("https://guest.zarn.example/x@myroom.example.net/2"));

    // A refusal announces nothing.
    m_Sim.service->failNext(Request::GuestInvitation, RequestError(RequestError::Unavailable));
    QSignalSpy failed(controller, &Vorn::MyRoom::Controller::requestFailed);
    controller->copyInvitation();
    QVERIFY(failed.wait());
    // Still the two earlier links; the failure is reported through requestFailed instead.
    QCOMPARE(generated.count(), 2);
}

void TestSimRooms::noGuestLinkWithoutGuests()
{
    // The room is there but 'guests' is left out, so the controller exists while the guest handler
    // does not.
    QVERIFY(signIn(SimFixtures::json("'myRoom': {'jid': 'x@myroom.example.net'}")));
    Vorn::MyRoom::Controller* controller = m_Sim.session->myroomController();
    QVERIFY(controller);
    QVERIFY(!m_Sim.session->guestHandler());
    // Both calls must cope with the absent handler and do nothing. Requests are logged as they are
    // sent, so the empty logs below can be checked at once.
    controller->copyInvitation();
    controller->resetInvitation();
    QVERIFY(m_Sim.service->requests(Request::GuestInvitation).isEmpty());
    QVERIFY(m_Sim.service->requests(Request::ResetGuestInvitation).isEmpty());
    // And without a room, no controller at all.
    m_Sim.reset();
    // Signs in again with the default rooms, which have no 'myRoom' entry.
    QVERIFY(signIn());
    QVERIFY(!m_Sim.session->myroomController());
    QVERIFY(!m_Sim.session->guestHandler());
}

// A guest of the fixture knocks at the user's My Room a while after the user first enters it: not
// at the sign-in, and once.
void TestSimRooms::fixtureGuestKnocksOnceTheUserIsInTheRoom()
{
    const QString sam = QStringLiteral("sam@guest.example.net");
    // The 200 in 'afterMs' leaves a gap between entering the room and the knock, wide enough to
    // check that nobody is there yet right after the join.
    QVERIFY(signIn(SimFixtures::json("'myRoom': {'jid': 'x@myroom.example.net', 'guests': true, 'guestKnocks': "
                                     "[{'address': 'sam@guest.example.net', 'name': 'Sam Reed', 'afterMs': 200}]}")));
    // Asks the service for the occupants afresh on each call. A guest counts when the address, the
    // pending state and the name all fit, and a count rather than a yes or no lets a double knock
    // show up as 2.
    const auto knocks = [this, &sam] {
        int count = 0;
        for (const Vorn::Backend::OccupantRecord& occupant : m_Sim.service->rooms().occupants(Mine))
            if (occupant.address == sam && occupant.affiliation == Vorn::Backend::OccupantRecord::GuestPending
                && occupant.name == QLatin1String("Sam Reed"))
                ++count;
        return count;
    };
    // The sign-in has finished and the user has not entered, so nothing may have started the
    // knock.
    QCOMPARE(knocks(), 0);
    Vorn::Controllers::CommsSessionController* controller = m_Sim.session->getCommsSessionController();
    QSignalSpy joined(controller, &Vorn::Controllers::CommsSessionController::groupChatJoined);
    controller->createGroupChat(Mine);
    QVERIFY(joined.wait());
    // Entering starts the delay but does not bring the guest at once.
    QCOMPARE(knocks(), 0);
    QTRY_COMPARE(knocks(), 1);
    // Turned away, the guest is gone for good: entering again brings nobody.
    QVERIFY(m_Sim.service->rooms().occupantLeaves(Mine, sam));
    // The guest has to be gone before the second entry, or the final check could find the old
    // knock.
    QTRY_COMPARE(knocks(), 0);
    // Empties the log so that the count of 1 below stands for the second entry and not the first.
    m_Sim.service->clearRequests();
    // Sent straight on the channel, without callbacks: what matters is that the service sees the
    // user enter again, not what the controller makes of it.
    controller->getRequestChannel()->send(
        Request::JoinRoom, {{QStringLiteral("jid"), Mine}}, controller, nullptr, nullptr);
    QTRY_COMPARE(m_Sim.service->requests(Request::JoinRoom).size(), 1);
    // Waits five times the 200 of the fixture, so a second knock would have had time to come.
    QVERIFY(!QTest::qWaitFor([&] { return knocks() > 0; }, 1000));
}

void TestSimRooms::demoHasEveryKindOfRoom()
{
    // A service of its own rather than m_Sim, because this test reads the demo data file instead
    // of a small fixture.
    Vorn::Sim::Service service;
    QString error;
    // The path starts from ZARN_SOURCE_DIR, so the variable has to be set for the run. The
    // loader's own message is printed when the file cannot be used.
    QVERIFY2(
        service.loadFile(qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/data/demo_service.json"), &error),
        qPrintable(error));
    service.setLatency(0);
    const auto demo = service.account(QStringLiteral("demo@zarn.example"));
    QVERIFY(demo);
    QObject owner;
    Vorn::Sim::Connection* connection = service.connectTo(demo->loginUrl, &owner);
    // Signing in has to wait for the connection, so it is started from the connected signal with
    // the user, password and config of the demo account.
    connect(connection, &Vorn::Sim::Connection::connected, this,
        [&] { connection->signIn(demo->user, demo->password, demo->config, false); });
    QSignalSpy signedIn(connection, &Vorn::Sim::Connection::signedIn);
    // This one wait runs the event loop through the whole chain: connected, the sign-in it starts,
    // and the result.
    QVERIFY(signedIn.wait());
    const auto result = signedIn.at(0).at(0).value<Vorn::Backend::SignInResult>();
    // From here on the checks set lower limits, not exact contents, so the demo data can grow
    // without touching the test.
    QVERIFY(result.rooms.size() >= 2);
    // At least one room must be the user's own, so that configuring and destroying can be tried in
    // the demo.
    QVERIFY(std::any_of(result.rooms.cbegin(), result.rooms.cend(), [](const auto& room) { return room.owner; }));
    QVERIFY(result.publicRooms.size() >= 2);
    QVERIFY(!result.myRoom.jid.isEmpty());
    QVERIFY(result.myRoomGuests);
    // The dial-in number is delivered as a property of the user's own contact, not as part of
    // myRoom.
    QVERIFY(!result.own.properties.value(Vorn::Contacts::Properties::MyRoomDialInNumber).toString().isEmpty());
    // A busy room whose members talk, and a room that asks for a password.
    QVERIFY(service.rooms().roomTalk(QStringLiteral("lobby@rooms.zarn.example")).size() >= 3);
    // Talk and occupants are held separately in the service, so a room with messages but nobody in
    // it would pass the check above and fail here.
    QVERIFY(service.rooms().occupants(QStringLiteral("lobby@rooms.zarn.example")).size() >= 3);
    QVERIFY(service.rooms()
                .roomSettings(QStringLiteral("project-x@rooms.zarn.example"))
                .value("passwordProtected")
                .toBool());
}

QTEST_GUILESS_MAIN(TestSimRooms)
#include "tst_sim_rooms.moc"
