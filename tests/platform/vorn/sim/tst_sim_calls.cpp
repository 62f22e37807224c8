// The calls domain as a signed-in session lives it: a call placed or ringing in becomes a
// communication session with its call, what the user does to a call only asks the service and
// shows when the service reports back, tones reach the service without entering the program's log,
// and a reconnection brings the calls up to date.
#include "support/log_capture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/test_main.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/history_domain.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QString User = QStringLiteral("x@example.net");
// The same text as Ada's work number in Contacts, which is how a call to or from it finds contact
// 1.
const QString AdaNumber = QStringLiteral("+49 30 1");

// A run of members without enclosing braces, so that a test can append more to it, as in Contacts
// + json(", 'calls': {...}").
const QByteArray Contacts
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'numbers': {'work': '+49 30 1'}}]");

} // namespace

// The tests play both sides. What the user does goes through the session's call object and travels
// as a request; what the other party or the network does is called directly on the service through
// calls(). A session and its call on the service share one id, which is how the tests get from one
// to the other.
class TestSimCalls : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void placedCallRingsUntilTheOtherPartyAnswers();
    void fixtureAnswersPlacedCalls();
    void userActionsShowWhenTheServiceReports_data();
    void userActionsShowWhenTheServiceReports();
    void refusedActionsChangeNothing_data();
    void refusedActionsChangeNothing();
    void tonesReachTheServiceButNotTheLog();
    void incomingCallIsAnsweredOrEndsRemotely();
    void callUnderWayAtSignInComesAsANewOne();
    void reconnectionBringsTheCallsUpToDate();
    void endedCallsLeaveACallLog();
    void unansweredCallEndsMissedAfterTheRingTime();
    void signOutEndsTheCallsBeforeItCompletes();
    void anotherClientOfTheAccountKeepsTheCalls();

private:
    void signIn(const QByteArray& members = Contacts);
    // Places a call to the address and waits for its session.
    CommunicationSession* place(const QString& address, const QString& media = QStringLiteral("audio"));
    // A call to Ada, connected.
    CommunicationSession* connected();
    // Needs a signed-in session, whereas calls() needs only a loaded service and can be used
    // before the sign-in.
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    Vorn::Sim::CallsDomain& calls() const { return m_Sim.service->calls(); }

    SimSession m_Sim;
};

void TestSimCalls::cleanup()
{
    // Takes the service away with the session, so calls and history entries do not carry over into
    // the next row or test.
    m_Sim.reset();
}

void TestSimCalls::signIn(const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
}

// Returns null when no session appears in time. The new session is recognised only by the list
// having grown and is taken from its end, so nothing else may ring in while this waits.
CommunicationSession* TestSimCalls::place(const QString& address, const QString& media)
{
    const int before = controller()->commsList().size();
    // No callbacks are given: the new session in the controller's list is the sign that the
    // request worked.
    controller()->getRequestChannel()->send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {address}}, {QStringLiteral("media"), media}}, controller(), nullptr,
        nullptr);
    if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
        return nullptr;
    return controller()->commsList().last();
}

CommunicationSession* TestSimCalls::connected()
{
    CommunicationSession* session = place(AdaNumber);
    if (!session)
        return nullptr;
    // Plays the other party picking up. The state is then waited for on the session, because the
    // report still has to travel from the service to the client.
    calls().connectCall(User, session->getId());
    const bool up = QTest::qWaitFor([session] { return session->callState() == CallBasePtr::InACall; });
    return up ? session : nullptr;
}

void TestSimCalls::placedCallRingsUntilTheOtherPartyAnswers()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QVERIFY(session->getCall());
    // The cast is needed because callState() gives an int and QCOMPARE wants both sides of one
    // type.
    QCOMPARE(session->callState(), int(CallBasePtr::WaitingForThem));
    QVERIFY(session->callActive());
    QVERIFY(session->getContact());
    QCOMPARE(session->getContact()->getId(), 1);
    // No valid time until the call is answered, so a ringing call shows no duration.
    QVERIFY(!session->getCall()->timer().isValid());

    // Answered a minute and a half ago: the timer counts from then.
    calls().connectCall(User, session->getId(), QDateTime::currentDateTimeUtc().addSecs(-95));
    QTRY_COMPARE(session->callState(), int(CallBasePtr::InACall));
    // The timer is a time of day counted from midnight, so 00:01:35 gives 95 seconds. Counting
    // from when the client heard of the answer would give about 0. The upper bound leaves five
    // seconds for a slow run.
    const int seconds = QTime(0, 0).secsTo(session->getCall()->timer());
    QVERIFY2(seconds >= 95 && seconds < 100, qPrintable(QString::number(seconds)));
    // The timer has to move on by itself: nothing happens on the service now, yet a change must be
    // signalled within 1.5 s.
    QSignalSpy ticks(session->getCall(), &CallBasePtr::timerChanged);
    QVERIFY(ticks.wait(1500));
}

