// The call-centre agent through the simulated service: the handler's answers and their order, the
// queue model over them (and over queues that are replaced or deleted), publishing what the user
// chose and what the service keeps or refuses, and the demo's agent.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/models/call_center_agent_model.h"
#include "vorn/services/call_center_agent_handler.h"
#include "vorn/services/call_center_agent_queue.h"
#include "vorn/sim/call_centre_domain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Models::CallCenterAgentModel;
using Vorn::Services::CallCenterAgentHandler;
using Vorn::Services::CallCenterAgentQueue;

namespace {

// The one account that signIn() signs in. It is also the key for asking the service what it holds
// for the agent, so it has to match the account that oneAccount() sets up.
const QString User = QStringLiteral("x@example.net");

// Codes required; the third queue has no name and may not be left.
const QByteArray Agent = SimFixtures::json(
    "'callCentre': {'state': 2, 'unavailableCode': '1', 'unavailableCodes': {'1': 'Lunch', '2': 'Meeting'},"
    " 'codesRequired': true, 'defaultReason': '1', 'queues': ["
    " {'id': 'q1', 'name': 'Sales', 'number': '+49 1', 'available': true},"
    " {'id': 'q2', 'name': 'Support <b>', 'number': '+49 2'},"
    " {'id': 'q3', 'number': '+49 3', 'available': true, 'logOffAllowed': false}]}");

// Reduces the queues to their ids in list order, so one comparison checks both which queues are
// there and how they are sorted.
QStringList queueIds(const QList<CallCenterAgentQueue*>& queues)
{
    QStringList ids;
    for (const CallCenterAgentQueue* queue : queues)
        ids << queue->getServiceUserId();
    return ids;
}

} // namespace

class TestCallCenterAgent : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, so no row sees the
    // session or model of the one before.
    void cleanup()
    {
        // The model goes first because its rows point at queues that belong to the session's
        // handler. The opposite order is tried on purpose in goneHandlerEmptiesTheModel().
        m_Model.reset();
        m_Sim.reset();
    }
    void sessionHasAHandlerOnlyForAnAgent_data();
    void sessionHasAHandlerOnlyForAnAgent();
    void fetchAnswersInOrder();
    void queueWithoutANameFromTheService();
    void failingFetch();
    void modelFollowsTheHandler();
    void secondFetchReplacesTheQueues();
    void goneHandlerEmptiesTheModel();
    void publish_data();
    void publish();
    void failingPublishKeepsTheServiceState();
    void publishLeavesOutQueuesOfOtherLists();
    void demoAgent();

private:
    // The returned handler belongs to the session: do not delete it, and do not use it once
    // m_Sim.session is reset. It is null when the members have no 'callCentre' entry.
    CallCenterAgentHandler* signIn(const QByteArray& members = Agent)
    {
        m_Sim.load(SimFixtures::oneAccount(members));
        m_Sim.signIn(User, QStringLiteral("p"));
        return m_Sim.session->getCallCenterAgentHandler();
    }
    // A model connected as the dialog connects it.
    CallCenterAgentModel* model(CallCenterAgentHandler* handler)
    {
        // No parent is given because m_Model is the owner. The model is watched while still empty,
        // before the connections below can bring it a queue list.
        m_Model = std::make_unique<CallCenterAgentModel>(nullptr);
        watchModels({m_Model.get()});
        // Both signals are needed: the first brings the queues without names, the second brings
        // each name later under the queue's id.
        connect(handler, &CallCenterAgentHandler::callCenterQueuesParsed, m_Model.get(),
            &CallCenterAgentModel::callCenterDetailsReceived);
        connect(handler, &CallCenterAgentHandler::callCenterAgentQueueNameReceived, m_Model.get(),
            &CallCenterAgentModel::onCallCenterAgentQueueNameReceived);
        return m_Model.get();
    }
    // Runs one complete fetch, so that callers can read queues and names right afterwards. It
    // suits only fetches that succeed, since it waits for the signal that closes the name
    // requests.
    static void fetch(CallCenterAgentHandler* handler)
    {
        // The spy exists before the request goes out, so the closing signal cannot be missed.
        // wait() runs the event loop, which lets the simulated answers arrive.
        QSignalSpy all(handler, &CallCenterAgentHandler::allQueueNamesReceived);
        handler->fetchCallCenterAgentDetails();
        QVERIFY(all.wait());
    }

    // Declared before m_Model, so that on destruction the model goes first here too, as in
    // cleanup().
    SimSession m_Sim;
    std::unique_ptr<CallCenterAgentModel> m_Model;
};

