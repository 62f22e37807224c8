// The chat domain as a signed-in session lives it: a chat the user starts or a message that
// arrives becomes a communication session with its chat; messages go out and come back delivered
// or timed out; typing travels both ways; the service's chat history answers by party and time.
#include "support/kept_before_shown.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/test_main.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_endpoint.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/message_data.h"
#include "vorn/databases/comms.h"
#include "vorn/models/chat_model.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::Controllers::XmppChat;
using Vorn::Data::Message::Data;
using Vorn::Sim::ChatDomain;

namespace {

// The account that signs in below, with the password "p". ChatDomain keeps its chats and messages
// per user, so this address is the first argument of the calls on the domain.
const QString User = QStringLiteral("x@example.net");
const QString Ada = QStringLiteral("ada@example.net");
const QString Echo = QStringLiteral("echo@example.net");

// Members of the account object, in single quotes and without the outer braces. Echo starts typing
// at 5 ms and answers at 40 ms, which leaves a gap for a test to see the typing. Delivery takes 10
// ms and a time-out 30 ms. The history has one entry on each side of 2025, so a "since" in between
// picks just one; the entry that leaves out 'incoming' counts as incoming. Bob, who writes in
// several tests, is no contact here on purpose: his session must make do with a temporary one.
const QByteArray Members = SimFixtures::json(
    "'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}], "
    "'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team', 'owner': true}], "
    "'chat': {'deliverAfterMs': 10, 'timeoutMs': 30, "
    "'echo': [{'address': 'echo@example.net', 'name': 'Echo', 'typingMs': 5, 'afterMs': 40}], "
    "'history': [{'with': 'ada@example.net', 'text': 'old news', 'time': '2020-01-01T10:00:00Z'}, "
    "{'with': 'ada@example.net', 'incoming': false, 'text': 'newer', 'time': '2026-01-01T10:00:00Z'}]}");

} // namespace

// Runs a signed-in session against the simulated service and checks both ends: the session's
// controllers and chat model on one side, the service's ChatDomain on the other. Most tests sign
// in, start a chat or let a message arrive, then compare the two. What the chat does itself is
// checked at once with QCOMPARE; what has to travel through the service is waited for with QTRY_
// macros or a spy. Spies are made before the step they watch, since a signal sent earlier would be
// lost.
class TestSimChat : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so no chat, message or
    // recorded request carries over to the next one.
    void cleanup() { m_Sim.reset(); }
    void startedChatBecomesASessionWithItsChat();
    void startingAgainReusesTheChat();
    void sentMessageIsDeliveredOrTimesOut_data();
    void sentMessageIsDeliveredOrTimesOut();
    void echoTypesThenAnswers();
    void incomingMessageMakesAnIncomingSession();
    void chatUnderWayAtSignInComesAsANewOne();
    void roomMessagesReachTheRoomsChatOnly();
    void userTypingReachesTheService();
    void historyAnswersByPartyAndTime();
    void closedChatLeavesItsSession();
    void historyIsKeptInTheCommsDatabase();
    void everyMessageIsKeptBeforeItShows();
    void deletedMessageLeavesChatAndService();
    void serviceHistoryJoinsTheRange();
    void serviceHistoryComesNewestFirstInPages();
    void reconnectionBringsTheChatsUpToDate();
    void joinedRoomHasAGroupChatThatHearsTheRoom();
    void chatActionJoinsTheCallOfTheParty();
    void privateGroupChatOfContacts();
    void fixtureInvitesAfterTheFirstSignIn();
    void badInvitationIsRefused();

private:
    // Loads the fixture and signs in in one go. A test that must put something into the service
    // first, or listen while the session opens, calls load() and signIn() on m_Sim itself.
    void signIn(const QByteArray& members = Members);
    // Starts a chat with the address and waits for its session.
    CommunicationSession* start(const QString& address);
    // Null for a null session as well as for a session whose chat interface is no XmppChat. So
    // chatOf(start(...)) can be chained, and one QVERIFY on the result covers both failures.
    static XmppChat* chatOf(const CommunicationSession* session)
    {
        return session ? qobject_cast<XmppChat*>(session->getChatInterface()) : nullptr;
    }
    // Needs a signed-in session, as it goes through m_Sim.session.
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    // Needs only a loaded fixture, so a test can use it before the user signs in.
    ChatDomain& domain() const { return m_Sim.service->chat(); }

    SimSession m_Sim;
};

void TestSimChat::signIn(const QByteArray& members)
{
    // The account has to be in the service before anyone can sign in to it.
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
}

CommunicationSession* TestSimChat::start(const QString& address)
{
    // Waits for sessionReady rather than sessionCreated: a chat that is reused creates no session,
    // yet it is still reported ready, and start() has to return it too.
    QSignalSpy ready(controller(), &Vorn::Controllers::CommsSessionController::sessionReady);
    // Both callbacks are null because the outcome is read from the signal alone.
    controller()->getRequestChannel()->send(
        Request::StartChat, {{QStringLiteral("addresses"), QStringList {address}}}, controller(), nullptr, nullptr);
    // The wait gives up after the spy's default time-out. Callers then get null and must check for
    // it before going on.
    if (!ready.wait())
        return nullptr;
    return ready.last().first().value<CommunicationSession*>();
}