void TestSimCalls::fixtureAnswersPlacedCalls()
{
    // With this member the service answers the call itself after 20 ms, so connectCall() is not
    // needed here.
    signIn(Contacts + SimFixtures::json(", 'calls': {'answerAfterMs': 20}"));
    CommunicationSession* session = place(AdaNumber, QStringLiteral("video"));
    QVERIFY(session);
    // The type follows the media named in the StartCall request.
    QCOMPARE(session->getCall()->getType(), int(CallBasePtr::VideoCall));
    QTRY_COMPARE(session->callState(), int(CallBasePtr::InACall));
    QVERIFY(session->getCall()->timer().isValid());
}

void TestSimCalls::userActionsShowWhenTheServiceReports_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("muted");

    QTest::newRow("hold") << "hold" << int(Request::HoldCall) << int(CallBasePtr::OnHold) << false;
    // Resuming is a HoldCall request as well, just as unmuting is a MuteCall one, so the kind
    // alone does not tell the two directions apart. State and muted are what the call shows in the
    // end.
    QTest::newRow("hold and resume") << "resume" << int(Request::HoldCall) << int(CallBasePtr::InACall) << false;
    QTest::newRow("mute") << "mute" << int(Request::MuteCall) << int(CallBasePtr::InACall) << true;
    QTest::newRow("mute and unmute") << "unmute" << int(Request::MuteCall) << int(CallBasePtr::InACall) << false;
    QTest::newRow("hang up") << "close" << int(Request::EndCall) << int(CallBasePtr::NotInACall) << false;
}

void TestSimCalls::userActionsShowWhenTheServiceReports()
{
    QFETCH(QString, action);
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(bool, muted);
    signIn();
    // Guarded, because hanging up destroys the session and the test waits for the pointer to
    // become null.
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    CallBasePtr* call = session->getCall();
    // The first step of a pair, done and reported.
    if (action == "resume" || action == "unmute") {
        action == "resume" ? call->hold() : call->muteMicrophone();
        // One condition serves both pairs: the call is held before a resume, or muted before an
        // unmute. Going on earlier would send the second step before the first one was reported.
        QTRY_VERIFY(call->getCallState() == CallBasePtr::OnHold || call->isMicrophoneMuted());
    }
    // The first step of a pair was a request of the same kind, so without this the count of 1
    // below would already be met by it, for example by the hold before a resume.
    m_Sim.service->clearRequests();
    QSignalSpy closed(call, &CallBasePtr::closed);
    // Slots are called by name. The row's action is the slot's name for hold, resume and close;
    // only the two microphone actions need translating.
    QMetaObject::invokeMethod(call,
        action == "mute"         ? "muteMicrophone"
            : action == "unmute" ? "unmuteMicrophone"
                                 : qPrintable(action));
    // Nothing changes before the service answers.
    const int stateBefore = call->getCallState();
    const bool mutedBefore = call->isMicrophoneMuted();
    // The request is sent from the event loop's point of view later than the call to the slot, so
    // it is waited for.
    QTRY_COMPARE(m_Sim.service->requests(Request::Kind(kind)).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::Kind(kind)).first().payload.value("session").toInt(), session->getId());
    // The service has the request by now, yet the call still shows its old values: the client does
    // not run ahead of the report.
    QCOMPARE(call->getCallState(), stateBefore);
    QCOMPARE(call->isMicrophoneMuted(), mutedBefore);

    if (state == CallBasePtr::NotInACall) {
        QTRY_COMPARE(closed.size(), 1);
        // Nothing else was under way in the session: it goes.
        QTRY_VERIFY(!session);
        QVERIFY(calls().calls(User).isEmpty());
        return;
    }
    QTRY_COMPARE(call->getCallState(), state);
    QTRY_COMPARE(call->isMicrophoneMuted(), muted);
    // The service's own record must agree with what the client shows.
    QCOMPARE(calls().call(User, session->getId())->state, state);
}

