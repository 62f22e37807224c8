// The session's sub-sessions as the user sees and drives them: their list model, the host each is
// connected to, stopping and starting one through the simulated service, refusals included, and what a
// sub-session that signs in after the session brings.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/connection.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sessions/sub_session_model.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Backend::SignInResult;
using Vorn::Contacts::IContact;
using Vorn::Sessions::SubSession;
using Vorn::Sessions::SubSessionModel;

namespace {

// The account every test signs in with. Its domain matters too: an account that gives no login URL
// gets its hosts from the part after the @, so the expected hosts end in example.net.
const QString User = QStringLiteral("x@example.net");

// Every state a sub-session goes through, in order.
struct StateRecord
{
    explicit StateRecord(SubSession* subSession)
    {
        // The lambda writes into this record, so the connection is tied to the context member and
        // ends when the record goes out of scope, even though the sub-session lives on.
        QObject::connect(subSession, &SubSession::stateChanged, &context,
            [this](const SubSession*, SubSession::State state) { states << state; });
    }
    QObject context;
    QList<int> states;
};

// The types of the StopSubSession or StartSubSession requests the service received.
QList<int> askedTypes(const Vorn::Sim::Service& service, Request::Kind kind)
{
    QList<int> types;
    for (const Request& request : service.requests(kind))
        types << request.payload.value(QStringLiteral("type")).toInt();
    return types;
}

} // namespace

// Each test loads an account into the simulated service, signs in, and then drives a sub-session
// through its own methods or makes the service act on it. Results are checked on both sides: the
// client's state, host and signals, and the service's request log and its view of what is up or
// stopped. Answers arrive through the event loop, so the first state after a call is compared
// directly and the later ones are waited for.
class TestSubSessions : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void modelFollowsSubSessions();
    void modelListsTheSessionsSubSessions();
    void hostsFromTheAccount_data();
    void hostsFromTheAccount();
    void stopAndStartThroughTheService_data();
    void stopAndStartThroughTheService();
    void startBringsBackAReconnectingOne();
    void refusals_data();
    void refusals();
    void stoppedStaysStoppedAcrossReconnection();
    void askingWhereItMakesNoSense_data();
    void askingWhereItMakesNoSense();
    void signingOutDuringAStop();
    void serviceRefusesWhatTheAccountLacks();
    void lateSignInIsTakenAsTheSignIns();

private:
    void signIn(const QByteArray& members = QByteArray());
    // Usable only after signIn(), and not after the session has been reset, as it goes through the
    // session pointer.
    SubSession* subSession(int type) const { return m_Sim.session->getSubSession(type); }

    SimSession m_Sim;
};

// QtTest calls this after every test function and after each data row, so requests, held kinds and
// stopped sub-sessions of one row never reach the next.
void TestSubSessions::cleanup()
{
    m_Sim.reset();
}

void TestSubSessions::signIn(const QByteArray& members)
{
    // The argument is a fragment of the account's JSON, not a whole object. Left empty, it becomes
    // a display name only, which leaves all three sub-sessions enabled with hosts taken from the
    // user name.
    m_Sim.load(SimFixtures::oneAccount(members.isEmpty() ? QByteArray("\"displayName\": \"X\"") : members));
    m_Sim.signIn(User, QStringLiteral("p"));
}

void TestSubSessions::modelFollowsSubSessions()
{
    SubSessionModel model;
    // Watching starts while the model is still empty, so the insertions and removals below all
    // happen under it.
    watchModels({&model});
    QCOMPARE(model.roleNames().value(SubSessionModel::SubSessionRole), QByteArray("subSession"));
    // The sub-sessions have no session and the model does not own them: the test deletes them
    // itself further down.
    auto* sip = new SubSession(SubSession::SIP, nullptr);
    auto* xmpp = new SubSession(SubSession::XMPP, nullptr);
    model.add(sip);
    model.add(xmpp);
    model.add(sip);
    model.add(nullptr);
    // Four additions give two rows, because a sub-session already listed and a null one are both
    // ignored. Rows keep the order of adding, so xmpp is row 1.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(
        model.data(model.index(1), SubSessionModel::SubSessionRole).value<QObject*>(), static_cast<QObject*>(xmpp));
    QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());

    // A destroyed sub-session leaves its row.
    delete sip;
    // The row is gone as soon as the delete returns, with no event loop in between, so a view
    // can't read a dangling pointer. The remaining xmpp moves from row 1 to row 0.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.subSessionAt(0), xmpp);
    delete xmpp;
    QCOMPARE(model.rowCount(), 0);
    // A row out of range gives null.
    QVERIFY(!model.subSessionAt(0));
}