void TestSimChat::startedChatBecomesASessionWithItsChat()
{
    signIn();
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    CommunicationSession* session = start(Ada);
    QVERIFY(session);
    QCOMPARE(created.count(), 1);
    // The second argument of sessionCreated tells whether the other party began; here the user
    // did.
    QCOMPARE(created.first().at(1).toBool(), false);
    XmppChat* chat = chatOf(session);
    QVERIFY(chat);
    QCOMPARE(session->getChat(), static_cast<QObject*>(chat));
    QVERIFY(session->chatActive());
    QVERIFY(!session->isGroup());
    QVERIFY(!chat->isGroupChat());
    QVERIFY(chat->isAccepted());
    QCOMPARE(chat->getContactName(), QStringLiteral("Ada"));
    QVERIFY(session->getContact());
    QCOMPARE(session->getContact()->getId(), 1);
    QCOMPARE(domain().chats(User).size(), 1);
    // The service and the client use the same number for a session. Other tests rely on this when
    // they pass session->getId() to the domain.
    QCOMPARE(domain().chats(User).first().session, session->getId());
}

void TestSimChat::startingAgainReusesTheChat()
{
    signIn();
    CommunicationSession* first = start(Ada);
    QVERIFY(first);
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    // The capitals are deliberate: an address that differs only in case must lead to the same
    // chat, not to a second one.
    CommunicationSession* again = start(QStringLiteral("ADA@example.net"));
    // Compares pointers: the very same session object has to come back.
    QCOMPARE(again, first);
    QCOMPARE(created.count(), 0);
    QCOMPARE(controller()->commsList().size(), 1);
}

void TestSimChat::sentMessageIsDeliveredOrTimesOut_data()
{
    QTest::addColumn<int>("delivery");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("failures");
    // The status is a set of flags compared as a whole. A delivered message ends with Sent and
    // Delivered together, and Pending must be gone; one that timed out ends with TimedOut alone
    // and reports one failure.
    QTest::newRow("delivered") << int(ChatDomain::Deliver) << int(Data::Sent | Data::Delivered) << 0;
    QTest::newRow("timed out") << int(ChatDomain::TimeOut) << int(Data::TimedOut) << 1;
}

void TestSimChat::sentMessageIsDeliveredOrTimesOut()
{
    QFETCH(int, delivery);
    QFETCH(int, status);
    QFETCH(int, failures);
    signIn();
    // Chosen for this one party, and before the message goes out, so that the first message
    // already meets the wanted outcome.
    domain().setDelivery(User, Ada, ChatDomain::Delivery(delivery));
    XmppChat* xmppChat = chatOf(start(Ada));
    QVERIFY(xmppChat);
    Vorn::Models::ChatModel* model = xmppChat->getChatModel();
    // Checks the model's signals and indexes against Qt's rules on every change while the test
    // runs.
    QAbstractItemModelTester tester(model);
    QSignalSpy added(model, &Vorn::Models::ChatModel::messageAdded);
    QSignalSpy updated(model, &Vorn::Models::ChatModel::messageUpdated);
    QSignalSpy failed(xmppChat, &XmppChat::messageSendingFailed);

    // Text of nothing but blanks is dropped: no row appears, so the next message is the first in
    // the model.
    xmppChat->sendMessage(QStringLiteral("  "));
    QCOMPARE(added.count(), 0);
    // The tags must come through as typed, both in the model and on the service; nothing may strip
    // or escape them on the way.
    xmppChat->sendMessage(QStringLiteral("Hello <b>Ada</b>"));
    // No waiting here: sendMessage() adds the row itself, as Pending, before the service has
    // answered.
    QCOMPARE(added.count(), 1);
    // A copy, so it keeps the Pending state and the id while the row in the model moves on.
    const Data sent = model->getMessages().first();
    QCOMPARE(sent.text(), QStringLiteral("Hello <b>Ada</b>"));
    QCOMPARE(sent.direction(), int(Data::Outgoing));
    QCOMPARE(sent.status(), int(Data::Pending));
    QCOMPARE(sent.senderId(), User);
    QVERIFY(sent.getIsFirstMessage());

    QTRY_COMPARE(model->getMessages().first().status(), status);
    QCOMPARE(failed.count(), failures);
    // At least one, not exactly one, because the status may reach its end in more than one step.
    QVERIFY(updated.count() >= 1);
    const QList<Vorn::Backend::ChatMessageRecord> held = domain().messages(User);
    // Looks the message up by id: the id the chat gave it must be the one the service holds, or
    // later updates and deletions could not find it.
    const auto it = std::find_if(held.cbegin(), held.cend(),
        [&sent](const Vorn::Backend::ChatMessageRecord& message) { return message.id == sent.id(); });
    QVERIFY(it != held.cend());
    QCOMPARE(it->text, sent.text());
    QCOMPARE(it->status, status);
}

void TestSimChat::echoTypesThenAnswers()
{
    signIn();
    XmppChat* xmppChat = chatOf(start(Echo));
    QVERIFY(xmppChat);
    QSignalSpy typers(xmppChat, &XmppChat::typersChanged);
    xmppChat->sendMessage(QStringLiteral("ping"));
    // Echo's typing comes well before its answer, so this wait ends while only the user's own
    // message is in the chat.
    QVERIFY(typers.wait());
    QCOMPARE(typers.first().first().toStringList(), QStringList {Echo});
    // Two rows: the user's "ping" and the copy that Echo sends back.
    QTRY_COMPARE(xmppChat->getChatModel()->rowCount(), 2);
    const Data answer = xmppChat->getChatModel()->getMessages().last();
    QCOMPARE(answer.text(), QStringLiteral("ping"));
    QCOMPARE(answer.direction(), int(Data::Incoming));
    QCOMPARE(answer.senderId(), Echo);
    // A message counts as first when the sender changes. The row before is the user's, so Echo's
    // answer starts anew.
    QVERIFY(answer.getIsFirstMessage());
    QCOMPARE(xmppChat->getLastMessage(), QStringLiteral("ping"));
    // The answer ends the typing.
    QVERIFY(xmppChat->typers().isEmpty());
}

