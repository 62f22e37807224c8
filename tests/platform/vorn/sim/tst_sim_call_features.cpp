// What a signed-in session does with its calls beyond answering and hanging up, played against the
// calls domain: parties that answer, are busy or never answer as the fixture says, the call-back
// number, a second call while one is up (the media engine asks first), blind and consultative
// transfers, parking, conferences, recording by the account's mode, video, executives' calls, the
// media engine's statistics and emergency numbers.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/test_main.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/spirit/call_debug_info.h"
#include "vorn/media_engine/spirit/media_handler.h"
#include "vorn/media_engine/webrtc/media_handler.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/history_domain.h"
#include "vorn/sim/service.h"
#include "vorn/sim/share_domain.h"
#include "vorn/webcollab/webcollab_base.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::CallRecord;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::Call;
using Vorn::MediaEngine::CallBasePtr;

namespace {

// The account every test signs in as, and the key under which the simulated service keeps its
// calls, history, parked calls and shares.
const QString User = QStringLiteral("x@example.net");
// Ada's and Ben's numbers belong to contacts 1 and 2 but have no entry under 'parties', so a call
// to them keeps ringing until a test connects it.
const QString AdaNumber = QStringLiteral("+49 30 1");
const QString BenNumber = QStringLiteral("+49 30 9");
// Listed as 'unreachable' in the fixture: a transfer to it is refused and a conference cannot add
// it.
const QString Unreachable = QStringLiteral("+49 30 666");

// The literal leaves the 'calls' object open after the comma behind 'parties', and the last line
// appends the mode and closes it: fixture(5) ends in "recordMode": 5}. A new key for 'calls'
// therefore goes before that comma, and a new account member before 'calls'. The short times
// matter to the tests: 'noAnswerMs' of 150 ends a call to the 'never' party, and waits elsewhere
// are chosen to be longer.
QByteArray fixture(int recordMode = 4)
{
    return SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'numbers': {'work': '+49 30 1'}},"
                             "  {'id': 2, 'name': 'Ben', 'numbers': {'work': '+49 30 9'}},"
                             "  {'id': 3, 'name': 'Help', 'numbers': {'work': '911'}}],"
                             "'communications': {'unreachable': ['+49 30 666']},"
                             "'calls': {'noAnswerMs': 150, 'parkRetrieveCode': '*88', 'classifications': ['Secret'],"
                             "  'callBack': {'address': '+49 30 777', 'from': '+49 30 1', 'afterMs': 50},"
                             "  'parties': [{'address': '+49 30 2', 'answer': 'busy'},"
                             "    {'address': '+49 30 3', 'answer': 'never'},"
                             "    {'address': '+49 30 4', 'answer': 'refuse', 'afterMs': 100},"
                             "    {'address': '+49 30 5', 'answer': 'accept', 'afterMs': 50}],")
        + QByteArray("\"recordMode\": ") + QByteArray::number(recordMode) + "}";
}

} // namespace

// Each test signs in for itself, places or receives calls through the session's controller, and
// plays the other party through calls(). The service acts at once while the session hears of it
// through the event loop, so checks on the service are mostly plain compares and checks on the
// session mostly wait. Sessions are kept in QPointer because a call that ends takes its session
// with it.
class TestSimCallFeatures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sessionsAreAnnouncedWithTheirCall_data();
    void sessionsAreAnnouncedWithTheirCall();
    void partiesAnswerAsTheFixtureSays_data();
    void partiesAnswerAsTheFixtureSays();
    void callBackNumberCallsTheUserBack();
    void answeringWhileInACallAsksFirst();
    void placingWhileInACallAsksFirst_data();
    void placingWhileInACallAsksFirst();
    void blindTransfer_data();
    void blindTransfer();
    void consultativeTransferHandsBothCallsOver();
    void parkedCallComesBackWithTheCode();
    void conferencePartiesJoinAndLeave();
    void twoCallsMergeIntoAConference();
    void recordingFollowsTheAccountsMode_data();
    void recordingFollowsTheAccountsMode();
    void videoIsAddedOrAskedFor();
    void remoteEventsShow();
    void executiveCallGoesBackToTheExecutive();
    void debugInformationComesFromTheEngine();
    void emergencyNumbersAreRefused();

private:
    // Mode 4 allows recording on demand; the recording test passes the other modes.
    void signIn(int recordMode = 4);
    // As the user places it: the Call action on a history entry of the address.
    CommunicationSession* place(const QString& address);
    // Places a call and connects it from the far end; null when it was not placed or did not come
    // up in time.
    CommunicationSession* connected(const QString& address = AdaNumber);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    Vorn::MediaEngine::CallControllerBase* media() const { return m_Sim.session->getCallController(); }
    Vorn::Sim::CallsDomain& calls() const { return m_Sim.service->calls(); }
    // The service's own record of the call, to compare with what the session shows. Dereference
    // the result only while the service still holds the call.
    std::optional<CallRecord> record(const CommunicationSession* session) const
    {
        return calls().call(User, session->getId());
    }

    // Holds both the service and the signed-in session; filled by signIn() and emptied by
    // cleanup().
    SimSession m_Sim;
};

