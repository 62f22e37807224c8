// The request path: what a session asks of the simulated service, how the answer comes back, and
// what the service's test controls (request log, failNext, hold) do to it.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/presence/presence_data.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Presence::PresenceData;
using Vorn::Requests::RequestChannel;
using Vorn::Sessions::SessionManager;
using Vorn::Sim::Service;

namespace {

// Doubles as the sign-in name and as the key under which the tests look up the service's presence
// and contacts, so it has to equal the fixture's 'user'.
const QString Alice = QStringLiteral("alice@example.net");

// The starting state that the assertions count from: presence busy, two contacts, ids 1 and 2.
// Rows that expect NotFound use ids 7 and 9 because they are absent here, so adding contacts or
// changing the presence means revisiting the tests that check that nothing changed.
const QByteArray kFixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'alice@example.net', 'password': 'alice-secret', 'displayName': 'Alice',"
    "  'presence': 'busy', 'status': 'Writing',"
    "  'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}, {'id': 2, 'name': 'Bert'}]}]}");

// What came back for one request.
struct Outcome
{
    // Both flags start false, and each callback sets just its own. That keeps three cases apart:
    // still open (neither), settled (one), and wrongly settled twice (both).
    bool answered = false;
    bool refused = false;
    // Stays an invalid QVariant unless the success callback runs. Its toInt() is then 0, which
    // equals the 0 that a null expected result gives.
    QVariant result;
    // Left at its default on success; answers() relies on that default having the code NoError.
    RequestError error;
};

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so a row that
// removes contact 2 leaves the next row with both contacts again.
class TestSimRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void failNextRefusesOneRequest_data();
    void failNextRefusesOneRequest();
    void heldAnswersWaitForRelease();
    void heldAnswerAfterTheSessionEndedReachesNothing();
    void answerAfterTheCallerIsGoneReachesNothing();
    void pendingRequestIsRefusedWhenTheConnectionDrops();
    void requestWithoutConnectionIsRefused();
    void requestLogKeepsOrderAndNoSecrets();

private:
    void signIn();
    // Sends on the session's channel; the outcome fills in when the answer comes.
    void send(Request::Kind kind, const QVariantMap& payload, QObject* context, Outcome* outcome);

    // Holds the service and the session under test. The session can be destroyed on its own while
    // the service lives on, which the held-answer test depends on.
    SimSession m_Sim;
};

// Loads the accounts without signing in. Tests that need a session call signIn() themselves, so
// requestWithoutConnectionIsRefused() can expect an empty request log.
void TestSimRequests::init()
{
    m_Sim.load(kFixture);
}

void TestSimRequests::cleanup()
{
    m_Sim.reset();
}

void TestSimRequests::signIn()
{
    m_Sim.signIn(Alice, QStringLiteral("alice-secret"));
}

// Needs a signed-in session, since the channel is taken from it. The callbacks keep the bare
// outcome pointer, so the Outcome has to live until the request is settled or the context is
// destroyed. The context decides whether anyone is still there to hear the answer: destroy it
// first and neither callback runs.
void TestSimRequests::send(Request::Kind kind, const QVariantMap& payload, QObject* context, Outcome* outcome)
{
    // Every result of these kinds is a number: the typed form.
    m_Sim.session->getRequestChannel()->send<int>(
        kind, payload, context,
        [outcome](const int& result) {
            outcome->answered = true;
            outcome->result = result;
        },
        [outcome](const RequestError& error) {
            outcome->refused = true;
            outcome->error = error;
        });
}