void TestSimCalls::refusedActionsChangeNothing_data()
{
    // Each row acts on a call that was placed and not answered, a state in which the service
    // refuses the action.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kind");
    QTest::newRow("hold a ringing call") << "hold" << int(Request::HoldCall);
    QTest::newRow("resume a call not held") << "resume" << int(Request::HoldCall);
    QTest::newRow("answer an outgoing call") << "accept" << int(Request::AnswerCall);
    QTest::newRow("mute a ringing call") << "muteMicrophone" << int(Request::MuteCall);
    QTest::newRow("tones before the call connects") << "tones" << int(Request::SendDtmf);
}

void TestSimCalls::refusedActionsChangeNothing()
{
    QFETCH(QString, action);
    QFETCH(int, kind);
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    CallBasePtr* call = session->getCall();
    // appendDTMFSequence() takes an argument, while the call by name below passes none.
    if (action == "tones")
        call->appendDTMFSequence(QStringLiteral("12"));
    else
        QMetaObject::invokeMethod(call, qPrintable(action));
    // The client does not hold the action back: the request reaches the service, and it is the
    // service that turns it down.
    QTRY_COMPARE(m_Sim.service->requests(Request::Kind(kind)).size(), 1);
    // There is no change to wait for, so the refusal gets a moment to come back before the state
    // is checked.
    QTest::qWait(20);
    QCOMPARE(call->getCallState(), int(CallBasePtr::WaitingForThem));
    QVERIFY(!call->isMicrophoneMuted());
    QCOMPARE(calls().call(User, session->getId())->state, int(CallBasePtr::WaitingForThem));
}

void TestSimCalls::tonesReachTheServiceButNotTheLog()
{
    signIn();
    CommunicationSession* session = connected();
    QVERIFY(session);
    // Set up once the call is connected and before the first tone, so that messages about the
    // tones are caught.
    LogCapture log;
    session->getCall()->appendDTMFSequence(QStringLiteral("4711#"));
    // An empty sequence asks nothing.
    session->getCall()->appendDTMFSequence(QString());
    QTRY_COMPARE(m_Sim.service->requests(Request::SendDtmf).size(), 1);
    // The sequence travels whole in a single request, not digit by digit.
    QCOMPARE(
        m_Sim.service->requests(Request::SendDtmf).first().payload.value("digits").toString(), QStringLiteral("4711#"));
    // A refused sequence is logged without its digits too.
    session->getCall()->appendDTMFSequence(QStringLiteral("99x"));
    // The letter x makes the service refuse this sequence, but it is sent all the same, so the
    // request is counted.
    QTRY_COMPARE(m_Sim.service->requests(Request::SendDtmf).size(), 2);
    // Time for the refusal to arrive and be logged; checking at once could miss the very message
    // in question.
    QTest::qWait(20);
    for (const QString& message : log.messages()) {
        QVERIFY2(
            !message.contains(QLatin1String("4711")) && !message.contains(QLatin1String("99x")), qPrintable(message));
    }
}

void TestSimCalls::incomingCallIsAnsweredOrEndsRemotely()
{
    signIn();
    // Watching starts before the call rings in, otherwise the announcement could be missed.
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    const int id = calls().ringIn(User, AdaNumber);
    QVERIFY(id > 0);
    QTRY_COMPARE(created.size(), 1);
    // The signal's second argument tells an incoming call from a placed one.
    QVERIFY(created.first().at(1).toBool());
    QPointer<CommunicationSession> session = controller()->commsList().last();
    QCOMPARE(session->getId(), id);
    QCOMPARE(session->callState(), int(CallBasePtr::WaitingForUs));
    QCOMPARE(session->getContact()->getId(), 1);

    session->getCall()->acceptAudioOnly();
    QTRY_COMPARE(session->callState(), int(CallBasePtr::InACall));
    // Accepting without video shows in the request as the media "audio".
    QCOMPARE(m_Sim.service->requests(Request::AnswerCall).first().payload.value("media").toString(), "audio");

    // Recording is switched on from the service's side here, and the call learns of it by report
    // alone.
    calls().setRecording(User, id, true);
    QTRY_COMPARE(session->getCall()->getCallRecordingState(), int(CallBasePtr::CRS_RECORDING));

    // The caller hangs up.
    QVERIFY(calls().endCall(User, id));
    QTRY_VERIFY(!session);
    // The call is gone from the service after the first time, so ending it again finds nothing and
    // returns false.
    QVERIFY(!calls().endCall(User, id));
}