void TestSubSessions::modelListsTheSessionsSubSessions()
{
    signIn();
    // A QPointer turns null when its object is destroyed, which is what the last check relies on.
    QPointer<SubSessionModel> model = m_Sim.session->subSessionModel();
    QVERIFY(model);
    watchModels({model.data()});
    QCOMPARE(model->rowCount(), 3);
    // This is the row order the model has to keep, whatever the account.
    const QList<int> types {SubSession::SIP, SubSession::XMPP, SubSession::IVQ};
    for (int row = 0; row < types.size(); ++row) {
        // The role hands out a plain QObject pointer, so it has to be cast back before the
        // comparison.
        auto* listed = qobject_cast<SubSession*>(
            model->data(model->index(row), SubSessionModel::SubSessionRole).value<QObject*>());
        QCOMPARE(listed, subSession(types.at(row)));
    }
    // It dies with the session.
    m_Sim.session.reset();
    QVERIFY(!model);
}

void TestSubSessions::hostsFromTheAccount_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QStringList>("hosts");

    QTest::newRow("login URL") << QByteArray("\"loginUrl\": \"https://dm.example.org/x\"")
                               << QStringList {"sip.dm.example.org", "xmpp.dm.example.org", "dm.example.org"};
    QTest::newRow("user name") << QByteArray("\"displayName\": \"X\"")
                               << QStringList {"sip.example.net", "xmpp.example.net", "example.net"};
    // The two services the account leaves out name no host at all, though the domain could supply
    // one.
    QTest::newRow("calls only") << QByteArray("\"services\": [\"sip\"]") << QStringList {"sip.example.net", "", ""};
}

void TestSubSessions::hostsFromTheAccount()
{
    QFETCH(QByteArray, members);
    QFETCH(QStringList, hosts);
    signIn(members);
    // The type itself is the index into the row's hosts, so the column has to list them in the
    // order of the enum: SIP, XMPP, IVQ.
    for (int type : {SubSession::SIP, SubSession::XMPP, SubSession::IVQ})
        QCOMPARE(subSession(type)->currentHost(), hosts.at(type));
}

void TestSubSessions::stopAndStartThroughTheService_data()
{
    QTest::addColumn<int>("type");
    // The cast is needed: QtTest checks a cell's type against its column's, and an enum value is
    // not an int to it.
    QTest::newRow("SIP") << int(SubSession::SIP);
    QTest::newRow("XMPP") << int(SubSession::XMPP);
    QTest::newRow("IVQ") << int(SubSession::IVQ);
}

void TestSubSessions::stopAndStartThroughTheService()
{
    QFETCH(int, type);
    signIn();
    SubSession* driven = subSession(type);
    // Kept for the end of the test, because stopping empties the current host.
    const QString host = driven->currentHost();
    QVERIFY(!host.isEmpty());
    StateRecord states(driven);
    QSignalSpy hosts(driven, &SubSession::currentHostChanged);

    driven->stop();
    // The state changes within the call itself, before the service has answered. None follows only
    // with the answer.
    QCOMPARE(driven->getState(), SubSession::Disconnecting);
    QTRY_COMPARE(driven->getState(), SubSession::None);
    QCOMPARE(states.states, (QList<int> {SubSession::Disconnecting, SubSession::None}));
    QCOMPARE(askedTypes(*m_Sim.service, Request::StopSubSession), QList<int> {type});
    // Stopped and not up are separate facts at the service: a sub-session can also be down without
    // anyone having stopped it, as in the reconnecting test.
    QVERIFY(m_Sim.service->sessions().isSubSessionStopped(User, type));
    QVERIFY(!m_Sim.service->sessions().isSubSessionUp(User, type));
    // Not connected, it names no host; the others run on.
    QCOMPARE(driven->currentHost(), QString());
    QCOMPARE(hosts.count(), 1);
    for (int other : {SubSession::SIP, SubSession::XMPP, SubSession::IVQ}) {
        if (other != type)
            QCOMPARE(subSession(other)->getState(), SubSession::Connected);
    }

    // Cleared so that the second half is compared on its own: Connecting and Connected, without
    // the two states of the stop.
    states.states.clear();
    driven->start();
    QCOMPARE(driven->getState(), SubSession::Connecting);
    QTRY_COMPARE(driven->getState(), SubSession::Connected);
    QCOMPARE(states.states, (QList<int> {SubSession::Connecting, SubSession::Connected}));
    QCOMPARE(askedTypes(*m_Sim.service, Request::StartSubSession), QList<int> {type});
    QVERIFY(m_Sim.service->sessions().isSubSessionUp(User, type));
    QCOMPARE(driven->currentHost(), host);
    QCOMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
}