void TestSimChat::incomingMessageMakesAnIncomingSession()
{
    signIn();
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    // Returns the id of the chat the message went into, a positive number, which the new session
    // then carries as its own.
    const int id = domain().receiveMessage(User, QStringLiteral("bob@example.net"), QStringLiteral("Hi there"));
    QVERIFY(id > 0);
    QVERIFY(created.wait());
    auto* session = created.first().first().value<CommunicationSession*>();
    QCOMPARE(created.first().at(1).toBool(), true);
    QCOMPARE(session->getId(), id);
    // Those who hear of the session find its first message already there.
    XmppChat* xmppChat = chatOf(session);
    QVERIFY(xmppChat);
    QVERIFY(session->chatActive());
    QVERIFY(session->isIncoming());
    // A chat that the other party began stays unaccepted until acceptChat() is called below; one
    // the user starts is accepted from the outset.
    QVERIFY(!xmppChat->isAccepted());
    QCOMPARE(xmppChat->getLastMessage(), QStringLiteral("Hi there"));
    QCOMPARE(xmppChat->getChatModel()->unreadCount(), 1);
    QVERIFY(session->getContact());
    // Bob is not among the fixture's contacts, so the session makes a temporary contact to have
    // someone to show.
    QVERIFY(session->getContact()->isTemporary());

    // A second message joins the same chat.
    QSignalSpy added(xmppChat->getChatModel(), &Vorn::Models::ChatModel::messageAdded);
    // The capital B is deliberate. The same id comes back, so the service also matches parties
    // without regard to case.
    QCOMPARE(domain().receiveMessage(User, QStringLiteral("Bob@example.net"), QStringLiteral("again")), id);
    QVERIFY(added.wait());
    QCOMPARE(created.count(), 1);
    // Bob wrote the row before as well, so this one does not start a new run of messages.
    QVERIFY(!xmppChat->getChatModel()->getMessages().last().getIsFirstMessage());
    session->acceptChat();
    QVERIFY(xmppChat->isAccepted());
    xmppChat->getChatModel()->setMessagesRead(false);
    QCOMPARE(xmppChat->getChatModel()->unreadCount(), 0);
}

void TestSimChat::chatUnderWayAtSignInComesAsANewOne()
{
    // A party wrote while the user was away: the service has the chat when the user signs in.
    m_Sim.load(SimFixtures::oneAccount(Members));
    // The fixture is loaded but nobody is signed in, so the message can only wait in the service.
    const int id = domain().receiveMessage(User, QStringLiteral("bob@example.net"), QStringLiteral("Hi there"));
    QVERIFY(id > 0);
    // Those who show chats are made as the session opens, as in the program.
    QList<QPair<QPointer<CommunicationSession>, bool>> created;
    // The function passed here runs while the session is being opened. Connecting after signIn()
    // returned would be too late, as the chat has been announced by then.
    m_Sim.signIn(User, QStringLiteral("p"), [&created](Vorn::Sessions::SessionManager& session) {
        QObject::connect(session.getCommsSessionController(),
            &Vorn::Controllers::CommsSessionController::sessionCreated,
            [&created](CommunicationSession* made, bool incoming) {
                created.append({made, incoming});
            });
    });
    // Checked without waiting: the chat has to be there as soon as signIn() returns, and once
    // only.
    QCOMPARE(created.size(), 1);
    QVERIFY(created.first().first);
    QCOMPARE(created.first().first->getId(), id);
    QVERIFY(created.first().second);
    QVERIFY(created.first().first->chatActive());
    QVERIFY(chatOf(created.first().first));
    QCOMPARE(controller()->commsList().size(), 1);
}

void TestSimChat::roomMessagesReachTheRoomsChatOnly()
{
    signIn();
    const QString room = QStringLiteral("team@rooms.example.net");
    // Zero stands for no chat: the user has not joined the room, so the message reaches nobody.
    QCOMPARE(domain().receiveRoomMessage(User, room, Ada, QStringLiteral("not in yet")), 0);
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    const int id = domain().joinRoom(User, room, QStringLiteral("Team"), false);
    QVERIFY(created.wait());
    auto* session = created.first().first().value<CommunicationSession*>();
    XmppChat* xmppChat = chatOf(session);
    QVERIFY(xmppChat);
    QVERIFY(xmppChat->isGroupChat());
    QVERIFY(session->isGroup());
    QCOMPARE(xmppChat->getRoomAddress(), room);
    // Joined this way, the user has affiliation 4. Compare
    // joinedRoomHasAGroupChatThatHearsTheRoom, where the user owns the room and has 6.
    QCOMPARE(xmppChat->getOwnAffiliation(), 4);
    QSignalSpy added(xmppChat->getChatModel(), &Vorn::Models::ChatModel::messageAdded);
    // The id is that of the chat made by joinRoom(), which shows that the message found the room's
    // chat and did not open another.
    QCOMPARE(domain().receiveRoomMessage(User, room, Ada, QStringLiteral("welcome"), QStringLiteral("Ada")), id);
    QVERIFY(added.wait());
    const Data message = xmppChat->getChatModel()->getMessages().last();
    QCOMPARE(message.senderId(), Ada);
    QCOMPARE(message.senderName(), QStringLiteral("Ada"));
    QCOMPARE(message.text(), QStringLiteral("welcome"));
}