void TestSimCalls::callUnderWayAtSignInComesAsANewOne()
{
    // A call rang in and was answered on another device before this client signed in.
    m_Sim.load(SimFixtures::oneAccount(Contacts));
    // The service takes calls for an account that has no client connected.
    const int id = calls().ringIn(User, AdaNumber);
    QVERIFY(id > 0);
    QVERIFY(calls().connectCall(User, id, QDateTime::currentDateTimeUtc().addSecs(-30)));
    // Those who show calls are made as the session opens, as in the program.
    QList<QPair<QPointer<CommunicationSession>, bool>> created;
    // The receiver is connected through the hook that signIn() runs on the new session. Connecting
    // after signIn() has returned would be too late, since the call under way is announced while
    // the session opens.
    m_Sim.signIn(User, QStringLiteral("p"), [&created](Vorn::Sessions::SessionManager& session) {
        QObject::connect(session.getCommsSessionController(),
            &Vorn::Controllers::CommsSessionController::sessionCreated,
            [&created](CommunicationSession* made, bool incoming) {
                created.append({made, incoming});
            });
    });
    // Compared without waiting: the announcement must already have been made when signIn()
    // returns.
    QCOMPARE(created.size(), 1);
    QPointer<CommunicationSession> session = created.first().first;
    QVERIFY(session);
    QCOMPARE(session->getId(), id);
    // Still counted as incoming, though it was answered before this client knew of it.
    QVERIFY(created.first().second);
    QVERIFY(session->callActive());
    QCOMPARE(session->callState(), int(CallBasePtr::InACall));
    QCOMPARE(session->getContact()->getId(), 1);
    QCOMPARE(controller()->commsList().size(), 1);

    // A live call: the other party's hang-up still reaches it.
    QVERIFY(calls().endCall(User, id));
    QTRY_VERIFY(!session);
}