void TestSimCallFeatures::initTestCase()
{
    // QSignalSpy stores arguments as QVariant, so both types must be known to the meta-type system
    // before a spy records them. Without this, reading a Call or a CallState back from a spy would
    // not work.
    qRegisterMetaType<Call>();
    qRegisterMetaType<CallBasePtr::CallState>();
}

void TestSimCallFeatures::cleanup()
{
    // Qt Test runs this after each data row too, and also after a failed one, so calls, request
    // logs and pending timers of one row do not reach the next.
    m_Sim.reset();
}

void TestSimCallFeatures::signIn(int recordMode)
{
    // The account has to be in the service before the sign-in asks for it.
    m_Sim.load(SimFixtures::oneAccount(fixture(recordMode)));
    m_Sim.signIn(User, QStringLiteral("p"));
}

// Returns the new session, or null when the user declined the call or no session appeared in time.
// It does not connect the call: the session comes back still waiting for the other side, unless
// the service connects it by itself as for a retrieved parked call.
CommunicationSession* TestSimCallFeatures::place(const QString& address)
{
    // The new session is recognised by the list growing past this count, so no other session may
    // end while place() waits.
    const int before = controller()->commsList().size();
    Vorn::History::Record entry;
    entry.type = Vorn::History::Record::Call;
    entry.address = address;
    // Parent of the contact source and the history entry. It is destroyed when place() returns,
    // after the wait, so both outlive the handling of the action.
    QObject owner;
    auto* source = new Vorn::Actions::ContactSourceComposite(nullptr, &owner);
    source->addSource(
        new Vorn::Models::TimelineEntry(entry, m_Sim.session->contactsManager()->getContactByAddress(address), &owner));
    Vorn::Actions::ActionData call(Vorn::Actions::Action::Call);
    // If a call is up, the media engine puts its question inside this very call. When it returns
    // the decision has been made, which is what lets the next check tell a declined call from one
    // still on its way.
    controller()->actionTriggered(call, *source);
    // The user declined: nothing went out.
    if (m_Sim.session->getRequestChannel()->pendingCount() == 0 && controller()->commsList().size() == before)
        return nullptr;
    // The session appears once the service has taken the request, so the event loop must run here.
    if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
        return nullptr;
    // New sessions are appended, so the last one is the call just placed.
    return controller()->commsList().last();
}

// The QPointer guards against the session being deleted while the event loop runs in the wait.
CommunicationSession* TestSimCallFeatures::connected(const QString& address)
{
    QPointer<CommunicationSession> session = place(address);
    if (!session)
        return nullptr;
    // Plays the other party picking up. The service changes its state here and the session follows
    // later.
    calls().connectCall(User, session->getId());
    // The lambda copies the QPointer and tests it first, so a call that ends meanwhile makes the
    // wait time out instead of touching a deleted session.
    const bool up = QTest::qWaitFor([session] { return session && session->callState() == CallBasePtr::InACall; });
    return up ? session.data() : nullptr;
}

void TestSimCallFeatures::sessionsAreAnnouncedWithTheirCall_data()
{
    QTest::addColumn<bool>("incoming");
    // The call state as seen inside the sessionCreated handler, not some time later.
    QTest::addColumn<int>("state");
    // How often the session signals that the far end rings: once for a placed call, not at all for
    // one that rings in at the user.
    QTest::addColumn<int>("rings");
    QTest::newRow("placed") << false << int(CallBasePtr::WaitingForThem) << 1;
    QTest::newRow("ringing in") << true << int(CallBasePtr::WaitingForUs) << 0;
}