void TestSubSessions::startBringsBackAReconnectingOne()
{
    signIn();
    SubSession* sip = subSession(SubSession::SIP);
    // The service takes the sub-session down without a stop having been asked. The client then
    // goes to Reconnecting and, unlike after a stop, keeps its host.
    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::SIP, false));
    QTRY_COMPARE(sip->getState(), SubSession::Reconnecting);
    QCOMPARE(sip->currentHost(), QStringLiteral("sip.example.net"));
    // Start is passed on to the service from Reconnecting, whereas on a connected sub-session it
    // sends nothing.
    sip->start();
    QTRY_COMPARE(sip->getState(), SubSession::Connected);
    QCOMPARE(askedTypes(*m_Sim.service, Request::StartSubSession), QList<int> {SubSession::SIP});
    QVERIFY(m_Sim.service->sessions().isSubSessionUp(User, SubSession::SIP));
}

void TestSubSessions::refusals_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<int>("refusedKind");
    QTest::addColumn<int>("meanwhile");
    QTest::addColumn<int>("after");

    // A refusal leads back to the state before the request: Connected, Disconnecting, Connected
    // for the stop, and None, Connecting, None for the start.
    QTest::newRow("stop refused") << false << int(Request::StopSubSession) << int(SubSession::Disconnecting)
                                  << int(SubSession::Connected);
    QTest::newRow("start refused") << true << int(Request::StartSubSession) << int(SubSession::Connecting)
                                   << int(SubSession::None);
}

void TestSubSessions::refusals()
{
    QFETCH(bool, stopFirst);
    QFETCH(int, refusedKind);
    QFETCH(int, meanwhile);
    QFETCH(int, after);
    signIn();
    SubSession* xmpp = subSession(SubSession::XMPP);
    // This stop has to be finished before the recorder is attached and the failure armed, or its
    // own states would be recorded.
    if (stopFirst) {
        xmpp->stop();
        QTRY_COMPARE(xmpp->getState(), SubSession::None);
    }
    StateRecord states(xmpp);
    const auto kind = Request::Kind(refusedKind);
    m_Sim.service->failNext(kind, RequestError(RequestError::Refused));
    if (kind == Request::StopSubSession)
        xmpp->stop();
    else
        xmpp->start();
    // Waiting for the count rather than the final state matters: the final state equals the
    // starting one, so a check on it alone could pass before anything had happened.
    QTRY_COMPARE(states.states.size(), 2);
    QCOMPARE(states.states, (QList<int> {meanwhile, after}));
    QCOMPARE(askedTypes(*m_Sim.service, kind), QList<int> {SubSession::XMPP});
    // The refused request leaves the service as it was: still up when the stop was refused, still
    // down when the start was.
    QCOMPARE(m_Sim.service->sessions().isSubSessionUp(User, SubSession::XMPP), !stopFirst);
    QCOMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
}