void TestSimChat::userTypingReachesTheService()
{
    signIn();
    CommunicationSession* session = start(Ada);
    XmppChat* xmppChat = chatOf(session);
    QVERIFY(xmppChat);
    QSignalSpy typing(xmppChat, &XmppChat::isTypingChanged);
    // Set through the property system by name, as a view binding would do it; setTyping() below
    // takes the direct way. Both have to reach the service.
    xmppChat->setProperty("isTyping", true);
    QCOMPARE(typing.count(), 1);
    // The chat changes its own state at once, but the service hears of it only through a request,
    // hence the polling.
    QTRY_VERIFY(domain().userTyping(User, session->getId()));
    xmppChat->setTyping(false);
    QTRY_VERIFY(!domain().userTyping(User, session->getId()));

    // The party's typing reaches the chat.
    QSignalSpy typers(xmppChat, &XmppChat::typersChanged);
    QVERIFY(domain().setTypers(User, session->getId(), {Ada}));
    QVERIFY(typers.wait());
    QCOMPARE(xmppChat->typers(), QStringList {Ada});
}

void TestSimChat::historyAnswersByPartyAndTime()
{
    signIn();
    QList<Vorn::Backend::ChatMessageRecord> found;
    // Sends one request and waits for its answer. It returns false when no answer comes in time,
    // or when the page announces more before it. Each answer replaces what was in found.
    const auto fetch = [this, &found](const QVariantMap& payload) {
        bool answered = false;
        controller()->getRequestChannel()->send(
            Request::FetchChatHistory, payload, controller(),
            [&](const QVariant& result) {
                const auto page = result.value<Vorn::Backend::ChatHistoryPage>();
                // The simulated service answers the whole history in one page.
                answered = page.before.isEmpty();
                found = page.messages;
            },
            nullptr);
        return QTest::qWaitFor([&answered] { return answered; });
    };
    QVERIFY(fetch({{QStringLiteral("address"), QStringLiteral("ADA@example.net")}}));
    // The capitals in the address make no difference, and the entries come oldest first.
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).text, QStringLiteral("old news"));
    QVERIFY(found.at(0).incoming);
    QCOMPARE(found.at(1).text, QStringLiteral("newer"));
    QVERIFY(!found.at(1).incoming);
    // The start of 2025 lies between the two entries, 2020 and 2026, so only "newer" is left.
    QVERIFY(fetch({{QStringLiteral("address"), Ada},
        {QStringLiteral("since"), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)}}));
    QCOMPARE(found.size(), 1);
    // A party without history still gets an answer, an empty one, so fetch() succeeds and found is
    // emptied.
    QVERIFY(fetch({{QStringLiteral("address"), Echo}}));
    QVERIFY(found.isEmpty());
}

void TestSimChat::closedChatLeavesItsSession()
{
    signIn();
    CommunicationSession* session = start(Ada);
    XmppChat* xmppChat = chatOf(session);
    QVERIFY(xmppChat);
    // Turns null when the session is deleted, which is how the test sees its end.
    QPointer<CommunicationSession> guarded(session);
    QSignalSpy closed(xmppChat, &XmppChat::closed);
    session->closeChat();
    QVERIFY(closed.wait());
    QCOMPARE(closed.count(), 1);
    // The second argument gives the reason, by which the user's own closing can be told from other
    // endings.
    QCOMPARE(closed.first().at(1).toInt(), int(Vorn::Controllers::ChatInterface::ClosedByUser));
    // The session is deleted some time after the chat reports closed, so this has to be polled.
    QTRY_VERIFY(!guarded);
    QVERIFY(domain().chats(User).isEmpty());
}

void TestSimChat::historyIsKeptInTheCommsDatabase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Vorn::Databases::Comms database;
    QVERIFY(database.Initialize(dir.filePath(QStringLiteral("comms.db"))));
    signIn();
    // Set before the chat starts, so that its messages are written from the first one on.
    m_Sim.session->getChatEndpoint()->setCommsDb(&database);
    // A time-out leaves a status that differs from the usual delivery, so reading it back proves
    // that the final status was stored.
    domain().setDelivery(User, Ada, ChatDomain::TimeOut);
    CommunicationSession* session = start(Ada);
    XmppChat* first = chatOf(session);
    QVERIFY(first);
    first->sendMessage(QStringLiteral("written down"));
    // Waits for the end of the sending; closing the chat earlier could store a status that is not
    // yet final.
    QTRY_VERIFY(first->getChatModel()->getMessages().first().hasTimedOut());
    QVERIFY(domain().receiveMessage(User, Ada, QStringLiteral("answer <3")) > 0);
    QTRY_COMPARE(first->getChatModel()->rowCount(), 2);
    QPointer<CommunicationSession> guarded(session);
    session->closeChat();
    // The old session has to be gone before the next start(), which would otherwise hand back the
    // chat still open.
    QTRY_VERIFY(!guarded);

    // A new chat with the same party reads the history back, with the delivery it ended with.
    XmppChat* again = chatOf(start(QStringLiteral("Ada@Example.net")));
    QVERIFY(again);
    Vorn::Models::ChatModel* model = again->getChatModel();
    QAbstractItemModelTester tester(model);
    // A new chat begins empty even though the database holds messages. Older ones appear only when
    // a range is asked for.
    QCOMPARE(model->rowCount(), 0);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    // The two rows come from the database within the call. The checks up to deleteHistory() never
    // return to the event loop, so the service's own history cannot join in and change the counts.
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model->rowCount(), 2);
    const QList<Data> messages = model->getMessages();
    QCOMPARE(messages.at(0).text(), QStringLiteral("written down"));
    QCOMPARE(messages.at(0).status(), int(Data::TimedOut));
    QCOMPARE(messages.at(0).direction(), int(Data::Outgoing));
    QCOMPARE(messages.at(1).text(), QStringLiteral("answer <3"));
    QCOMPARE(messages.at(1).direction(), int(Data::Incoming));
    QVERIFY(messages.at(1).getIsFirstMessage());
    // This range reaches back to yesterday and includes today, so both messages stay.
    model->getMessagesFrom(Vorn::Models::ChatModel::Yesterday);
    QCOMPARE(model->rowCount(), 2);
    // Only messages of the present chat belong to this range, and it has none yet.
    model->getMessagesFrom(Vorn::Models::ChatModel::Current);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->historyAge(), int(Vorn::Models::ChatModel::Current));

    // Another party's history is apart; deleting empties this one.
    QVERIFY(database.chatMessages(Echo, QDateTime()).isEmpty());
    // Clears the rows, the database entries of this party and, as checked below, the service's
    // copy.
    model->deleteHistory();
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(database.chatMessages(Ada, QDateTime()).isEmpty());
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QCOMPARE(model->rowCount(), 0);
    // The service forgot it too: nothing comes back from there.
    QTRY_VERIFY(!m_Sim.service->requests(Request::FetchChatHistory).isEmpty());
    // An answer that adds nothing gives no signal to wait for, so the test allows it some time and
    // then looks again.
    QTest::qWait(50);
    QCOMPARE(model->rowCount(), 0);
    // Empty means that the fixture's own two entries are gone too, not just the messages of this
    // test.
    QVERIFY(domain().messages(User).isEmpty());
}