// Checks that a session is complete when it is announced: its call, contact and direction must be
// readable inside the handler.
void TestSimCallFeatures::sessionsAreAnnouncedWithTheirCall()
{
    QFETCH(bool, incoming);
    QFETCH(int, state);
    QFETCH(int, rings);
    signIn();
    // As the communications windows do: look at the new session and listen to it at once.
    int seenState = -1;
    bool seenContact = false;
    // Starts as the opposite of the expected value, so the comparison fails if the handler never
    // runs; seenState starts at -1 for the same reason.
    bool seenIncoming = !incoming;
    int ringing = 0;
    // The ringing listener is attached from within the handler, so a ringing signal sent before
    // the announcement would be missed and the "placed" row would count 0 instead of 1.
    connect(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated, this,
        [&](CommunicationSession* session, bool in) {
            // callActive() is asked first, and -1 stands for a session announced without its call.
            seenState = session->callActive() ? session->callState() : -1;
            seenContact = session->getContact() != nullptr;
            seenIncoming = in;
            connect(session, &CommunicationSession::ringing, this, [&ringing](Call) { ++ringing; });
        });
    if (incoming) {
        // Nobody waits for an incoming call as place() does for an outgoing one, hence the wait
        // for the handler to have run.
        calls().ringIn(User, QStringLiteral("+49 40 5"));
        QTRY_VERIFY(seenState >= 0);
    } else {
        QVERIFY(place(QStringLiteral("+49 40 5")));
    }
    QCOMPARE(seenState, state);
    QVERIFY(seenContact);
    QCOMPARE(seenIncoming, incoming);
    // Compared without waiting: the far end's ringing must have been told by the time place()
    // returned.
    QCOMPARE(ringing, rings);
    // No contact has this number, so the session makes do with a temporary one that shows the
    // number as its name.
    QCOMPARE(controller()->commsList().last()->getContact()->getUiName(), QStringLiteral("+49 40 5"));
    QVERIFY(controller()->commsList().last()->getContact()->isTemporary());
}

void TestSimCallFeatures::partiesAnswerAsTheFixtureSays_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("failure"); // what the call tells before it ends

    // The failure column is not looked at for a party that answers. For the others it follows the
    // fixture's 'answer': 'busy' gives 486, 'never' gives 480 once 'noAnswerMs' has passed, and
    // 'refuse' gives 603 after its own 100 ms.
    QTest::newRow("answers after its own time") << QStringLiteral("+49 30 5") << true << 0;
    QTest::newRow("busy") << QStringLiteral("+49 30 2") << false << 486;
    QTest::newRow("never answers") << QStringLiteral("+49 30 3") << false << 480;
    QTest::newRow("declines") << QStringLiteral("+49 30 4") << false << 603;
}

void TestSimCallFeatures::partiesAnswerAsTheFixtureSays()
{
    QFETCH(QString, address);
    QFETCH(bool, answers);
    QFETCH(int, failure);
    signIn();
    // The session is deleted when the call fails, and the QPointer turning null is how the test
    // sees it.
    QPointer<CommunicationSession> session = place(address);
    QVERIFY(session);
    QCOMPARE(session->callState(), int(CallBasePtr::WaitingForThem));
    QSignalSpy ringing(session.data(), &CommunicationSession::ringing);
    // Codes only: a spy would keep the call's counting pointer beyond the call.
    QList<int> failed;
    connect(session.data(), &CommunicationSession::callFailed, this, [&failed](Call, int code) { failed << code; });
    if (answers) {
        // No connectCall() here: the fixture's 'accept' brings the call up by itself after 50 ms.
        QTRY_COMPARE(session->callState(), int(CallBasePtr::InACall));
        // The call's timer runs once the call is connected, and the log gets no record while the
        // call is still up.
        QVERIFY(session->getCall()->timer().isValid());
        QVERIFY(m_Sim.service->history().of(User).records.isEmpty());
    } else {
        // The call ends without ever connecting, saying why: the session goes with it.
        QTRY_VERIFY(!session);
        QVERIFY(calls().calls(User).isEmpty());
        // Exactly one code was told. The list belongs to the test, so it can be read although the
        // session is gone.
        QCOMPARE(failed, QList<int> {failure});
        // It stays in the call log as a call the user placed.
        const QList<Vorn::History::Record> log = m_Sim.service->history().of(User).records;
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().type, Vorn::History::Record::Call);
        QCOMPARE(log.first().address, address);
        // A call the other side did not take is neither incoming nor missed, and its duration is 0
        // because it never connected.
        QVERIFY(!log.first().incoming);
        QVERIFY(!log.first().missed);
        QCOMPARE(log.first().duration, 0);
    }
    // Anyone else rings until someone connects the call.
    QPointer<CommunicationSession> other = place(QStringLiteral("+49 30 8"));
    QVERIFY(other);
    // Longer than the fixture's 150 ms for no answer and than every 'afterMs', so a party wrongly
    // treated as 'never' or 'accept' would have ended or answered by now.
    QTest::qWait(250);
    QVERIFY(other);
    QCOMPARE(other->callState(), int(CallBasePtr::WaitingForThem));
}

void TestSimCallFeatures::callBackNumberCallsTheUserBack()
{
    signIn();
    // Set up before the call is placed, so it counts both announcements: the outgoing call first,
    // then the one coming back.
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    QPointer<CommunicationSession> placed = place(QStringLiteral("+49 30 777"));
    QVERIFY(placed);
    // The outgoing call ends on its own, and the service rings the user 50 ms later as 'afterMs'
    // says.
    QTRY_VERIFY(!placed);
    QTRY_COMPARE(created.count(), 2);
    auto* incoming = created.last().at(0).value<CommunicationSession*>();
    // The second argument of sessionCreated tells the direction; true is incoming.
    QVERIFY(created.last().at(1).toBool());
    QCOMPARE(incoming->callState(), int(CallBasePtr::WaitingForUs));
    QVERIFY(incoming->getContact());
    // The call back comes from 'from', which is Ada's number, so the session shows contact 1 and
    // not the number that was dialled.
    QCOMPARE(incoming->getContact()->getId(), 1);
}