void TestSimRequests::answers_data()
{
    // kind and error travel as plain int, so the enums need no metatype registration; answers()
    // casts the kind back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("payload");
    QTest::addColumn<QVariant>("result"); // null when refused
    QTest::addColumn<int>("error");

    // The successful result is an echo of the request's main number: the state for a presence, the
    // contact id or the session number for the other kinds. Here 12 goes out and 12 comes back.
    QTest::newRow("publish presence") << int(Request::PublishPresence) << QVariantMap {{"state", 12}} << QVariant(12)
                                      << int(RequestError::NoError);
    QTest::newRow("publish an unknown state")
        << int(Request::PublishPresence) << QVariantMap {{"state", 99}} << QVariant() << int(RequestError::Refused);
    QTest::newRow("remove a contact") << int(Request::RemoveContact) << QVariantMap {{"id", 2}} << QVariant(2)
                                      << int(RequestError::NoError);
    // A well-formed id that the account lacks gives NotFound, whereas a value the service does not
    // accept, such as state 99 above, gives Refused.
    QTest::newRow("remove an unknown contact")
        << int(Request::RemoveContact) << QVariantMap {{"id", 7}} << QVariant() << int(RequestError::NotFound);
    QTest::newRow("favourite") << int(Request::SetFavourite) << QVariantMap {{"id", 1}, {"favourite", true}}
                               << QVariant(1) << int(RequestError::NoError);
    QTest::newRow("favourite of an unknown contact")
        << int(Request::SetFavourite) << QVariantMap {{"id", 9}, {"favourite", true}} << QVariant()
        << int(RequestError::NotFound);
    // Communications under way.
    QTest::newRow("add participants") << int(Request::AddParticipants)
                                      << QVariantMap {{"session", 4}, {"contactIds", QVariantList {1, 2}}}
                                      << QVariant(4) << int(RequestError::NoError);
    QTest::newRow("add nobody") << int(Request::AddParticipants)
                                << QVariantMap {{"session", 4}, {"contactIds", QVariantList()}} << QVariant()
                                << int(RequestError::Refused);
    // Session 0 is refused although the contact list is valid, so the session number is checked as
    // well as the list.
    QTest::newRow("add to no session") << int(Request::AddParticipants)
                                       << QVariantMap {{"session", 0}, {"contactIds", QVariantList {1}}} << QVariant()
                                       << int(RequestError::Refused);
    // A transfer needs a target, given either as toSession or as address. This row and the next
    // cover one form each, and the two after them cover a target equal to the source and no target
    // at all.
    QTest::newRow("transfer to a session")
        << int(Request::TransferCall) << QVariantMap {{"session", 4}, {"toSession", 5}} << QVariant(4)
        << int(RequestError::NoError);
    QTest::newRow("transfer to an address")
        << int(Request::TransferCall) << QVariantMap {{"session", 4}, {"address", "1014"}} << QVariant(4)
        << int(RequestError::NoError);
    QTest::newRow("transfer to itself") << int(Request::TransferCall) << QVariantMap {{"session", 4}, {"toSession", 4}}
                                        << QVariant() << int(RequestError::Refused);
    QTest::newRow("transfer nowhere") << int(Request::TransferCall) << QVariantMap {{"session", 4}} << QVariant()
                                      << int(RequestError::Refused);
    QTest::newRow("close a chat") << int(Request::CloseChat) << QVariantMap {{"session", 4}} << QVariant(4)
                                  << int(RequestError::NoError);
    QTest::newRow("close no chat") << int(Request::CloseChat) << QVariantMap {{"session", -1}} << QVariant()
                                   << int(RequestError::Refused);
}

void TestSimRequests::answers()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, payload);
    QFETCH(QVariant, result);
    QFETCH(int, error);

    signIn();
    Outcome outcome;
    // The test object is the context and outlives the wait, so a missing answer cannot be blamed
    // on a vanished caller.
    send(Request::Kind(kind), payload, this, &outcome);
    // Never from inside the call.
    QVERIFY(!outcome.answered && !outcome.refused);
    QTRY_VERIFY(outcome.answered || outcome.refused);
    // Gives a faulty second callback time to arrive. The two comparisons below would then see both
    // flags set and fail.
    QTest::qWait(10);
    // The expected result alone tells which side must have fired: QVariant(2) demands answered and
    // not refused, QVariant() demands the reverse.
    QCOMPARE(outcome.answered, !result.isNull());
    QCOMPARE(outcome.refused, result.isNull());
    QCOMPARE(outcome.result.toInt(), result.toInt());
    QCOMPARE(int(outcome.error.code), error);
    // A settled request must leave the channel's pending list whether it was answered or refused.
    QCOMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
}

// Both payloads are valid and would succeed on their own, so the first refusal can come from
// failNext alone and the second attempt can be expected to work.
void TestSimRequests::failNextRefusesOneRequest_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("payload");

    QTest::newRow("publish presence") << int(Request::PublishPresence) << QVariantMap {{"state", 12}};
    QTest::newRow("remove a contact") << int(Request::RemoveContact) << QVariantMap {{"id", 2}};
}

void TestSimRequests::failNextRefusesOneRequest()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, payload);

    signIn();
    // Another kind is not touched.
    m_Sim.service->failNext(Request::SetFavourite, RequestError(RequestError::Refused));
    // Armed for one kind while the failure for SetFavourite is also waiting. No SetFavourite is
    // sent in this test, so if failures were not kept apart by kind, the wrong error would turn up
    // here.
    m_Sim.service->failNext(
        Request::Kind(kind), RequestError(RequestError::Unavailable, QStringLiteral("maintenance")));
    Outcome failed;
    send(Request::Kind(kind), payload, this, &failed);
    QTRY_VERIFY(failed.refused);
    // Compares the text as well as the code, so the error given to failNext has to cross the
    // channel whole.
    QCOMPARE(failed.error, RequestError(RequestError::Unavailable, QStringLiteral("maintenance")));
    // Refused before it was handled: the service changed nothing.
    QCOMPARE(m_Sim.service->presence().own(Alice).state, int(PresenceData::Busy));
    // For the "remove a contact" row this is the telling check: a removal handled before the
    // refusal would leave 1.
    QCOMPARE(m_Sim.service->contacts().of(Alice).contacts.size(), 2);

    Outcome next;
    // The same payload again. It succeeds because the armed failure was used up by the first
    // request.
    send(Request::Kind(kind), payload, this, &next);
    QTRY_VERIFY(next.answered);
    QVERIFY(!next.refused);
}