void TestSimCalls::reconnectionBringsTheCallsUpToDate()
{
    signIn();
    // Both calls go to the same number, so they can be told apart only by their ids.
    QPointer<CommunicationSession> ended = connected();
    QPointer<CommunicationSession> held = connected();
    QVERIFY(ended && held);
    // Set up before the connection drops, so that a quick reconnection is not missed.
    QSignalSpy reconnected(m_Sim.session.get(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished);
    m_Sim.service->dropConnections();
    // Meanwhile, on the service: one call ends, the other is held, a third rings in.
    calls().endCall(User, ended->getId());
    QVERIFY(m_Sim.service->calls().call(User, held->getId()));
    // This call is up already and stays so, which is why it is expected to be InACall after the
    // reconnection.
    m_Sim.service->calls().connectCall(User, held->getId());
    // This number belongs to no contact, and the client cannot hear of the call until it is
    // connected again.
    const int ringing = calls().ringIn(User, QStringLiteral("+49 40 9"));
    QVERIFY(reconnected.wait());
    QTRY_VERIFY(!ended);
    QVERIFY(held);
    QCOMPARE(held->callState(), int(CallBasePtr::InACall));
    // A call that began during the gap becomes a session of its own, added at the end of the list.
    QTRY_VERIFY(controller()->commsList().last()->getId() == ringing);
    QCOMPARE(controller()->commsList().last()->callState(), int(CallBasePtr::WaitingForUs));
    // Requests go over the new connection.
    held->getCall()->hold();
    // The change shows only when the service reports it, so this proves both directions of the new
    // connection.
    QTRY_COMPARE(held->callState(), int(CallBasePtr::OnHold));
}

// Each call that ends joins the call log, and the session hears of it.
void TestSimCalls::endedCallsLeaveACallLog()
{
    signIn();
    // Placed, answered 95 s ago and hung up by the user.
    QPointer<CommunicationSession> placed = place(AdaNumber, QStringLiteral("video"));
    QVERIFY(placed);
    // Kept in a variable because the log entry must carry exactly this moment: its time is when
    // the call was answered, not when it was placed or ended.
    const QDateTime answered = QDateTime::currentDateTimeUtc().addSecs(-95);
    QVERIFY(calls().connectCall(User, placed->getId(), answered));
    QTRY_COMPARE(placed->callState(), int(CallBasePtr::InACall));
    placed->getCall()->close();
    QTRY_VERIFY(!placed);

    // Rang in and nobody answered; rang in and the user declined.
    const int missed = calls().ringIn(User, QStringLiteral("+49 30 77"));
    // Ended without waiting for the client's session, as the log is written by the service and
    // does not depend on one.
    QVERIFY(calls().endCall(User, missed));
    const int declinedId = calls().ringIn(User, QStringLiteral("+49 30 78"));
    QPointer<CommunicationSession> declined;
    // Waits for the call as well as the session, since the next step uses it. The QPointer is
    // assigned inside the condition, so it is set once the wait succeeds.
    QTRY_VERIFY((declined = controller()->findSession(declinedId)) && declined->getCall());
    // Declining is the same close() as hanging up; what makes the entry a missed one is that the
    // call was never answered.
    declined->getCall()->close();
    QTRY_VERIFY(!declined);

    // Entries stand in the order in which the calls ended: placed, missed, declined.
    const QList<Vorn::History::Record> log = m_Sim.service->history().of(User).records;
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.at(0).type, Vorn::History::Record::Call);
    QCOMPARE(log.at(0).address, AdaNumber);
    QVERIFY(!log.at(0).incoming);
    QVERIFY(!log.at(0).missed);
    QVERIFY(log.at(0).video);
    QCOMPARE(log.at(0).time, answered);
    // At least the 95 s since the answer, with a minute's slack for a slow run.
    QVERIFY2(log.at(0).duration >= 95 && log.at(0).duration < 95 + 60, qPrintable(QString::number(log.at(0).duration)));
    // A declined call is logged like one nobody answered: incoming, missed, unread and with no
    // duration.
    for (int i : {1, 2}) {
        QCOMPARE(log.at(i).type, Vorn::History::Record::Call);
        QVERIFY(log.at(i).incoming);
        QVERIFY(log.at(i).missed);
        QVERIFY(log.at(i).unread);
        QCOMPARE(log.at(i).duration, 0);
    }
    QCOMPARE(log.at(1).address, QStringLiteral("+49 30 77"));
    QCOMPARE(log.at(2).address, QStringLiteral("+49 30 78"));
    // The session hears each entry.
    QTRY_COMPARE(m_Sim.session->historyRecords().size(), 3);
    // The ids match too, so the session holds the service's own entries and not records it made up
    // itself.
    QCOMPARE(m_Sim.session->historyRecords().last().id, log.at(2).id);
}

// A call nobody answers rings for the account's ring time, then ends as a missed one; one that is
// answered in time goes on.
void TestSimCalls::unansweredCallEndsMissedAfterTheRingTime()
{
    // Short enough to wait for, yet long enough for the second call to be accepted before it runs
    // out.
    signIn(Contacts + SimFixtures::json(", 'calls': {'ringMs': 400}"));
    const int unanswered = calls().ringIn(User, QStringLiteral("+49 30 77"));
    const int answered = calls().ringIn(User, AdaNumber);
    QPointer<CommunicationSession> ringing;
    QPointer<CommunicationSession> taken;
    // Both sessions are looked up in one wait, because the 400 ms are already running for both
    // calls.
    QTRY_VERIFY((ringing = controller()->findSession(unanswered)) && (taken = controller()->findSession(answered)));
    QCOMPARE(ringing->callState(), int(CallBasePtr::WaitingForUs));
    taken->getCall()->acceptAudioOnly();
    QTRY_COMPARE(taken->callState(), int(CallBasePtr::InACall));

    QTRY_VERIFY(!ringing);
    // The call has to be gone from the service as well, not just from the client.
    QVERIFY(!calls().call(User, unanswered));
    // One entry only: the answered call is still up and is logged when it ends.
    QTRY_COMPARE(m_Sim.session->historyRecords().size(), 1);
    const Vorn::History::Record entry = m_Sim.session->historyRecords().first();
    QCOMPARE(entry.address, QStringLiteral("+49 30 77"));
    QVERIFY(entry.incoming);
    QVERIFY(entry.missed);
    QVERIFY(entry.unread);

    // Well past its ring time, the answered call is still up.
    QTest::qWait(600);
    QVERIFY(taken);
    QCOMPARE(taken->callState(), int(CallBasePtr::InACall));
    QCOMPARE(calls().calls(User).size(), 1);
}