void TestSimCallFeatures::answeringWhileInACallAsksFirst()
{
    signIn();
    QPointer<CommunicationSession> first = connected();
    QVERIFY(first);
    // Raw pointers, for comparing only: keeping a Call here would hold a counted reference past
    // the end of the call.
    QList<QPair<CallBasePtr*, CallBasePtr*>> asked;
    // This signal carries no answer. The handler just notes the question, and consent is given
    // later by calling back into the new call.
    connect(media(), &Vorn::MediaEngine::CallControllerBase::confirmIncomingCall, this,
        [&asked](Call newCall, Call current) { asked.append(qMakePair(newCall.Raw(), current.Raw())); });
    // ringIn() returns the call's id, which is also the id of its session, so the test can wait
    // for exactly this one.
    const int id = calls().ringIn(User, BenNumber);
    QTRY_VERIFY(controller()->findSession(id));
    CommunicationSession* second = controller()->findSession(id);
    QCOMPARE(second->callState(), int(CallBasePtr::WaitingForUs));

    // With another call up, accept() does not answer but raises the question, and does so before
    // it returns; the first argument is the new call, the second the current one.
    second->getCall()->accept();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first, second->getCall());
    QCOMPARE(asked.first().second, first->getCall());
    // Nothing is answered before the user confirms.
    QVERIFY(m_Sim.service->requests(Request::AnswerCall).isEmpty());

    // The user's yes. It answers the waiting call, and the call that was up goes on hold, so one
    // of the two is active at a time.
    second->getCall()->cbCallConfirmed();
    QTRY_COMPARE(second->callState(), int(CallBasePtr::InACall));
    QTRY_COMPARE(first->callState(), int(CallBasePtr::OnHold));
    // Resuming the first call holds the second again.
    first->getCall()->resume();
    QTRY_COMPARE(first->callState(), int(CallBasePtr::InACall));
    QTRY_COMPARE(second->callState(), int(CallBasePtr::OnHold));
}

void TestSimCallFeatures::placingWhileInACallAsksFirst_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

// Unlike the question for an incoming call, this one is answered on the spot, through the
// handler's bool reference.
void TestSimCallFeatures::placingWhileInACallAsksFirst()
{
    QFETCH(bool, confirmed);
    signIn();
    QPointer<CommunicationSession> first = connected();
    QVERIFY(first);
    int asked = 0;
    // Starts true, so the check below fails if the question is never put.
    bool newCallExisted = true;
    // The emitter reads 'ok' as soon as the signal returns, so the handler must run directly
    // within the emission; a queued connection could not answer.
    connect(media(), &Vorn::MediaEngine::CallControllerBase::confirmCall, this,
        [this, &asked, &newCallExisted, confirmed](Call newCall, Call, bool& ok) {
            ++asked;
            // Asked before the call is placed: never two calls up while the user decides.
            newCallExisted = newCall.Raw() || calls().calls(User).size() != 1;
            ok = confirmed;
        });
    // connected() has already sent a StartCall for the first call. Clearing the log leaves the
    // requests of the second placing alone.
    m_Sim.service->clearRequests();
    QPointer<CommunicationSession> second = place(BenNumber);
    // One question for one placing, whether the user agrees or not.
    QCOMPARE(asked, 1);
    QVERIFY(!newCallExisted);
    if (confirmed) {
        QVERIFY(second);
        QTRY_COMPARE(first->callState(), int(CallBasePtr::OnHold));
        QCOMPARE(second->callState(), int(CallBasePtr::WaitingForThem));
        // The call under way was held before the new one went out.
        QStringList kinds;
        for (const Request& request : m_Sim.service->requestLog())
            kinds.append(Request::kindName(request.kind));
        // The anchored pattern drops other requests from the log and keeps its order, so the
        // comparison proves HoldCall came before StartCall and that each was sent once.
        QCOMPARE(kinds.filter(QRegularExpression(QStringLiteral("^(HoldCall|StartCall)$"))),
            (QStringList {"HoldCall", "StartCall"}));
    } else {
        // Nothing was placed.
        QVERIFY(!second);
        QVERIFY(m_Sim.service->requests(Request::StartCall).isEmpty());
        // Declining leaves the call under way untouched; it was not even held.
        QCOMPARE(first->callState(), int(CallBasePtr::InACall));
    }
}