void TestSimRequests::heldAnswersWaitForRelease()
{
    signIn();
    m_Sim.service->hold(Request::PublishPresence);
    Outcome first;
    Outcome second;
    // Serves as a marker: it belongs to a kind that is not held, so its answer shows that the
    // queue has moved past the two held requests.
    Outcome other;
    send(Request::PublishPresence, {{"state", 12}}, this, &first);
    send(Request::PublishPresence, {{"state", 14}}, this, &second);
    send(Request::SetFavourite, {{"id", 1}, {"favourite", true}}, this, &other);
    // Sent last and answered: the two before it would have been answered by now.
    QTRY_VERIFY(other.answered);
    // Without the marker's answer this would prove nothing, because the answers might merely not
    // have arrived yet.
    QVERIFY(!first.answered && !second.answered);
    QCOMPARE(m_Sim.service->heldCount(Request::PublishPresence), 2);
    // Held requests are not handled yet.
    QCOMPARE(m_Sim.service->presence().own(Alice).state, int(PresenceData::Busy));

    m_Sim.service->release(Request::PublishPresence);
    // The held list empties inside release(), while the answers still arrive through the event
    // loop, hence the waiting check below.
    QCOMPARE(m_Sim.service->heldCount(Request::PublishPresence), 0);
    QTRY_VERIFY(second.answered);
    // No wait here: held requests are released in the order they were sent, so once the second is
    // answered the first must be too.
    QVERIFY(first.answered);
    QCOMPARE(first.result.toInt(), 12);
    // State 12 is applied first and 14 after it, so the later one stands. A release in reverse
    // order would leave the state that 12 stands for.
    QCOMPARE(m_Sim.service->presence().own(Alice).state, int(PresenceData::OnCall));
    // The session's own contact learns of the change separately from the request's answer, so it
    // may lag behind and has to be waited for.
    QTRY_COMPARE(m_Sim.session->contactsManager()->getOwnContact()->getPresence()->getInternalPresence(),
        int(PresenceData::OnCall));
}

// The session - its channel, contacts and connection - is deleted while the service holds the
// answer; releasing it afterwards must not touch any of them (the sanitizers watch).
void TestSimRequests::heldAnswerAfterTheSessionEndedReachesNothing()
{
    signIn();
    m_Sim.service->hold(Request::RemoveContact);
    // Shared with the callbacks, so their target stays valid for as long as the channel or the
    // service keeps them, whatever is deleted in between.
    auto outcome = std::make_shared<Outcome>();
    // The context is an object that belongs to the session, so it disappears together with the
    // channel that carries the request.
    Vorn::Contacts::Contacts* contacts = m_Sim.session->contactsManager().data();
    m_Sim.session->getRequestChannel()->send(
        Request::RemoveContact, {{"id", 1}}, contacts, [outcome](const QVariant&) { outcome->answered = true; },
        [outcome](const RequestError&) { outcome->refused = true; });
    // Checked without waiting, because the request reaches the service during send(). It also
    // makes sure that something is held before the session goes.
    QCOMPARE(m_Sim.service->heldCount(Request::RemoveContact), 1);

    // The order matters: releasing first would let the answer start on its way to a living session
    // and miss the case.
    m_Sim.session.reset();
    m_Sim.service->release(Request::RemoveContact);
    // Absence has no signal to wait for, so the event loop is run for a fixed time to let a stray
    // answer show itself.
    QTest::qWait(30);
    QVERIFY(!outcome->answered);
    QVERIFY(!outcome->refused);
    // Nobody was left to ask: the service did not handle it either.
    QCOMPARE(m_Sim.service->contacts().of(Alice).contacts.size(), 2);
}

void TestSimRequests::answerAfterTheCallerIsGoneReachesNothing()
{
    signIn();
    // Keeps the answer on its way long enough for the caller to be destroyed before it arrives.
    m_Sim.service->setLatency(20);
    auto caller = std::make_unique<QObject>();
    Outcome outcome;
    send(Request::PublishPresence, {{"state", 12}}, caller.get(), &outcome);
    caller.reset();
    // Answers come in the order asked: once a later request is answered, the first answer has come too.
    Outcome later;
    send(Request::PublishPresence, {{"state", 12}}, this, &later);
    QTRY_VERIFY(later.answered);
    QVERIFY(!outcome.answered && !outcome.refused);
    // The channel has to drop its entry even when the context is dead; otherwise the first request
    // would still be counted here.
    QCOMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    // The service did what was asked: only the answer had nobody to reach.
    QCOMPARE(m_Sim.service->presence().own(Alice).state, int(PresenceData::Meeting));
}