void TestCallCenterAgent::sessionHasAHandlerOnlyForAnAgent_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("agent");
    QTest::newRow("agent") << Agent << true;
    // An empty 'callCentre' object still makes an agent: the entry itself decides, not the queues
    // in it.
    QTest::newRow("agent without queues") << SimFixtures::json("'callCentre': {}") << true;
    QTest::newRow("no agent") << SimFixtures::json("'displayName': 'X'") << false;
}

void TestCallCenterAgent::sessionHasAHandlerOnlyForAnAgent()
{
    QFETCH(QByteArray, members);
    QFETCH(bool, agent);
    CallCenterAgentHandler* handler = signIn(members);
    QCOMPARE(handler != nullptr, agent);
    // The session as parent is what ties the handler's lifetime to it.
    // goneHandlerEmptiesTheModel() depends on that.
    if (handler)
        QCOMPARE(handler->parent(), m_Sim.session.get());
}

void TestCallCenterAgent::fetchAnswersInOrder()
{
    CallCenterAgentHandler* handler = signIn();
    // The three signals write into one list because their order relative to each other matters,
    // and separate spies would not show it.
    QStringList told;
    connect(handler, &CallCenterAgentHandler::callCenterQueuesParsed, this,
        [&told](const QList<CallCenterAgentQueue*>& queues) {
            // The names are read while the signal is being delivered. Read after the fetch, the
            // same queue objects would already carry their names and the check for empty ones
            // would fail.
            QStringList names;
            for (const CallCenterAgentQueue* queue : queues)
                names << queue->getServiceUserId() + "=" + queue->getQueueName();
            told << "parsed " + names.join(",");
        });
    connect(handler, &CallCenterAgentHandler::callCenterAgentQueueNameReceived, this,
        [&told](const QString& id, const QString& name) { told << "name " + id + "=" + name; });
    connect(handler, &CallCenterAgentHandler::allQueueNamesReceived, this, [&told] { told << "all"; });
    fetch(handler);

    // The list comes without names; a queue the service does not name keeps none.
    QCOMPARE(told, (QStringList {"parsed q1=,q2=,q3=", "name q1=Sales", "name q2=Support <b>", "all"}));
    // The keys are the numbers the service uses for the state, so the fixture's state 2 must come
    // out as "Unavailable" below.
    QCOMPARE(handler->getACDStatusMap(),
        (QMap<int, QString> {{0, "Sign-In"}, {1, "Available"}, {2, "Unavailable"}, {3, "Wrap-Up"}, {4, "Sign-Out"}}));
    QCOMPARE(handler->getCurrentACDStatus(), QStringLiteral("Unavailable"));
    QCOMPARE(handler->getCurrentACDUnavailableCode(), QStringLiteral("1"));
    QCOMPARE(handler->getACDUnavailableCodes(), (QMap<QString, QString> {{"1", "Lunch"}, {"2", "Meeting"}}));
    QVERIFY(handler->getAgentUnavailableCodesRequired());
    QCOMPARE(handler->getDefaultUnavailableReason(), QStringLiteral("1"));
    QVERIFY(!handler->getIsOnlyBasicAgent());
    const QList<CallCenterAgentQueue*> queues = handler->queues();
    QCOMPARE(queueIds(queues), (QStringList {"q1", "q2", "q3"}));
    QCOMPARE(queues.at(1)->getPhoneNumber(), QStringLiteral("+49 2"));
    // The fixture leaves out some members on purpose. Without 'available' a queue counts as not
    // joined (q2), and without 'logOffAllowed' it may be left (q1).
    QCOMPARE(queues.at(0)->getAvailable(), true);
    QCOMPARE(queues.at(1)->getAvailable(), false);
    QCOMPARE(queues.at(2)->getIsLogOffAllowed(), false);
    QCOMPARE(queues.at(0)->getIsLogOffAllowed(), true);
    // Each of the three queues is asked for, q3 included, although only two name signals came. A
    // missing name is therefore found out by asking, and it does not hold up the closing signal.
    QCOMPARE(m_Sim.service->requests(Request::FetchCallCentreQueueName).size(), 3);
}