void TestSimChat::everyMessageIsKeptBeforeItShows()
{
    // The user's message and its delivery, the party's, the service's history and a deletion each
    // reach the history database before the chat shows them; each message once, in time order.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Vorn::Databases::Comms database;
    QVERIFY(database.Initialize(dir.filePath(QStringLiteral("comms.db"))));
    signIn();
    m_Sim.session->getChatEndpoint()->setCommsDb(&database);
    XmppChat* xmppChat = chatOf(start(Ada));
    QVERIFY(xmppChat);
    Vorn::Models::ChatModel* model = xmppChat->getChatModel();
    // Made before the first message, so it sees every change of the model. What it finds shown but
    // not yet kept is read from faults() at the end.
    KeptBeforeShown watch(model, &database, Ada);
    const auto texts = [](const QList<Data>& messages) {
        QStringList found;
        for (const Data& message : messages)
            found.append(message.text());
        return found;
    };

    xmppChat->sendMessage(QStringLiteral("mine"));
    // The delivery has to be in before going on: the stored copy of "mine" is checked for it
    // further down.
    QTRY_VERIFY(model->lastMessage().isDelivered());
    QVERIFY(domain().receiveMessage(User, Ada, QStringLiteral("theirs")) > 0);
    QTRY_COMPARE(model->rowCount(), 2);
    xmppChat->sendMessage(QStringLiteral("typo"));
    QCOMPARE(model->rowCount(), 3);
    // Deleted right after sending, without waiting for the service. Row and database entry must
    // both be gone when the call returns.
    xmppChat->deleteMessage(model->lastMessage().id());
    QCOMPARE(model->rowCount(), 2);
    // Only the chat's own messages so far; the service's history is fetched when a range is asked
    // for.
    QCOMPARE(texts(database.chatMessages(Ada, QDateTime())), (QStringList {"mine", "theirs"}));
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    // Time order: the service's two old entries come before the two of today, although they arrive
    // last.
    const QStringList all = {"old news", "newer", "mine", "theirs"};
    QTRY_COMPARE(texts(model->getMessages()), all);
    QCOMPARE(texts(database.chatMessages(Ada, QDateTime())), all);
    // Index 2 is "mine", after "old news" and "newer". Merging the service's history must not cost
    // it its delivered status.
    QVERIFY(database.chatMessages(Ada, QDateTime()).at(2).isDelivered());
    QVERIFY2(watch.faults().isEmpty(), qPrintable(watch.faults().join(QStringLiteral("; "))));
    // Read again, what the history holds shows at once, and the service's copies add nothing.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QCOMPARE(texts(model->getMessages()), all);
    // No pending request means that the service has answered, so the comparison after it does test
    // the merged result.
    QTRY_COMPARE(controller()->getRequestChannel()->pendingCount(), 0);
    QCOMPARE(texts(model->getMessages()), all);
    // One reset for the reading itself. An answer that brings nothing new must not reset the model
    // again, as a view would lose its place.
    QCOMPARE(reset.count(), 1);
}

void TestSimChat::serviceHistoryJoinsTheRange()
{
    signIn();
    XmppChat* xmppChat = chatOf(start(Ada));
    QVERIFY(xmppChat);
    Vorn::Models::ChatModel* model = xmppChat->getChatModel();
    QAbstractItemModelTester tester(model);
    xmppChat->sendMessage(QStringLiteral("today"));
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    // At first only the message already in the chat; the service's two entries follow when it
    // answers.
    QCOMPARE(model->rowCount(), 1);
    QTRY_COMPARE(model->rowCount(), 3);
    QCOMPARE(model->getMessages().at(0).text(), QStringLiteral("old news"));
    QCOMPARE(model->getMessages().at(1).text(), QStringLiteral("newer"));
    // "newer" is marked as not incoming in the fixture, so its sender has to be the user.
    QCOMPARE(model->getMessages().at(1).senderId(), User);
    QCOMPARE(model->getMessages().at(2).text(), QStringLiteral("today"));
    // A range the service has nothing for stays as read.
    model->getMessagesFrom(Vorn::Models::ChatModel::LastWeek);
    QTest::qWait(50);
    // Only "today" is recent enough. Both fixture entries must stay older than this range for the
    // count to hold.
    QCOMPARE(model->rowCount(), 1);
}