void TestSubSessions::stoppedStaysStoppedAcrossReconnection()
{
    signIn();
    SubSession* ivq = subSession(SubSession::IVQ);
    ivq->stop();
    QTRY_COMPARE(ivq->getState(), SubSession::None);
    StateRecord states(ivq);
    // The spy is set up before the connections drop so that the signal can't be missed.
    QSignalSpy back(m_Sim.session.get(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished);
    m_Sim.service->dropConnections();
    QVERIFY(back.wait());
    // It took no part in the reconnection.
    QCOMPARE(states.states, QList<int>());
    QCOMPARE(subSession(SubSession::SIP)->getState(), SubSession::Connected);
    // The service remembers the stop across the lost connection, and it takes an explicit start to
    // bring the sub-session back.
    QVERIFY(m_Sim.service->sessions().isSubSessionStopped(User, SubSession::IVQ));
    ivq->start();
    QTRY_COMPARE(ivq->getState(), SubSession::Connected);
}

void TestSubSessions::askingWhereItMakesNoSense_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("disabled");

    QTest::newRow("start a connected one") << false << false;
    QTest::newRow("stop a disabled one") << true << true;
    QTest::newRow("start a disabled one") << false << true;
}

void TestSubSessions::askingWhereItMakesNoSense()
{
    QFETCH(bool, stop);
    QFETCH(bool, disabled);
    // Leaving xmpp out of the services is what disables it. An empty argument gives the default
    // account, where it is connected.
    signIn(disabled ? QByteArray("\"services\": [\"sip\", \"ivq\"]") : QByteArray());
    SubSession* xmpp = subSession(SubSession::XMPP);
    QCOMPARE(xmpp->isEnabled(), !disabled);
    const SubSession::State before = xmpp->getState();
    if (stop)
        xmpp->stop();
    else
        xmpp->start();
    // Neither the state nor the request log moves: the sub-session itself turns the call down, and
    // the service is not asked.
    QCOMPARE(xmpp->getState(), before);
    QCOMPARE(m_Sim.service->requests(Request::StopSubSession).size(), 0);
    QCOMPARE(m_Sim.service->requests(Request::StartSubSession).size(), 0);

    // Nor does a sub-session outside a session go anywhere.
    SubSession alone(SubSession::SIP, nullptr);
    alone.stop();
    alone.start();
    QCOMPARE(alone.getState(), SubSession::None);
}

void TestSubSessions::signingOutDuringAStop()
{
    signIn();
    SubSession* sip = subSession(SubSession::SIP);
    m_Sim.service->hold(Request::StopSubSession);
    sip->stop();
    // The sign-out must come while the service already holds the request, otherwise it would not
    // overtake a stop that is really under way.
    QTRY_COMPARE(m_Sim.service->heldCount(Request::StopSubSession), 1);
    QSignalSpy closed(m_Sim.session.get(), &Vorn::Sessions::SessionManager::closed);
    m_Sim.session->signOut();
    QVERIFY(closed.wait());
    // The stop is answered (refused) with nothing left waiting, and the end of the session wins.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    QCoreApplication::processEvents();
    // A refused stop normally returns to Connected. Here the session is over, so the refusal must
    // not bring that state back.
    QCOMPARE(sip->getState(), SubSession::None);
    // The service lets go of the held request only now, after the end of the session. A late
    // answer must not change the state either.
    m_Sim.service->release(Request::StopSubSession);
    QCoreApplication::processEvents();
    QCOMPARE(sip->getState(), SubSession::None);
}

void TestSubSessions::serviceRefusesWhatTheAccountLacks()
{
    // A client that asks for a protocol the account does not have is refused by the service.
    signIn("\"services\": [\"sip\", \"ivq\"]");
    bool refused = false;
    // The request goes straight through the channel because stop() on a disabled sub-session sends
    // nothing. The flag is set only by the code Refused, so success or another error would let the
    // wait below run out.
    m_Sim.session->getRequestChannel()->send(Request::StopSubSession, {{QStringLiteral("type"), int(SubSession::XMPP)}},
        this, nullptr, [&refused](const RequestError& error) { refused = error.code == RequestError::Refused; });
    QTRY_VERIFY(refused);
    QVERIFY(!m_Sim.service->sessions().isSubSessionStopped(User, SubSession::XMPP));
}