void TestCallCenterAgent::queueWithoutANameFromTheService()
{
    CallCenterAgentHandler* handler = signIn();
    CallCenterAgentModel* queues = model(handler);
    // Only the next request of this kind fails. Names are asked for in list order, so it hits q1
    // and leaves q2 alone. The fetch must still finish, or the wait in fetch() would time out.
    m_Sim.service->failNext(Request::FetchCallCentreQueueName, RequestError(RequestError::Unavailable));
    fetch(handler);
    // The first name did not come: its row shows the service user id.
    QCOMPARE(handler->queues().at(0)->getQueueName(), QString());
    QCOMPARE(queues->index(0).data().toString(), QStringLiteral("q1"));
    QCOMPARE(queues->index(1).data().toString(), QStringLiteral("Support <b>"));
}

void TestCallCenterAgent::failingFetch()
{
    CallCenterAgentHandler* handler = signIn();
    CallCenterAgentModel* queues = model(handler);
    // The helper fetch() is no use here: a failed fetch ends with this error signal, and
    // allQueueNamesReceived does not come.
    QSignalSpy failed(handler, &CallCenterAgentHandler::errorReceivingCallCenterAgentData);
    QSignalSpy all(handler, &CallCenterAgentHandler::allQueueNamesReceived);
    m_Sim.service->failNext(Request::FetchCallCentreAgent, RequestError(RequestError::Unavailable));
    handler->fetchCallCenterAgentDetails();
    QVERIFY(failed.wait());
    QCOMPARE(all.count(), 0);
    QCOMPARE(queues->rowCount(), 0);
    // The status names come with the agent's data, so they stay empty as well when that request
    // fails.
    QVERIFY(handler->getACDStatusMap().isEmpty());
}

void TestCallCenterAgent::modelFollowsTheHandler()
{
    CallCenterAgentHandler* handler = signIn();
    CallCenterAgentModel* queues = model(handler);
    // Watching starts before the fetch, so the count of two also proves that filling in the three
    // rows is not reported as dataChanged, and that unnamed q3 causes no change.
    QSignalSpy changed(queues, &QAbstractItemModel::dataChanged);
    fetch(handler);
    QCOMPARE(queues->rowCount(), 3);
    QCOMPARE(changed.count(), 2); // the two names
    for (int row = 0; row < 3; ++row) {
        // Role 367 is the one that roleNames() calls "queue". It hands out the handler's own queue
        // object, not a copy, so the pointers must be equal row by row.
        QObject* object = queues->index(row).data(367).value<QObject*>();
        QCOMPARE(object, handler->queues().at(row));
    }
    QCOMPARE(queues->roleNames().value(367), QByteArray("queue"));
    QCOMPARE(queues->index(0).data().toString(), QStringLiteral("Sales"));
    QCOMPARE(queues->index(2).data().toString(), QStringLiteral("q3"));
    QCOMPARE(queues->getCallCenterAgentQueues(), handler->queues());
}

void TestCallCenterAgent::secondFetchReplacesTheQueues()
{
    CallCenterAgentHandler* handler = signIn();
    CallCenterAgentModel* queues = model(handler);
    fetch(handler);
    // These raw pointers are good only until the second fetch. After it the list may not be
    // dereferenced, which is why the check for deletion goes through QPointer, which turns null
    // when its object dies.
    const QList<CallCenterAgentQueue*> first = handler->queues();
    QList<QPointer<CallCenterAgentQueue>> guarded;
    for (CallCenterAgentQueue* queue : first)
        guarded << queue;
    // A model that missed the new list still never holds a deleted queue.
    CallCenterAgentModel stale(nullptr);
    // This model is not connected to the handler. It gets its list by hand below and hears nothing
    // of the replacement, so it has to notice the deletion of its queues by itself.
    watchModels({&stale});
    stale.callCenterDetailsReceived(first);

    fetch(handler);
    // By the time the second fetch has finished, the handler has deleted the first set, so each
    // guard must be null.
    for (const QPointer<CallCenterAgentQueue>& queue : guarded)
        QVERIFY(queue.isNull());
    QCOMPARE(queues->rowCount(), 3);
    QCOMPARE(queues->getCallCenterAgentQueues(), handler->queues());
    QCOMPARE(stale.rowCount(), 0);
    QVERIFY(stale.getCallCenterAgentQueues().isEmpty());
}

