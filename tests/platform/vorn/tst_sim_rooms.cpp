// The chat-rooms domain as a signed-in session lives it: the rooms list arrives with the sign-in,
// room requests reach the service and come back, a destroyed room leaves the list when the service
// says so, and a session without XMPP has no rooms.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using Vorn::Controllers::XmppChatController;
using Vorn::Sim::Request;
using Vorn::Sim::RequestError;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString Team = QStringLiteral("team@rooms.example.net");
const QString Lobby = QStringLiteral("lobby@rooms.example.net");

// The user owns Team, which has all its details. Lobby has nothing but an address, so it serves
// both for the missing name and for requests that only an owner may make.
const QByteArray Rooms = SimFixtures::json("'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team Room',"
                                           " 'description': 'Weekly', 'owner': true},"
                                           " {'jid': 'lobby@rooms.example.net'}]");

// Reads the addresses in row order, so a comparison also checks the order. It takes the plain
// rooms model as well as the filter on top of it, as both answer JidRole.
QStringList jids(const QAbstractItemModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, 0).data(XmppChatController::JidRole).toString();
    return result;
}

} // namespace

class TestSimRooms : public QObject
{
    Q_OBJECT

private slots:
    // There is no init() beside it: the tests need different accounts, so each loads its own
    // through signIn() or directly.
    void cleanup();
    void refusesBrokenRooms_data();
    void refusesBrokenRooms();
    void roomsArriveWithTheSignIn();
    void requestsAnswer_data();
    void requestsAnswer();
    void destroyedRoomLeavesEveryList();
    void failedDestructionKeepsTheRoom();
    void noRoomsWithoutXmpp();

private:
    XmppChatController* signIn(const QByteArray& members = Rooms);

    SimSession m_Sim;
};

void TestSimRooms::cleanup()
{
    m_Sim.reset();
}

// Loads an account with the given members before signing in, as the session takes its rooms from
// it. Returns null when there is no session or when the session has no chat controller;
// noRoomsWithoutXmpp relies on the latter.
XmppChatController* TestSimRooms::signIn(const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
    return m_Sim.session ? m_Sim.session->getXmppChatController() : nullptr;
}

void TestSimRooms::refusesBrokenRooms_data()
{
    QTest::addColumn<QByteArray>("rooms");
    QTest::newRow("no jid") << SimFixtures::json("[{'name': 'Nameless'}]");
    // The two addresses differ only in case, a@rooms and A@rooms, and still count as the same
    // room.
    QTest::newRow("the same jid twice") << SimFixtures::json("[{'jid': 'a@rooms'}, {'jid': 'A@rooms'}]");
}

void TestSimRooms::refusesBrokenRooms()
{
    QFETCH(QByteArray, rooms);
    Vorn::Sim::Service service;
    QString error;
    // The column holds just the list, so its key is put in front here, already in double quotes.
    QVERIFY(!service.loadJson(SimFixtures::oneAccount("\"rooms\": " + rooms), &error));
    // The message has to mention the room, so that a load refused for some other reason does not
    // pass; on failure the actual message is printed.
    QVERIFY2(error.contains(QLatin1String("room")), qPrintable(error));
}

void TestSimRooms::roomsArriveWithTheSignIn()
{
    XmppChatController* chat = signIn();
    QVERIFY(chat);
    // Watches the filter through the narrowing and the reset below, and turns any inconsistent row
    // change into a test failure.
    QAbstractItemModelTester tester(chat->chatRoomsFilter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(jids(chat->roomsModel()), (QStringList {Team, Lobby}));
    // A room without a name shows its address.
    QCOMPARE(chat->roomsModel()->item(1)->data(XmppChatController::RoomNameRole).toString(), Lobby);
    chat->chatRoomsFilter()->setFilterFixedString(QStringLiteral("team"));
    // The filter hides Lobby from its own rows only; the model beneath keeps both rooms.
    QCOMPARE(jids(chat->chatRoomsFilter()), QStringList {Team});
    // Also drops the filter text, which is why both rooms are back without setting an empty
    // pattern first.
    chat->chatRoomsFilter()->clearAndFetchRooms();
    QCOMPARE(chat->chatRoomsFilter()->rowCount(), 2);
}

void TestSimRooms::requestsAnswer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<int>("error");

    // Joining needs no ownership, so Lobby will do. Configuring and destroying do, so the same
    // requests for Lobby are refused, while Team's configuration is handed out.
    QTest::newRow("join") << int(Request::JoinRoom) << Lobby << int(RequestError::NoError);
    QTest::newRow("join an unknown room") << int(Request::JoinRoom) << "gone@rooms" << int(RequestError::NotFound);
    QTest::newRow("configure my room") << int(Request::RequestRoomConfiguration) << Team << int(RequestError::NoError);
    QTest::newRow("configure another's room")
        << int(Request::RequestRoomConfiguration) << Lobby << int(RequestError::Refused);
    QTest::newRow("destroy another's room") << int(Request::DestroyRoom) << Lobby << int(RequestError::Refused);
}