void TestSimCallFeatures::blindTransfer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("reachable") << QStringLiteral("+49 30 4711") << true;
    QTest::newRow("unreachable") << Unreachable << false;
}

// Hands the call to another number without speaking to it first. All three spies are set before
// the request, as the outcome arrives later.
void TestSimCallFeatures::blindTransfer()
{
    QFETCH(QString, address);
    QFETCH(bool, handedOver);
    signIn();
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    QSignalSpy failed(session.data(), &CommunicationSession::transferFailed);
    QSignalSpy done(session.data(), &CommunicationSession::transferDone);
    QSignalSpy transferred(controller(), &Vorn::Controllers::CommsSessionController::callTransferred);
    session->transferCall(address);
    if (handedOver) {
        // Success is told twice, by the controller and by the session, and the session's signal
        // has come by the time the controller's is seen. Then the session goes, because the call
        // is no longer the user's.
        QTRY_COMPARE(transferred.count(), 1);
        QCOMPARE(done.count(), 1);
        QTRY_VERIFY(!session);
        QCOMPARE(failed.count(), 0);
    } else {
        QTRY_COMPARE(failed.count(), 1);
        // transferFailed carries the call first and the error code second.
        QCOMPARE(failed.first().at(1).toInt(), int(RequestError::Refused));
        QCOMPARE(failed.first().at(0).value<Call>().Raw(), session->getCall());
        // A refused transfer costs nothing: the user is still talking to the first party.
        QCOMPARE(session->callState(), int(CallBasePtr::InACall));
        QCOMPARE(transferred.count(), 0);
    }
}

// The user calls a second party from within the first call, talks to it, and then joins the two
// parties and drops out.
void TestSimCallFeatures::consultativeTransferHandsBothCallsOver()
{
    signIn();
    QPointer<CommunicationSession> first = connected();
    QVERIFY(first);
    QSignalSpy created(controller(), &Vorn::Controllers::CommsSessionController::sessionCreated);
    first->createSecondCall(BenNumber, true);
    QTRY_COMPARE(created.count(), 1);
    // The spy began after the first call was up, so its first entry is the consultation call.
    QPointer<CommunicationSession> second = created.first().at(0).value<CommunicationSession*>();
    // The link between the sessions may come after the announcement, hence the wait. Once the
    // second knows its first, the first must know its second too.
    QTRY_VERIFY(second->getHasAssociatedFirstCall());
    QVERIFY(first->getHasAssociatedSecondCall());
    QCOMPARE(second->getCallTransferAssociatedSession(), first.data());
    // The service records the link as well, on the second call and pointing at the first.
    QCOMPARE(record(second)->associatedWith, first->getId());
    QTRY_COMPARE(first->callState(), int(CallBasePtr::OnHold));

    // The consultation has to be answered before the handover below.
    calls().connectCall(User, second->getId());
    QTRY_COMPARE(second->callState(), int(CallBasePtr::InACall));
    QSignalSpy transferred(controller(), &Vorn::Controllers::CommsSessionController::callTransferred);
    // Asked on the second session. Ada and Ben are then connected to each other, and both of the
    // user's calls end.
    second->transferCallToThis();
    QTRY_VERIFY(!first && !second);
    QVERIFY(calls().calls(User).isEmpty());
    // At least once, since the test leaves open whether each of the two sessions reports the
    // transfer.
    QVERIFY(transferred.count() >= 1);
}

// Parking ends the user's session but not the party's call, which the service keeps until the
// retrieval code is dialled.
void TestSimCallFeatures::parkedCallComesBackWithTheCode()
{
    signIn();
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    session->parkCall(QString());
    QTRY_VERIFY(!session);
    QCOMPARE(calls().parked(User).value(QString()), AdaNumber);

    // The fixture's 'parkRetrieveCode', dialled like any number. No connectCall() is needed: the
    // party is already there, so the call comes up by itself.
    CommunicationSession* back = place(QStringLiteral("*88"));
    QVERIFY(back);
    QTRY_COMPARE(back->callState(), int(CallBasePtr::InACall));
    // The call shows the parked party and not the code that was dialled, and retrieving it empties
    // the parking place.
    QCOMPARE(back->getCall()->getPhoneNumber(), AdaNumber);
    QVERIFY(calls().parked(User).isEmpty());
}