void TestSimChat::serviceHistoryComesNewestFirstInPages()
{
    // Seven messages in pages of two: the chat shows the newest page, then batches as large as all
    // before them; a page that fails ends the reading with what came before it.
    QByteArray history;
    // The first arg() call fills %1 and %2, the second puts i into both places of %3. For i = 3
    // this gives a leading comma, incoming true, "note 3" and the time 10:00:03. Even numbers are
    // outgoing, odd ones incoming. The seconds have room for one digit, so i must stay below 10.
    for (int i = 0; i < 7; ++i)
        history
            += QStringLiteral("%1{'with': 'ada@example.net', 'incoming': %2, 'text': 'note %3', 'time': "
                              "'2026-01-01T10:00:0%3Z'}")
                   .arg(i ? QStringLiteral(", ") : QString(), i % 2 ? QStringLiteral("true") : QStringLiteral("false"))
                   .arg(i)
                   .toUtf8();
    signIn(SimFixtures::json((QByteArray("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}], "
                                         "'chat': {'historyPage': 2, 'history': [")
        + history + "]}")
                                 .constData()));
    XmppChat* xmppChat = chatOf(start(Ada));
    QVERIFY(xmppChat);
    Vorn::Models::ChatModel* model = xmppChat->getChatModel();
    const auto texts = [model] {
        QStringList found;
        for (const Data& message : model->getMessages())
            found.append(message.text());
        return found;
    };
    // The texts from the given note up to the newest: notes(5) is "note 5", "note 6", and notes(0)
    // is all seven.
    const auto notes = [](int from) {
        QStringList expected;
        for (int i = from; i < 7; ++i)
            expected.append(QStringLiteral("note %1").arg(i));
        return expected;
    };
    // Counts all history requests since the fixture was loaded, so the numbers below keep adding
    // up: 4, 8, 9, 10.
    const auto pagesAsked = [this] { return m_Sim.service->requests(Request::FetchChatHistory).size(); };
    QList<QStringList> shown;
    // Takes a snapshot at each reset, so the test can check both what was shown and how many times
    // the view was rebuilt.
    connect(model, &QAbstractItemModel::modelReset, this, [&] { shown.append(texts()); });

    // Each page waits until the test lets it through.
    m_Sim.service->hold(Request::FetchChatHistory);
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QTRY_COMPARE(pagesAsked(), 1);
    // Choosing a range resets the model at once, here to nothing, before any page has come.
    QCOMPARE(shown, QList<QStringList> {QStringList()});
    // Lets the held page through and holds again right away, before the event loop runs, so that
    // the request following it is caught. True means that the answer led to a further request; it
    // therefore does not suit the last page.
    const auto answerNext = [this, &pagesAsked] {
        const int asked = pagesAsked();
        m_Sim.service->release(Request::FetchChatHistory);
        m_Sim.service->hold(Request::FetchChatHistory);
        return QTest::qWaitFor([&] { return pagesAsked() > asked; });
    };
    QVERIFY(answerNext());
    // The first page, notes 5 and 6, is shown as soon as it comes.
    QCOMPARE(shown.last(), notes(5));
    QVERIFY(answerNext());
    // The second page has two messages, as many as are shown, so it is large enough to go in:
    // notes 3 to 6.
    QCOMPARE(shown.last(), notes(3));
    // The third page waits for the fourth: too small a batch alone.
    QVERIFY(answerNext());
    // Notes 1 and 2 have arrived, but two are fewer than the four shown, so they are kept back.
    QCOMPARE(shown.last(), notes(3));
    // Set before the release, so that the fourth request, already held, is the one that fails.
    m_Sim.service->failNext(
        Request::FetchChatHistory, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Unavailable));
    m_Sim.service->release(Request::FetchChatHistory);
    // The failure ends the reading, and the two messages kept back are shown now. Note 0 was on
    // the failed page and is missing.
    QTRY_COMPARE(shown.last(), notes(1));
    // Four resets: the empty start, then notes(5), notes(3) and notes(1).
    QCOMPARE(shown.size(), 4);
    QCOMPARE(pagesAsked(), 4);

    // Unhindered, the whole history comes, each message once; the last page asks for no more.
    shown.clear();
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QTRY_COMPARE(texts(), notes(0));
    // Seven messages in twos make four pages, the last with note 0 alone; with the four asked
    // before, that is eight.
    QCOMPARE(pagesAsked(), 8);
    // Again four resets: the start, two messages, four, and then the last two pages together as a
    // batch of three.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(model->getMessages().first().direction(), int(Data::Outgoing));
    QCOMPARE(model->getMessages().at(1).direction(), int(Data::Incoming));

    // A newer choice ends the reading before it: the page then answered shows nothing and asks for
    // no other.
    m_Sim.service->hold(Request::FetchChatHistory);
    model->getMessagesFrom(Vorn::Models::ChatModel::All);
    QTRY_COMPARE(pagesAsked(), 9);
    // The ninth request is answered and the tenth is now held, so the reading is under way when
    // the range changes.
    QVERIFY(answerNext());
    QCOMPARE(shown.last(), notes(5));
    model->getMessagesFrom(Vorn::Models::ChatModel::Current);
    QCOMPARE(model->rowCount(), 0);
    m_Sim.service->release(Request::FetchChatHistory);
    QTRY_COMPARE(controller()->getRequestChannel()->pendingCount(), 0);
    // The tenth page was answered after the choice of Current. It caused no eleventh request and,
    // as the next check shows, no rows.
    QCOMPARE(pagesAsked(), 10);
    QCOMPARE(model->rowCount(), 0);
}