void TestSimRequests::pendingRequestIsRefusedWhenTheConnectionDrops()
{
    signIn();
    // Keeps the request unanswered, so that the drop finds it pending instead of racing with its
    // answer.
    m_Sim.service->hold(Request::PublishPresence);
    Outcome outcome;
    send(Request::PublishPresence, {{"state", 12}}, this, &outcome);
    // Created before the drop, so that a reconnection completing during the waits below is still
    // counted.
    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    m_Sim.service->dropConnections();
    QTRY_VERIFY(outcome.refused);
    QCOMPARE(outcome.error.code, RequestError::Unavailable);
    // Reconnecting may already have finished while the refusal was awaited.
    QTRY_COMPARE(reconnected.count(), 1);
    // The old connection is gone: releasing it answers nobody twice.
    m_Sim.service->release(Request::PublishPresence);
    // Leaves time for a late success callback, which would set answered beside the refusal already
    // received.
    QTest::qWait(20);
    QVERIFY(!outcome.answered);

    // On the new connection requests are answered again.
    Outcome again;
    // The kind was held earlier in this test, so an answer here also needs that hold to be over.
    send(Request::PublishPresence, {{"state", 4}}, this, &again);
    QTRY_VERIFY(again.answered);
}

void TestSimRequests::requestWithoutConnectionIsRefused()
{
    // A bare channel that was given no connection, so the refusal has to come from the channel
    // itself.
    RequestChannel channel;
    Outcome outcome;
    channel.send(
        Request::PublishPresence, {{"state", 12}}, this, [&outcome](const QVariant&) { outcome.answered = true; },
        [&outcome](const RequestError& error) {
            outcome.refused = true;
            outcome.error = error;
        });
    // Even a refusal that needs no service is delivered later through the event loop, as answers
    // are, so callers can finish their own work first.
    QVERIFY(!outcome.refused);
    QTRY_VERIFY(outcome.refused);
    QCOMPARE(outcome.error.code, RequestError::Unavailable);
    QVERIFY(m_Sim.service->requestLog().isEmpty());
}

void TestSimRequests::requestLogKeepsOrderAndNoSecrets()
{
    signIn();
    Outcome published;
    Outcome removed;
    send(Request::PublishPresence, {{"state", 12}, {"automatic", false}}, this, &published);
    send(Request::RemoveContact, {{"id", 2}}, this, &removed);
    // Waiting for the second request is enough, because answers keep the order of the requests.
    QTRY_VERIFY(removed.answered);
    m_Sim.session->signOut();
    // Sign-out takes a while to finish; the log is read after that so that its last entry is
    // there.
    QTRY_VERIFY(m_Sim.session->isFinished());

    const QList<Request> log = m_Sim.service->requestLog();
    QList<Request::Kind> kinds;
    for (const Request& request : log)
        kinds.append(request.kind);
    // The session reads the account's call services as it signs in.
    QCOMPARE(kinds,
        (QList<Request::Kind> {Request::SignIn, Request::FetchCallServices, Request::PublishPresence,
            Request::RemoveContact, Request::SignOut}));
    // Ids have to rise strictly, which rules out both a repeated id and a log sorted otherwise
    // than by sending.
    for (int i = 1; i < log.size(); ++i)
        QVERIFY(log.at(i).id > log.at(i - 1).id);
    QCOMPARE(log.at(0).payload.value("user").toString(), Alice);
    // Positions follow the list of kinds above: 0 is the sign-in, 2 the presence, 3 the removal.
    // Both payloads are compared whole, so an added or lost key fails.
    QCOMPARE(log.at(2).payload, (QVariantMap {{"state", 12}, {"automatic", false}}));
    QCOMPARE(log.at(3).payload, (QVariantMap {{"id", 2}}));
    // The sign-in was made with this password and is in the log, so the check covers an entry that
    // could have carried it.
    QVERIFY(!SimFixtures::logMentions(*m_Sim.service, QStringLiteral("alice-secret")));
    QCOMPARE(m_Sim.service->requests(Request::RemoveContact).size(), 1);
    QCOMPARE(m_Sim.service->signOutCount(), 1);

    m_Sim.service->clearRequests();
    QVERIFY(m_Sim.service->requestLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestSimRequests)
#include "tst_sim_requests.moc"