void TestSimRooms::requestsAnswer()
{
    QFETCH(int, kind);
    QFETCH(QString, jid);
    QFETCH(int, error);
    XmppChatController* chat = signIn();
    // The spies are set up before the request is made, so that no answer can slip by unseen.
    QSignalSpy failed(chat, &XmppChatController::roomRequestFailed);
    QSignalSpy form(chat, &XmppChatController::roomConfigurationReceived);
    QSignalSpy joined(
        m_Sim.session->getCommsSessionController(), &Vorn::Controllers::CommsSessionController::groupChatJoined);

    // Joining goes through the comms session controller, the other two requests through the chat
    // controller; all of them end up in the service's list of requests.
    if (kind == Request::JoinRoom)
        m_Sim.session->getCommsSessionController()->createGroupChat(jid);
    else if (kind == Request::RequestRoomConfiguration)
        chat->requestRoomConfiguration(jid);
    else
        chat->destroyRoom(jid);

    // The service has noted the request before the event loop runs again, and notes it whether or
    // not it will be granted.
    QCOMPARE(m_Sim.service->requests(Request::Kind(kind)).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::Kind(kind)).first().payload.value("jid").toString(), jid);
    if (error != RequestError::NoError) {
        if (kind == Request::JoinRoom) {
            // A join that fails is recognised by silence: no joined signal within 100 ms. This row
            // therefore always takes that long.
            QVERIFY(!joined.wait(100));
        } else {
            QVERIFY(failed.wait());
            // The signal carries the room's address first and the error third.
            QCOMPARE(failed.at(0).at(2).value<RequestError>().code, RequestError::Code(error));
        }
        // No refused request may change the list, so both rooms are still there.
        QCOMPARE(chat->roomCount(), 2);
    } else if (kind == Request::JoinRoom) {
        QVERIFY(joined.wait());
        QCOMPARE(joined.at(0).at(0).toString(), jid);
    } else {
        QVERIFY(form.wait());
        // The whole map is compared, so an extra field in the form fails the test just as a
        // missing one does.
        const QVariantMap expected {{"jid", Team}, {"name", "Team Room"}, {"description", "Weekly"}};
        QCOMPARE(form.at(0).at(1).toMap(), expected);
    }
}

void TestSimRooms::destroyedRoomLeavesEveryList()
{
    XmppChatController* chat = signIn();
    // A second session of the same user hears it too.
    Vorn::Sessions::SessionManager::Options options;
    // Built by hand because SimSession holds a single session. It shares the service and
    // configuration of m_Sim and, being local, is gone before cleanup() resets them.
    Vorn::Sessions::SessionManager other(m_Sim.service.get(), SimFixtures::credentials(User, QStringLiteral("p")),
        m_Sim.config.get(), QString(), nullptr, options, nullptr);
    QSignalSpy opened(&other, &Vorn::Sessions::SessionManager::opened);
    other.start();
    // The second session has to be open before the room is destroyed; otherwise it could simply
    // sign in to a list without Team and prove nothing about the announcement.
    QVERIFY(opened.wait());

    chat->destroyRoom(Team);
    // The room leaves the list when the service's word arrives, not when destroyRoom() returns, so
    // both lists are polled.
    QTRY_COMPARE(jids(chat->roomsModel()), QStringList {Lobby});
    QTRY_COMPARE(jids(other.getXmppChatController()->roomsModel()), QStringList {Lobby});
    QCOMPARE(m_Sim.service->rooms().rooms(User).size(), 1);
}

void TestSimRooms::failedDestructionKeepsTheRoom()
{
    XmppChatController* chat = signIn();
    QSignalSpy failed(chat, &XmppChatController::roomRequestFailed);
    // Has to come before the request, as it applies to the next DestroyRoom. The user owns Team,
    // so without it the destruction would succeed.
    m_Sim.service->failNext(Request::DestroyRoom, RequestError(RequestError::Unavailable));
    chat->destroyRoom(Team);
    QVERIFY(failed.wait());
    QCOMPARE(failed.at(0).at(0).toString(), Team);
    // Both rooms are still there in their old order, so the room was not taken out and added again
    // at the end.
    QCOMPARE(jids(chat->roomsModel()), (QStringList {Team, Lobby}));
    QCOMPARE(m_Sim.service->rooms().rooms(User).size(), 2);
}

void TestSimRooms::noRoomsWithoutXmpp()
{
    // The leading comma joins the services to the rooms in one account. Rooms are present in the
    // data, but without XMPP among the services the session offers no chat controller to show
    // them.
    QVERIFY(!signIn(Rooms + SimFixtures::json(", 'services': ['sip', 'ivq']")));
}

QTEST_GUILESS_MAIN(TestSimRooms)
#include "tst_sim_rooms.moc"