void TestSimChat::deletedMessageLeavesChatAndService()
{
    signIn();
    XmppChat* xmppChat = chatOf(start(Ada));
    QVERIFY(xmppChat);
    xmppChat->sendMessage(QStringLiteral("oops"));
    xmppChat->sendMessage(QStringLiteral("kept"));
    // Two entries from the fixture and the two just sent. Waiting for all four makes sure the
    // service has "oops" before its deletion is asked for.
    QTRY_COMPARE(domain().messages(User).size(), 4);
    const QString id = xmppChat->getChatModel()->getMessages().first().id();
    QSignalSpy removed(xmppChat->getChatModel(), &Vorn::Models::ChatModel::messageRemoved);
    xmppChat->deleteMessage(id);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(xmppChat->getChatModel()->rowCount(), 1);
    QCOMPARE(xmppChat->getChatModel()->getMessages().first().text(), QStringLiteral("kept"));
    QTRY_COMPARE(domain().messages(User).size(), 3);
    // An id that the chat does not hold changes nothing and sends no signal.
    xmppChat->deleteMessage(QStringLiteral("unknown"));
    QCOMPARE(removed.count(), 1);
}

void TestSimChat::reconnectionBringsTheChatsUpToDate()
{
    signIn();
    QPointer<CommunicationSession> ended = start(Ada);
    QPointer<CommunicationSession> kept = start(Echo);
    QVERIFY(ended && kept);
    QSignalSpy reconnected(m_Sim.session.get(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished);
    m_Sim.service->dropConnections();
    // Meanwhile, on the service: Ada's chat ends, and Bob starts one.
    QVERIFY(domain().endChat(User, ended->getId()));
    const int bob = domain().receiveMessage(User, QStringLiteral("bob@example.net"), QStringLiteral("hello?"));
    QVERIFY(reconnected.wait());
    QTRY_VERIFY(!ended);
    // The chat that lives on keeps its session object; it is not replaced by a new one.
    QVERIFY(kept);
    QVERIFY(chatOf(kept));
    // Looked up by the id that the service gave Bob's chat, as the client made this session
    // without any call from the test.
    QTRY_VERIFY(m_Sim.session->getChatEndpoint()->chatOf(bob));
    // Messages go over the new connection.
    XmppChat* xmppChat = chatOf(kept);
    xmppChat->sendMessage(QStringLiteral("still there?"));
    // Delivered means that the message reached the service and the answer came back, so the old
    // chat is tied to the new connection.
    QTRY_VERIFY(xmppChat->getChatModel()->getMessages().first().isDelivered());
}

void TestSimChat::joinedRoomHasAGroupChatThatHearsTheRoom()
{
    signIn();
    const QString room = QStringLiteral("team@rooms.example.net");
    Vorn::Controllers::XmppChatController* rooms = m_Sim.session->getXmppChatController();
    QVERIFY(rooms);
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    controller()->createGroupChat(room);
    QVERIFY(created.wait());
    auto* session = created.first().first().value<CommunicationSession*>();
    XmppChat* xmppChat = chatOf(session);
    QVERIFY(xmppChat);
    QVERIFY(session->isGroup());
    QVERIFY(xmppChat->isRoomOwner());
    QCOMPARE(xmppChat->getOwnAffiliation(), 6);
    // The name comes from the fixture's room entry, not from the address.
    QCOMPARE(xmppChat->getContactName(), QStringLiteral("Team"));
    // The rooms' side finds the room's chat, and what befalls the room reaches it.
    QCOMPARE(rooms->roomChat(room), xmppChat);
    QSignalSpy failed(xmppChat, &XmppChat::authorizationFailed);
    // The signals are emitted by hand to test the path from the controller to the chat alone. They
    // arrive within the call, so the count can be checked without waiting.
    emit rooms->roomJoinFailed(room, Vorn::Controllers::ChatError::WrongPassword);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), room);
    QSignalSpy kicked(xmppChat, &XmppChat::kicked);
    emit rooms->kickedFromRoom(room, QStringLiteral("Ada"));
    QCOMPARE(kicked.count(), 1);
    QCOMPARE(kicked.first().first().toString(), QStringLiteral("Ada"));
    QSignalSpy gone(xmppChat, &XmppChat::roomNotExistentChanged);
    rooms->destroyRoom(room);
    // Unlike the signals above, this takes effect only after a wait, so the spy needs the event
    // loop.
    QVERIFY(gone.wait());
    QVERIFY(xmppChat->roomNotExistent());
    // Giving the join up ends the chat.
    QPointer<CommunicationSession> guarded(session);
    emit rooms->roomJoinCanceled(room);
    // Has to be read before the next line: the chat is still there right after the signal, but
    // goes with its session once the event loop runs.
    QCOMPARE(xmppChat->getXmppChatState(), XmppChat::Left);
    QTRY_VERIFY(!guarded);
}