void TestCallCenterAgent::goneHandlerEmptiesTheModel()
{
    CallCenterAgentHandler* handler = signIn();
    CallCenterAgentModel* queues = model(handler);
    fetch(handler);
    QCOMPARE(queues->rowCount(), 3);
    // The session goes, and its handler with it.
    m_Sim.session.reset();
    // Only the model may be touched from here on: it belongs to m_Model, while the handler and its
    // queues are gone. Its rows must have left together with the queues.
    QCOMPARE(queues->rowCount(), 0);
}

// In the rows the first three values are what the user chose. The rest is the expected outcome:
// whether the publish succeeds, then the state, code and queue choices that the service holds.
void TestCallCenterAgent::publish_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QList<bool>>("available"); // of the queues q1, q2, q3
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("state"); // what the service holds afterwards
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<bool>>("stored");

    // The same availability as in the Agent fixture. Rows that are refused expect it back together
    // with state 2 and code "1", which shows that a refusal changes nothing at all.
    const QList<bool> fetched {true, false, true};
    QTest::newRow("unavailable for a meeting") << "Unavailable"
                                               << "2" << fetched << true << 2 << "2" << fetched;
    // The code was "1" before. Leaving the unavailable state empties it instead of keeping the old
    // reason.
    QTest::newRow("available clears the code") << "Available"
                                               << "" << fetched << true << 1 << "" << fetched;
    // An empty status means that state and code stay as they are, so 2 and "1" remain. Only the
    // queues change: q1 is left, q2 is joined, q3 stays joined.
    QTest::newRow("queues only") << ""
                                 << "" << QList<bool> {false, true, true} << true << 2 << "1"
                                 << QList<bool> {false, true, true};
    QTest::newRow("unknown state") << "Busy"
                                   << "" << fetched << false << 2 << "1" << fetched;
    // Refused because the fixture sets 'codesRequired'. The service does not fall back on the
    // default reason "1".
    QTest::newRow("unavailable without a required code") << "Unavailable"
                                                         << "" << fetched << false << 2 << "1" << fetched;
    QTest::newRow("unknown code") << "Unavailable"
                                  << "7" << fetched << false << 2 << "1" << fetched;
    // Only q3 is at fault, but the valid parts fall with it: the state does not become 1, q1 is
    // not left and q2 is not joined.
    QTest::newRow("leaving a queue that may not be left")
        << "Available"
        << "" << QList<bool> {false, true, false} << false << 2 << "1" << fetched;
}

void TestCallCenterAgent::publish()
{
    QFETCH(QString, status);
    QFETCH(QString, reason);
    QFETCH(QList<bool>, available);
    QFETCH(bool, success);
    QFETCH(int, state);
    QFETCH(QString, code);
    QFETCH(QList<bool>, stored);

    CallCenterAgentHandler* handler = signIn();
    fetch(handler);
    const QList<CallCenterAgentQueue*> queues = handler->queues();
    // This edits the handler's own queue objects. The service learns of it only through the
    // publish below.
    for (int i = 0; i < queues.size(); ++i)
        queues.at(i)->setAvailable(available.at(i));
    QSignalSpy published(handler, &CallCenterAgentHandler::callCenterAgentDataPublished);
    handler->putCallCenterAgentDetails(status, reason, queues);
    QVERIFY(published.wait());
    QCOMPARE(published.first().first().toBool(), success);

    // Checked for the refused rows too: the handler passes on even an unknown status or code, and
    // the decision is left to the service.
    const QVariantMap payload = m_Sim.service->requests(Request::PublishCallCentreAgent).last().payload;
    QCOMPARE(payload.value("status").toString(), status);
    QCOMPARE(payload.value("reason").toString(), reason);
    QCOMPARE(payload.value("queues").toList().size(), 3);

    // Read only after the signal, when the service has dealt with the request. It is compared for
    // each row, since a refusal must leave the stored agent untouched.
    const Vorn::Sim::CallCentreDomain::Agent held = m_Sim.service->callCentre().agent(User);
    QCOMPARE(held.state, state);
    QCOMPARE(held.unavailableCode, code);
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(held.queues.at(i).available, stored.at(i));
    // After a success the handler's status must match the stored number by name, for example 1
    // gives "Available". What the handler keeps after a failure is checked in the next test.
    if (success) {
        // The handler holds what the service answered.
        QCOMPARE(handler->getCurrentACDStatus(), held.stateNames.at(state));
        QCOMPARE(handler->getCurrentACDUnavailableCode(), code);
    }
}