// What the calls' sub-session signing in late carries reaches the session as if it had come with the
// sign-in: its host, the user's own address, history, and a busy lamp the sign-in did not have.
void TestSubSessions::lateSignInIsTakenAsTheSignIns()
{
    signIn();
    Vorn::Sessions::SessionManager& session = *m_Sim.session;
    QVERIFY(!session.getBlfController());
    QSignalSpy busyLampAdded(&session, &Vorn::Sessions::SessionManagerBase::busyLampAdded);
    const int historyBefore = session.historyRecords().size();
    // The inner lambda holds its own copy of the details, so changing them for the second call
    // does not touch the first.
    const auto tell = [this](const SignInResult& details) {
        m_Sim.service->tellSignedIn(User, [details](Vorn::Backend::Connection* connection) {
            emit connection->subSessionSignedIn(SubSession::SIP, details);
        });
    };
    Vorn::History::Record call;
    call.id = QStringLiteral("late-call");
    call.type = Vorn::History::Record::Call;
    SignInResult details;
    details.services = QStringList {QStringLiteral("sip")};
    // This replaces sip.example.net, the host derived at sign-in, so the change of host shows that
    // the details have arrived.
    details.subSessionHosts.insert(SubSession::SIP, QStringLiteral("pbx.example.net"));
    details.own.properties.insert(Vorn::Contacts::Properties::Uri, QStringLiteral("sip:x@pbx.example.net"));
    details.history = {call};
    details.busyLamp = true;
    details.busyLampLines = {QVariantMap {{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Bob")},
        {QStringLiteral("number"), QStringLiteral("2002")}, {QStringLiteral("state"), int(IContact::BlfAvailable)}}};
    tell(details);

    // Only the host is waited for. The address, the history and the busy lamp are checked right
    // after it, so they have to be in place by the time the wait sees the new host.
    QTRY_COMPARE(subSession(SubSession::SIP)->currentHost(), QStringLiteral("pbx.example.net"));
    IContact* own = session.contactsManager()->getOwnContact();
    QCOMPARE(own->propertyText(Vorn::Contacts::Properties::Uri), QStringLiteral("sip:x@pbx.example.net"));
    // What the sign-in gave stays.
    QCOMPARE(own->propertyText(Vorn::Contacts::Properties::DisplayName), QStringLiteral("X"));
    QCOMPARE(session.historyRecords().size(), historyBefore + 1);
    QCOMPARE(session.historyRecords().last().id, call.id);
    QVERIFY(session.getBlfController());
    QCOMPARE(busyLampAdded.size(), 1);
    // The controller tells it is ready from the event loop, possibly already while the checks above
    // waited: wait for the state, not for the signal.
    QTRY_VERIFY(session.getBlfController()->isReady());
    const QList<IContact*> lines = session.contactsManager()->getBusyLampContacts();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first()->propertyText(Vorn::Contacts::Properties::WorkPhone), QStringLiteral("2002"));
    QCOMPARE(int(lines.first()->getBlfState()), int(IContact::BlfAvailable));
    // The lamp follows the connection's reports from then on.
    QVariantMap busy = details.busyLampLines.first().toMap();
    // The report repeats the whole line, with the same id 1, and only its state is replaced.
    busy.insert(QStringLiteral("state"), int(IContact::BlfBusyInCall));
    m_Sim.service->tellSignedIn(
        User, [busy](Vorn::Backend::Connection* connection) { emit connection->busyLampLineChanged(busy); });
    QTRY_COMPARE(int(lines.first()->getBlfState()), int(IContact::BlfBusyInCall));

    // Calls signing in again bring their history again: only what is new is added; the lamp stays the one.
    Vorn::History::Record next = call;
    next.id = QStringLiteral("next-call");
    // The first call comes again under the same id and must not be added twice: the total is two
    // more than before, not three. The details also still carry the busy lamp and its line, which
    // must give neither a second signal nor a second contact.
    details.history = {call, next};
    tell(details);
    QTRY_COMPARE(session.historyRecords().size(), historyBefore + 2);
    QCOMPARE(session.historyRecords().last().id, next.id);
    QCOMPARE(busyLampAdded.size(), 1);
    QCOMPARE(session.contactsManager()->getBusyLampContacts().size(), 1);
}

// Provides the application object and with it the event loop that the waiting checks and the
// simulated service's answers depend on.
QTEST_MAIN(TestSubSessions)
#include "tst_sub_sessions.moc"