// Follows one call from two parties to three and down to none, checking the list of participants
// at each step.
void TestSimCallFeatures::conferencePartiesJoinAndLeave()
{
    signIn();
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    CallBasePtr* call = session->getCall();
    QSignalSpy failed(media(), &Vorn::MediaEngine::CallControllerBase::addingParticipantCallToConferenceFailed);

    // Ben by contact id, one party by address, one the conference cannot reach.
    session->addParticipants(QStringLiteral("2"), QString());
    // The contact id "2" is resolved to Ben's number. The party already in the call stays first,
    // and the new one is appended.
    QTRY_COMPARE(call->participants(), QStringList({AdaNumber, BenNumber}));
    QVERIFY(call->isConferenceCall());
    QCOMPARE(call->getType(), int(CallBasePtr::AudioConference));
    // A conference: its share comes with it, once.
    QTRY_VERIFY(session->getDxvHandler());
    // The share has the id of the call's session, and the single entry shows that adding a party
    // did not create two.
    QCOMPARE(m_Sim.service->shares().shares(User), QList<int> {session->getId()});
    session->addParticipants(QString(), Unreachable);
    // The failure is told by the media engine, not by the session, with a code and the address,
    // and the parties already in stay.
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toInt(), 403);
    QCOMPARE(failed.first().at(1).toString(), Unreachable);
    QCOMPARE(call->participants().size(), 2);

    // Joins on the service's side, without a request from the user; the session learns of it like
    // any other change.
    QVERIFY(calls().participantJoins(User, session->getId(), QStringLiteral("+49 30 44")));
    QTRY_COMPARE(call->participants().size(), 3);
    QVERIFY(calls().participantLeaves(User, session->getId(), AdaNumber));
    // The party the call began with can leave and the conference goes on, with the others keeping
    // their order.
    QTRY_COMPARE(call->participants(), QStringList({BenNumber, QStringLiteral("+49 30 44")}));
    QVERIFY(calls().participantLeaves(User, session->getId(), BenNumber));
    QVERIFY(calls().participantLeaves(User, session->getId(), QStringLiteral("+49 30 44")));
    // Nobody left: the call is over.
    QTRY_VERIFY(!session);
}

// Merging keeps the first session and gives up the second.
void TestSimCallFeatures::twoCallsMergeIntoAConference()
{
    signIn();
    QPointer<CommunicationSession> first = connected();
    // Nobody listens to the media engine's question here, and the second call goes ahead; the
    // first is held for it.
    QPointer<CommunicationSession> second = connected(BenNumber);
    QVERIFY(first && second);
    QTRY_COMPARE(first->callState(), int(CallBasePtr::OnHold));
    const QString ownId = QStringLiteral("x@example.net");
    // Two different calls can be merged, but a session offers no conferencing with itself.
    QCOMPARE(first->getConferencingOptions(second, true, ownId), int(CommunicationSession::MergeCalls));
    QVERIFY(first->canTransferWith(second, true, ownId));
    QCOMPARE(first->getConferencingOptions(first, true, ownId), int(CommunicationSession::NoConferencing));

    // Ben moves into the first call. That call was on hold and must be active again after the
    // merge, as the user is now talking to both.
    controller()->mergeCalls(first, second);
    QTRY_VERIFY(!second);
    QTRY_COMPARE(first->getCall()->participants(), QStringList({AdaNumber, BenNumber}));
    QCOMPARE(first->callState(), int(CallBasePtr::InACall));

    // The conference brings its share on the second back end: the user owns it and is in it, and
    // nobody presents yet.
    QTRY_VERIFY(first->getDxvHandler() && first->getWebCollab());
    QVERIFY(first->getDxvHandler()->isSessionOwner());
    QCOMPARE(first->getWebCollab()->getState(), int(Vorn::Webcollab::WebcollabBase::Joined));
    // The state is a set of flags, so the group flag is tested by itself and others may be set
    // beside it.
    QVERIFY(first->getState() & CommunicationSession::GroupState);
    // The user may present to the parties.
    first->getDxvHandler()->startShare();
    // Presenting is asked of the service first, so the state moves from Joined to Sharing a little
    // later.
    QTRY_COMPARE(first->getWebCollab()->getState(), int(Vorn::Webcollab::WebcollabBase::Sharing));

    // The conference ends: its share goes with it, and so does the communication.
    QVERIFY(calls().endCall(User, first->getId()));
    QTRY_VERIFY(!first);
    QVERIFY(m_Sim.service->shares().shares(User).isEmpty());
}

void TestSimCallFeatures::recordingFollowsTheAccountsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("steps"); // c: the record button, s: stop
    QTest::addColumn<QList<int>>("states"); // the service's recording state after each step

    // The record button starts at 1 and then switches between 1 and 2, and stop gives 0. With mode
    // 4, "ccs" therefore runs 1, 2, 0.
    QTest::newRow("on demand") << 4 << "ccs" << QList<int> {1, 2, 0};
    QTest::newRow("start and stop") << 5 << "csc" << QList<int> {1, 0, 1};
    // Recording is already running at 1 here, so the first click gives 2. Stop has no effect in
    // this mode and leaves 2, and the next click switches back to 1.
    QTest::newRow("always recorded") << 3 << "csc" << QList<int> {2, 2, 1};
    QTest::newRow("no recording") << 0 << "cs" << QList<int> {0, 0};
}