void TestCallCenterAgent::failingPublishKeepsTheServiceState()
{
    CallCenterAgentHandler* handler = signIn();
    fetch(handler);
    QSignalSpy published(handler, &CallCenterAgentHandler::callCenterAgentDataPublished);
    // Here the request itself fails and the service does not judge the content. The handler
    // reports it through the same signal as a refusal, with false.
    m_Sim.service->failNext(Request::PublishCallCentreAgent, RequestError(RequestError::Unavailable));
    handler->putCallCenterAgentDetails(QStringLiteral("Available"), QString(), handler->queues());
    QVERIFY(published.wait());
    QCOMPARE(published.first().first().toBool(), false);
    QCOMPARE(m_Sim.service->callCentre().agent(User).state, 2);
    // The handler must not take over the wished status in advance: it changes only when the
    // service has accepted it.
    QCOMPARE(handler->getCurrentACDStatus(), QStringLiteral("Unavailable"));

    // Asked again, it goes through.
    handler->putCallCenterAgentDetails(QStringLiteral("Available"), QString(), handler->queues());
    // The spy still holds the first emission. wait() waits for a further one, and last() picks the
    // new result where first() would give the old false.
    QVERIFY(published.wait());
    QCOMPARE(published.last().first().toBool(), true);
    QCOMPARE(m_Sim.service->callCentre().agent(User).state, 1);
}

void TestCallCenterAgent::publishLeavesOutQueuesOfOtherLists()
{
    CallCenterAgentHandler* handler = signIn();
    fetch(handler);
    // It has the id of a real queue but is not one of the handler's objects, so a matching id
    // alone must not be enough to get it published.
    CallCenterAgentQueue foreign(QStringLiteral("q2"), QString(), true, true, nullptr);
    QSignalSpy published(handler, &CallCenterAgentHandler::callCenterAgentDataPublished);
    // The foreign queue stands first, so the test also shows that leaving it out does not end the
    // pass over the list: q1 behind it is still sent.
    handler->putCallCenterAgentDetails(QString(), QString(), {&foreign, handler->queues().at(0)});
    QVERIFY(published.wait());
    const QVariantList sent
        = m_Sim.service->requests(Request::PublishCallCentreAgent).last().payload.value("queues").toList();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toMap().value("id").toString(), QStringLiteral("q1"));
    // Had the foreign queue been sent as available, q2 would now be joined. It keeps the false it
    // had in the fixture.
    QCOMPARE(m_Sim.service->callCentre().agent(User).queues.at(1).available, false);
}

// Checks the demo data file itself, on a service of its own without a session, so that an edit to
// the file cannot quietly take away what the demo needs.
void TestCallCenterAgent::demoAgent()
{
    Vorn::Sim::Service service;
    QString error;
    // The path is built from the environment variable ZARN_SOURCE_DIR, so that has to be set to
    // the source tree for the test to run. If loading fails, the loader's own message is shown.
    QVERIFY2(
        service.loadFile(qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/data/demo_service.json"), &error),
        qPrintable(error));
    const QString agent = QStringLiteral("agent@zarn.example");
    QVERIFY(service.callCentre().isAgent(agent));
    QVERIFY(!service.callCentre().isAgent(QStringLiteral("demo@zarn.example")));
    QCOMPARE(service.account(agent)->config, QStringLiteral("Zarn Agent"));
    QCOMPARE(service.account(agent)->password, QStringLiteral("demo"));
    const Vorn::Sim::CallCentreDomain::Agent held = service.callCentre().agent(agent);
    QCOMPARE(held.queues.size(), 3);
    // Counts the queues that may not be left. Exactly one of the three has to be of that kind, so
    // the demo shows both sorts.
    int fixed = 0;
    for (const Vorn::Sim::CallCentreDomain::Queue& queue : held.queues)
        fixed += queue.logOffAllowed ? 0 : 1;
    QCOMPARE(fixed, 1);
    QVERIFY(!held.unavailableCodes.isEmpty());
}

QTEST_GUILESS_MAIN(TestCallCenterAgent)
#include "tst_call_center_agent.moc"