void TestSimChat::chatActionJoinsTheCallOfTheParty()
{
    signIn();
    Vorn::Contacts::IContact* ada = m_Sim.session->contactsManager()->getContact(1);
    QVERIFY(ada);
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    // Ada calls; the user answers her with a chat as well.
    const int call = m_Sim.service->calls().ringIn(User, QStringLiteral("ada@example.net"));
    QVERIFY(created.wait());
    auto* session = created.first().first().value<CommunicationSession*>();
    // A call's session takes the id of the call, just as a chat's session takes that of the chat.
    QCOMPARE(session->getId(), call);
    QSignalSpy states(session, &CommunicationSession::sessionStateChanged);
    Vorn::Actions::ActionData chat(Vorn::Actions::Action::Chat);
    controller()->actionTriggered(chat, *ada);
    QTRY_VERIFY(session->chatActive());
    // Still one: the chat was added to the call's session and no second session was made for Ada.
    QCOMPARE(created.count(), 1);
    QVERIFY(chatOf(session));
    // The window hears the chat bit come.
    QVERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant>& change) {
        return !(change.at(1).toUInt() & CommunicationSession::ChatState)
            && (change.at(2).toUInt() & CommunicationSession::ChatState);
    }));
    // The request names the call's session, and that is what ties the chat to the call.
    QCOMPARE(m_Sim.service->requests(Request::StartChat).last().payload.value(QStringLiteral("session")).toInt(), call);
    // A one-to-one chat offers files to its party.
    const QList<Vorn::Actions::ActionData> actions = session->getActions();
    QVERIFY(std::any_of(actions.cbegin(), actions.cend(),
        [](const Vorn::Actions::ActionData& action) { return action.getId() == Vorn::Actions::Action::Filetransfer; }));
}

void TestSimChat::privateGroupChatOfContacts()
{
    signIn();
    Vorn::Contacts::IContact* ada = m_Sim.session->contactsManager()->getContact(1);
    QVERIFY(ada);
    QSignalSpy ready(controller(), &Vorn::Controllers::CommsSessionController::sessionReady);
    // The null among the contacts is deliberate: it must be skipped, as the participants checked
    // below are Ada alone. The second argument asks for a group, even with a single contact.
    controller()->createChat({ada, nullptr}, true);
    QVERIFY(ready.wait());
    auto* session = ready.first().first().value<CommunicationSession*>();
    XmppChat* xmppChat = chatOf(session);
    QVERIFY(xmppChat);
    QVERIFY(xmppChat->isGroupChat());
    QVERIFY(xmppChat->isCreatedByUser());
    QVERIFY(xmppChat->isRoomOwner());
    // The caller gives no room, so an address is made up for it, recognisable by this prefix.
    QVERIFY(xmppChat->getRoomAddress().startsWith(QLatin1String("private-")));
    QCOMPARE(domain().chats(User).first().participants, QStringList {Ada});
    // Folding the pane away keeps the chat.
    session->setProperty("chatActive", false);
    QVERIFY(session->chatActive());
    QVERIFY(!session->chatActivated());
    session->setChatActivated(true);
    QVERIFY(session->chatActivated());
    // Nobody to send a file to in a group.
    const QList<Vorn::Actions::ActionData> actions = session->getActions();
    QVERIFY(std::none_of(actions.cbegin(), actions.cend(),
        [](const Vorn::Actions::ActionData& action) { return action.getId() == Vorn::Actions::Action::Filetransfer; }));
}

// The tests defined below this point run all the same: Qt Test calls the private slots declared in
// the class, wherever their bodies are. The moc file is included here because it needs the
// complete class above it.
ZARN_GUILESS_TEST_MAIN(TestSimChat)
#include "tst_sim_chat.moc"

void TestSimChat::fixtureInvitesAfterTheFirstSignIn()
{
    // A fixture of its own, with neither contacts nor rooms: the invitation alone has to bring
    // about the chat.
    m_Sim.load(SimFixtures::oneAccount(SimFixtures::json(
        "'chat': {'invitations': [{'room': 'help@rooms.example.net', 'name': 'Help', 'from': 'ada@example.net', "
        "'reason': 'Cover for me?', 'afterMs': 20}]}")));
    QList<QPointer<CommunicationSession>> created;
    const auto watch = [&created](Vorn::Sessions::SessionManager& session) {
        QObject::connect(session.getCommsSessionController(),
            &Vorn::Controllers::CommsSessionController::sessionCreated,
            [&created](CommunicationSession* made, bool) { created.append(made); });
    };
    // The listener goes in while the session opens, so the invitation cannot slip by before it is
    // connected.
    m_Sim.signIn(User, QStringLiteral("p"), watch);
    // The invitation comes 20 ms after the sign-in, so unlike a chat already under way it is not
    // there when signIn() returns.
    QTRY_COMPARE(created.size(), 1);
    QVERIFY(created.first());
    QVERIFY(created.first()->isIncoming());
    XmppChat* chat = chatOf(created.first());
    QVERIFY(chat);
    QVERIFY(chat->isGroupChat());
    QCOMPARE(chat->reason(), QStringLiteral("Cover for me?"));
    QCOMPARE(domain().chats(User).size(), 1);
    // The service files the chat under the address of the room, not under that of Ada, who sent
    // the invitation.
    QCOMPARE(domain().chats(User).first().address, QStringLiteral("help@rooms.example.net"));
}

void TestSimChat::badInvitationIsRefused()
{
    // A bare service without a session is enough, since the fixture is refused on loading and
    // nobody gets to sign in.
    Vorn::Sim::Service service;
    QString error;
    // This invitation has a room but leaves out the name, the sender and the reason that the
    // fixture above gives.
    QVERIFY(!service.loadJson(
        SimFixtures::oneAccount(SimFixtures::json("'chat': {'invitations': [{'room': 'r@x'}]}")), &error));
    // The message has to name the key at fault, so that whoever writes a fixture can find the
    // place. On failure the test prints the text it got.
    QVERIFY2(error.contains(QLatin1String("invitations")), qPrintable(error));
}