void TestSimCallFeatures::recordingFollowsTheAccountsMode()
{
    QFETCH(int, mode);
    QFETCH(QString, steps);
    QFETCH(QList<int>, states);
    signIn(mode);
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    // Of the modes tried, 3, 4 and 5 offer recording and 0 does not.
    QCOMPARE(session->callRecordingEnabled(), mode >= 3);
    QCOMPARE(session->getCallRecordMode(), mode);
    for (int i = 0; i < steps.size(); ++i) {
        // Counted afresh for each step, so that every click is shown to send exactly one request,
        // including the stop in mode 3 that changes nothing.
        const int asked = m_Sim.service->requests(Request::RecordCall).size();
        if (steps.at(i) == QLatin1Char('c'))
            session->callRecordClicked();
        else
            session->callRecordStopClicked();
        // Without recording nothing is even asked.
        QCOMPARE(m_Sim.service->requests(Request::RecordCall).size(), asked + (mode >= 3 ? 1 : 0));
        // The service has applied the step by the time the click returns, while the call hears of
        // it later and is waited for.
        QCOMPARE(record(session)->recording, states.at(i));
        QTRY_COMPARE(session->getCall()->getCallRecordingState(), states.at(i));
    }
}

void TestSimCallFeatures::videoIsAddedOrAskedFor()
{
    signIn();
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    CallBasePtr* call = session->getCall();
    // An audio call runs on one engine and a video call on another, so the media handler is
    // replaced when video starts. Fetch it again after such a change instead of keeping the
    // pointer.
    QVERIFY(qobject_cast<Vorn::MediaEngine::Spirit::MediaHandler*>(call->getMediaHandler()));
    QVERIFY(!call->hasVideo());

    call->setVideo(true);
    // Turning video on passes through Calling before it is Connected; both stages are waited for
    // in that order.
    QTRY_COMPARE(call->getVideoState(), int(CallBasePtr::Calling));
    QTRY_COMPARE(call->getVideoState(), int(CallBasePtr::Connected));
    QVERIFY(call->hasVideo());
    QVERIFY(qobject_cast<Vorn::MediaEngine::WebRTC::MediaHandler*>(call->getMediaHandler()));
    call->setVideo(false);
    // Video off goes back to NoCall for the video part alone, and the audio call stays up.
    QTRY_COMPARE(call->getVideoState(), int(CallBasePtr::NoCall));

    // The other party asks: the session tells, and accepting turns video on at once.
    QSignalSpy asked(session.data(), &CommunicationSession::addVideoRequest);
    QVERIFY(calls().requestVideo(User, session->getId()));
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).value<Call>().Raw(), call);
    // The same call as for asking, but with the peer's request open there is nobody left to ask.
    // The service's record is Connected right away, without the Calling stage seen above.
    call->setVideo(true);
    QCOMPARE(record(session)->videoState, int(CallBasePtr::Connected));

    // Video the service will not start is told as the camera's failure.
    QSignalSpy failed(media(), &Vorn::MediaEngine::CallControllerBase::failedToStartVideo);
    // A call on hold is used to make the service refuse video.
    call->hold();
    QTRY_COMPARE(call->getCallState(), int(CallBasePtr::OnHold));
    call->setVideo(true);
    QTRY_COMPARE(failed.count(), 1);
}

// Things that happen on the far side or on the line, without a request from the user, must reach
// the call and its signals.
void TestSimCallFeatures::remoteEventsShow()
{
    signIn();
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    CallBasePtr* call = session->getCall();
    QSignalSpy states(session.data(), &CommunicationSession::callStateChanged);

    QVERIFY(calls().holdByPeer(User, session->getId(), true));
    QTRY_COMPARE(call->getCallState(), int(CallBasePtr::OnHoldByPeer));
    // The second argument of callStateChanged is the new state.
    QCOMPARE(states.last().at(1).value<CallBasePtr::CallState>(), CallBasePtr::OnHoldByPeer);
    // The service tells whether anything changed: holding a call the peer already holds returns
    // false.
    QVERIFY(!calls().holdByPeer(User, session->getId(), true));
    QVERIFY(calls().holdByPeer(User, session->getId(), false));
    QTRY_COMPARE(call->getCallState(), int(CallBasePtr::InACall));

    // A lost session is a flag beside the call state, and it can be cleared again.
    QVERIFY(calls().setLost(User, session->getId(), true));
    QTRY_VERIFY(call->isSessionLost());
    QVERIFY(calls().setLost(User, session->getId(), false));
    QTRY_VERIFY(!call->isSessionLost());

    // Classifications the account offers are taken; others refused.
    session->setCallSecurityClassificationsEnabled(true);
    // "Secret" is the one classification the fixture offers.
    session->setCurrentCallSecurityClassification(QStringLiteral("Secret"));
    QTRY_COMPARE(call->inCallSecurityClassification(), QStringLiteral("Secret"));
    session->setCurrentCallSecurityClassification(QStringLiteral("Other"));
    // The refused value leaves the earlier one in the service's record.
    QCOMPARE(record(session)->classification, QStringLiteral("Secret"));
}