// Signing out ends the user's calls, the ringing one as missed, and the session hears both ends
// and their call-log entries before it is signed out.
void TestSimCalls::signOutEndsTheCallsBeforeItCompletes()
{
    signIn();
    QPointer<CommunicationSession> up = connected();
    QVERIFY(up);
    const int ringingId = calls().ringIn(User, QStringLiteral("+49 30 77"));
    QPointer<CommunicationSession> ringing;
    QTRY_VERIFY((ringing = controller()->findSession(ringingId)));

    // The starting values are the failing ones: -1 means the session has not closed yet, and
    // callsLeftAtClose stays true unless the handler finds otherwise.
    int recordsAtClose = -1;
    bool callsLeftAtClose = true;
    // The values are read inside the handler because the order is the point: looking after the
    // sign-out could not tell whether the entries came before or after closed().
    connect(m_Sim.session.get(), &Vorn::Sessions::SessionManager::closed, this, [&] {
        recordsAtClose = m_Sim.session->historyRecords().size();
        // Ended: each session goes once the event loop gets to it.
        callsLeftAtClose = (up && up->callState() != CallBasePtr::NotInACall)
            || (ringing && ringing->callState() != CallBasePtr::NotInACall);
    });
    m_Sim.session->signOut();
    // Becoming 0 or more is the sign that closed() was emitted.
    QTRY_VERIFY(recordsAtClose >= 0);
    QCOMPARE(recordsAtClose, 2);
    QVERIFY(!callsLeftAtClose);
    QVERIFY(calls().calls(User).isEmpty());
    const QList<Vorn::History::Record> log = m_Sim.session->historyRecords();
    // The connected call is logged first, the ringing one second.
    QCOMPARE(log.at(0).address, AdaNumber);
    QVERIFY(!log.at(0).missed);
    QCOMPARE(log.at(1).address, QStringLiteral("+49 30 77"));
    QVERIFY(log.at(1).missed);
    // The service holds the same two entries, so no call was logged twice.
    QCOMPARE(m_Sim.service->history().of(User).records.size(), 2);
}

// The calls are the account's: while another of its clients stays signed in, one client's sign-out
// ends none of them.
void TestSimCalls::anotherClientOfTheAccountKeepsTheCalls()
{
    signIn();
    // A second client of the same account on the same service. Being a local, it is gone before
    // cleanup() takes down the service and the configuration it uses.
    Vorn::Sessions::SessionManager other(m_Sim.service.get(), SimFixtures::credentials(User, QStringLiteral("p")),
        m_Sim.config.get(), QString(), nullptr, Vorn::Sessions::SessionManager::Options(), nullptr);
    // Set up before start(), so that the signal cannot be missed.
    QSignalSpy opened(&other, &Vorn::Sessions::SessionManager::opened);
    other.start();
    QVERIFY(opened.wait());
    const int id = calls().ringIn(User, AdaNumber);
    // The call rings at both clients under the same id.
    QTRY_VERIFY(controller()->findSession(id) && other.getCommsSessionController()->findSession(id));

    QSignalSpy closed(m_Sim.session.get(), &Vorn::Sessions::SessionManager::closed);
    m_Sim.session->signOut();
    // Waits for the sign-out to complete, as a call that ended late in it would otherwise go
    // unnoticed below.
    QVERIFY(closed.wait());
    QVERIFY(calls().call(User, id));
    // The other client still has its session for the call, so nothing was reported to it as ended.
    QVERIFY(other.getCommsSessionController()->findSession(id));

    // The last one's sign-out ends it.
    QSignalSpy otherClosed(&other, &Vorn::Sessions::SessionManager::closed);
    other.signOut();
    QVERIFY(otherClosed.wait());
    // With no client of the account left, the ringing call ends as it does in
    // signOutEndsTheCallsBeforeItCompletes().
    QVERIFY(!calls().call(User, id));
}

ZARN_GUILESS_TEST_MAIN(TestSimCalls)
#include "tst_sim_calls.moc"