void TestSimCallFeatures::executiveCallGoesBackToTheExecutive()
{
    signIn();
    // Ringing in with a whole record instead of a number lets the test set the caller's name and
    // the executive the call is meant for.
    CallRecord incoming;
    incoming.address = BenNumber;
    incoming.displayName = QStringLiteral("Ben Miller");
    incoming.executive = QStringLiteral("+49 30 100");
    const int id = calls().ringIn(User, incoming);
    QTRY_VERIFY(controller()->findSession(id));
    QPointer<CommunicationSession> session = controller()->findSession(id);
    CallBasePtr* call = session->getCall();
    QVERIFY(call->isExecutiveCall());
    QVERIFY(call->isIncoming());
    // The name comes from the incoming call itself: the contact with this number is called just
    // "Ben".
    QCOMPARE(call->getFromUri().Raw()->displayName(), QStringLiteral("Ben Miller"));
    // The address is normalised for the URI, so "+49 30 100" loses its spaces and keeps the plus.
    QCOMPARE(call->getExecutiveUri().Raw()->user(), QStringLiteral("+4930100"));

    call->accept();
    QTRY_COMPARE(session->callState(), int(CallBasePtr::InACall));
    QSignalSpy transferred(controller(), &Vorn::Controllers::CommsSessionController::callTransferred);
    // Sends the answered call on to the executive's number. For the user this ends like a
    // transfer: the session goes, and the controller reports it once.
    call->pushToExecutive();
    QTRY_VERIFY(!session);
    QCOMPARE(transferred.count(), 1);
}

void TestSimCallFeatures::debugInformationComesFromTheEngine()
{
    signIn();
    QPointer<CommunicationSession> session = connected();
    QVERIFY(session);
    // Lives until the end of the test and so outlasts the call, which the last checks depend on.
    Vorn::MediaEngine::Spirit::CallDebugInfo info(Call(session->getCall()), nullptr);
    QCOMPARE(info.engine(), QStringLiteral("spirit"));
    // The values are asked from the engine and arrive later, so a key has to be waited for before
    // it is read.
    QTRY_VERIFY(info.values().contains(QStringLiteral("ec")));
    QCOMPARE(info.values().value(QStringLiteral("ec")), QVariant(true));

    info.setValue(QStringLiteral("ec"), false);
    QTRY_COMPARE(info.values().value(QStringLiteral("ec")), QVariant(false));
    info.setValue(QStringLiteral("arsMaxBitrate"), QStringLiteral("2048"));
    // Text that reads as a number is taken, and the new value shows once the engine has it.
    QTRY_COMPARE(info.values().value(QStringLiteral("arsMaxBitrate")).toInt(), 2048);
    info.setValue(QStringLiteral("arsMaxBitrate"), QStringLiteral("lots"));
    // "lots" is no number: the refusal is told in lastError() and the value stays at 2048.
    QTRY_VERIFY(!info.lastError().isEmpty());
    QCOMPARE(info.values().value(QStringLiteral("arsMaxBitrate")).toInt(), 2048);
    // Reading the values again clears the error of the failed change.
    info.init();
    QTRY_VERIFY(info.lastError().isEmpty());

    session->getCall()->close();
    // The debug object does not keep the session alive.
    QTRY_VERIFY(!session);
    info.init();
    // No wait is needed here: without a call there is nobody to ask, so the message is set at
    // once.
    QCOMPARE(info.lastError(), QStringLiteral("The call has ended."));
}

void TestSimCallFeatures::emergencyNumbersAreRefused()
{
    signIn();
    QSignalSpy emergency(controller(), &Vorn::Controllers::CommsSessionController::emergencyCallNotification);
    QSignalSpy failed(controller(), &Vorn::Controllers::CommsSessionController::communicationFailed);
    // Contact 3 has 911 as its work number. The action goes to the contact itself here, not to a
    // history entry as in place().
    Vorn::Contacts::IContact* help = m_Sim.session->contactsManager()->getContact(3);
    QVERIFY(help);
    Vorn::Actions::ActionData call(Vorn::Actions::Action::Call);
    controller()->actionTriggered(call, *help);
    // The user gets two signals, a special one for the emergency number and the general failure,
    // and the service never sees a call.
    QTRY_COMPARE(emergency.count(), 1);
    QCOMPARE(failed.count(), 1);
    QVERIFY(calls().calls(User).isEmpty());
}

ZARN_GUILESS_TEST_MAIN(TestSimCallFeatures)
#include "tst_sim_call_features.moc"
