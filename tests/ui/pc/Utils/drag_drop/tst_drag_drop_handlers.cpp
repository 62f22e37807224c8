// Drag and drop between lists: which drops the active-communications and busy-lamp lists accept,
// the questions they ask, and the requests that reach the service when the user answers.
#include "Dialogs/message_window.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/drag_drop/active_comms_drag_drop_handler.h"
#include "Utils/drag_drop/blf_contacts_drag_drop_handler.h"
#include "Utils/drag_drop/delayed_add_participant.h"
#include "support/message_window_test_answer.h"
#include "support/qml_scene.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using Dialogs::MessageWindow;
using Dialogs::MessageWindowTestAnswer;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

// The user whose service requests the tests read back, signed in anew for each row.
const QString User = QStringLiteral("x@example.net");

// Ada and Bob can be called and chatted with; Cy has no number, Dee no chat address.
const QByteArray kFixture = SimFixtures::oneAccount(
    SimFixtures::json("'displayName': 'Xavier', 'contacts': ["
                      " {'id': 11, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '1011'}},"
                      " {'id': 12, 'name': 'Bob', 'im': 'bob@example.net', 'numbers': {'work': '1012'}},"
                      " {'id': 13, 'name': 'Cy', 'im': 'cy@example.net'},"
                      " {'id': 14, 'name': 'Dee', 'numbers': {'work': '1014'}}]"));

// The states are flags: the tests add Group to a call or a chat with |=, so a session can be a
// group call or a group chat.
constexpr uint Chat = CommunicationSession::ChatState;
constexpr uint Call = CommunicationSession::CallState;
constexpr uint Group = CommunicationSession::GroupState;

// How a test session looks; contact -1 for none, callState -1 for no call.
struct SessionSetup
{
    // 0 is not "none" but the user's own contact, which is why -1 is used for a session without
    // one.
    int contact = -1;
    uint state = 0;
    int callState = -1;
    // Tells a soft call from one on the desk phone; the two kinds do not mix in a drop.
    int callType = CallBasePtr::AudioCall;
    bool myRoom = false;
    bool ownMyRoom = false;
    // On by default, so that a row mentions it just where inviting is forbidden.
    bool invite = true;
    bool owner = false;
};

// A session with a call to one party and the default roles; rows change the rest through with().
SessionSetup callWith(int contact, int callState, int callType = CallBasePtr::AudioCall)
{
    SessionSetup setup;
    setup.contact = contact;
    setup.state = Call;
    setup.callState = callState;
    setup.callType = callType;
    return setup;
}

// Has no call at all, as callState stays -1.
SessionSetup chatWith(int contact)
{
    SessionSetup setup;
    setup.contact = contact;
    setup.state = Chat;
    return setup;
}

// Takes the setup by value, so a row can vary adaCall or groupCall without changing it for the
// rows after it. The change is a plain function pointer, so the lambdas passed in cannot capture
// anything.
SessionSetup with(SessionSetup setup, void (*change)(SessionSetup&))
{
    change(setup);
    return setup;
}

// Its contact is -1, which the tests read as "make no session for what is dragged".
const SessionSetup NoSession;

// The texts of a box's buttons, sorted.
QStringList buttonTexts(const MessageWindow* box)
{
    QStringList texts;
    const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    for (const QPushButton* button : buttons)
        texts.append(button->text());
    // Sorted so that the expected lists do not depend on the order in which the box holds its
    // buttons; they are written alphabetically, such as Cancel, Conference, Transfer.
    texts.sort();
    return texts;
}

// An answer that clicks the box's button of that text.
MessageWindowTestAnswer::Action click(const QString& text, QStringList* seenButtons = nullptr)
{
    // Captures the text by copy but seenButtons as a pointer: the list has to outlive the answer,
    // which is given later from the event loop.
    return [text, seenButtons](MessageWindow* box) {
        // Read before the click, since a click may close the box.
        if (seenButtons)
            *seenButtons = buttonTexts(box);
        const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->text() == text) {
                button->click();
                // Returns at once after the click, so the remaining buttons of a box that may be
                // closing are not touched.
                return true;
            }
        }
        // No button has that text; the caller learns that nothing was clicked.
        return false;
    };
}

// The first box appeared and its answer was given.
bool answered(const MessageWindowTestAnswer& answer)
{
    // Looks at the first box even when the same answer object is used for a second one. Meant to
    // be polled with QTRY_VERIFY, because boxes open after the drop has returned.
    return !answer.shown().isEmpty() && answer.shown().first().answered;
}

// Keeps the order of the request, so comparing with a list checks the order as well as the ids.
QList<int> idsOf(const Request& request)
{
    QList<int> ids;
    const QVariantList list = request.payload.value(QStringLiteral("contactIds")).toList();
    for (const QVariant& id : list)
        ids.append(id.toInt());
    return ids;
}

} // namespace

// Lets a SessionSetup be a data column and be read with QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(SessionSetup)

class TestDragDropHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mergeSelections_data();
    void mergeSelections();
    void dropOnActiveComm_data();
    void dropOnActiveComm();
    void questionOfASingleDrop_data();
    void questionOfASingleDrop();
    void transferReachesTheService();
    void conferenceReachesTheService();
    void groupAddWaitsForTheAnswer_data();
    void groupAddWaitsForTheAnswer();
    void endedCallClosesTheQuestion();
    void severalDroppedCommunications_data();
    void severalDroppedCommunications();
    void droppedIdsAreReadStrictly();
    void answerTextsAreReadStrictly();
    void refusedRequestChangesNothing();
    void sessionLookupTakesTheFirstMatch();
    void blfDropAllowed_data();
    void blfDropAllowed();
    void blfTransferAsksAndReachesTheService_data();
    void blfTransferAsksAndReachesTheService();
    void titles();
    void dropAreaOfAnActiveRow_data();
    void dropAreaOfAnActiveRow();

private:
    // Builds a session straight in the controller, without the service having started a call or
    // chat for it.
    CommunicationSession* makeSession(const SessionSetup& setup);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    Vorn::Contacts::Contacts* contacts() const { return m_Sim.session->contactsManager().data(); }
    // Returns a handler the caller owns. A test that wants an answer carried out has to keep it
    // until then.
    std::unique_ptr<Utils::ActiveCommsDragDropHandler> activeHandler(bool transferEnabled = true);
    // Runs the event loop until the service answered every request.
    void settle();

    SimSession m_Sim;
    // Raised before use, so the first session of a row gets the id 101.
    int m_NextSessionId = 100;
};

// Unlike a single load for the whole run, this gives each row a fresh service, so the tests can
// expect absolute request counts such as 1.
void TestDragDropHandlers::init()
{
    m_Sim.load(kFixture);
    m_Sim.signIn(User, QStringLiteral("p"));
    // Rows take contacts by id and use them without asking; if the contacts were not there, this
    // fails first and Qt Test does not run the row.
    QVERIFY(contacts()->getContact(11));
    m_NextSessionId = 100;
}

void TestDragDropHandlers::cleanup()
{
    m_Sim.reset();
}

// Turns a setup into a session the controller lists. The parts with -1 are left out, so a chat
// gets no call and a group no contact. The roles, which the service would otherwise tell, are set
// from the setup.
CommunicationSession* TestDragDropHandlers::makeSession(const SessionSetup& setup)
{
    // These ids are session ids; the ids in a drop's text are contact ids. A request for Ada's
    // session therefore carries 101 or the like, not 11.
    CommunicationSession* session = controller()->createSession(++m_NextSessionId);
    if (setup.contact >= 0)
        session->setContact(contacts()->getContact(setup.contact));
    // The call starts out in the wanted state, so no dialling or answering has to be played
    // through.
    if (setup.callState >= 0)
        session->setCall(new CallBasePtr(setup.callType, setup.callState, nullptr));
    session->setState(setup.state);
    // The four flags are passed on together; no rule here keeps them consistent, so a row for the
    // own My Room sets both myRoom and ownMyRoom.
    CommunicationSession::Roles roles;
    roles.myRoom = setup.myRoom;
    roles.ownMyRoom = setup.ownMyRoom;
    roles.allowedToInvite = setup.invite;
    roles.sessionOwner = setup.owner;
    session->setRoles(roles);
    return session;
}

// Used as a temporary, the handler is gone at the end of the statement, before a question can be
// answered. That does for permission checks, for Cancel and for drops that ask nothing; a test
// that clicks Transfer or Conference holds it in a variable.
std::unique_ptr<Utils::ActiveCommsDragDropHandler> TestDragDropHandlers::activeHandler(bool transferEnabled)
{
    return std::make_unique<Utils::ActiveCommsDragDropHandler>(controller(), contacts(), transferEnabled, nullptr);
}

// Call this before checking that no request was sent or that a session is unchanged. A timeout
// leaves just this method: the failure is recorded, but the calling test goes on to its next line.
void TestDragDropHandlers::settle()
{
    QTRY_COMPARE(m_Sim.session->getCommsSessionController()->getRequestChannel()->pendingCount(), 0);
}

// The two selections are joined as comma lists, active communications first. An empty side must
// leave no stray comma, as the ids are later read strictly.
void TestDragDropHandlers::mergeSelections_data()
{
    QTest::addColumn<QString>("actives");
    QTest::addColumn<QString>("contacts");
    QTest::addColumn<QString>("merged");
    QTest::newRow("actives only") << "3,4"
                                  << ""
                                  << "3,4";
    QTest::newRow("contacts only") << ""
                                   << "7"
                                   << "7";
    QTest::newRow("actives first") << "3"
                                   << "7"
                                   << "3,7";
    QTest::newRow("nothing") << ""
                             << ""
                             << "";
}

// Works on the texts alone, so no session is made.
void TestDragDropHandlers::mergeSelections()
{
    QFETCH(QString, actives);
    QFETCH(QString, contacts);
    QFETCH(QString, merged);
    QCOMPARE(activeHandler()->mergeSelections(actives, contacts), merged);
}

// The ids column is the dragged text, a comma list of contact ids, and containsContacts says
// whether part of it came from the contact list. That flag decides whether a single id needs a
// session: 13 without one is refused as a communication, while a contact is judged by its number
// or chat address.
void TestDragDropHandlers::dropOnActiveComm_data()
{
    QTest::addColumn<SessionSetup>("target");
    QTest::addColumn<SessionSetup>("dragged");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("containsContacts");
    QTest::addColumn<bool>("allowed");

    const SessionSetup adaCall = callWith(11, CallBasePtr::Connected);
    const SessionSetup adaHeld = callWith(11, CallBasePtr::Held);
    const SessionSetup bobCall = callWith(12, CallBasePtr::Connected);
    // One active communication on another.
    QTest::newRow("call onto itself") << adaCall << NoSession << "11" << false << false;
    // The usual case: one call waits on hold while the other is active, so the two can be joined
    // or transferred.
    QTest::newRow("call onto held call") << adaHeld << bobCall << "12" << false << true;
    QTest::newRow("chat onto chat") << chatWith(11) << chatWith(12) << "12" << false << true;
    // Bob has a chat and no call, so there is nothing to join to Ada's call.
    QTest::newRow("chat onto call") << adaCall << chatWith(12) << "12" << false << false;
    // A call on the desk phone and a soft call cannot be joined; the next row shows two desk phone
    // calls can, even when one is a conference.
    QTest::newRow("desk phone call onto soft call")
        << adaCall << callWith(12, CallBasePtr::Connected, CallBasePtr::PhoneCall) << "12" << false << false;
    QTest::newRow("desk phone calls") << callWith(11, CallBasePtr::Held, CallBasePtr::ConferencePhoneCall)
                                      << callWith(12, CallBasePtr::Connected, CallBasePtr::PhoneCall) << "12" << false
                                      << true;
    // A call that is still being set up cannot be dropped on another.
    QTest::newRow("ringing call dragged") << adaCall << callWith(12, CallBasePtr::Calling) << "12" << false << false;
    // Neither way is open: the target may not invite, and it is still ringing, so it cannot take a
    // transfer either.
    QTest::newRow("ringing target that may not invite")
        << with(callWith(11, CallBasePtr::Incoming), [](SessionSetup& s) { s.invite = false; }) << bobCall << "12"
        << false << false;
    // Allowed without the right to invite, because a transfer to a held call is still possible.
    // The question for this drop then offers Transfer and no Conference.
    QTest::newRow("held target that may not invite")
        << with(adaHeld, [](SessionSetup& s) { s.invite = false; }) << bobCall << "12" << false << true;
    // Cy is in the contact list but has no session, and the drop claims to be a communication, so
    // it is refused.
    QTest::newRow("dragged id without a session") << adaCall << NoSession << "13" << false << false;
    // myRoom without ownMyRoom is somebody else's room, which takes no dropped call.
    QTest::newRow("onto another's My Room")
        << with(adaCall, [](SessionSetup& s) { s.myRoom = true; }) << bobCall << "12" << false << false;
    // The own room does take calls, as the next row shows; what is refused here is dragging one My
    // Room into another.
    QTest::newRow("My Room onto own My Room") << with(adaCall, [](SessionSetup& s) {
        s.myRoom = true;
        s.ownMyRoom = true;
    }) << with(bobCall, [](SessionSetup& s) {
        s.myRoom = true;
    }) << "12" << false << false;
    QTest::newRow("call onto own My Room") << with(adaCall, [](SessionSetup& s) {
        s.myRoom = true;
        s.ownMyRoom = true;
    }) << bobCall << "12" << false << true;
    // The dragged room has a chat and no call, while the target is a call.
    QTest::newRow("My Room without a call dragged")
        << adaCall << with(chatWith(12), [](SessionSetup& s) { s.myRoom = true; }) << "12" << false << false;
    // Contacts, or several parties.
    QTest::newRow("contact onto call") << adaCall << NoSession << "12" << true << true;
    // Cy has a chat address but no number. The target decides what is needed: onto a call this
    // contact is refused, onto a chat accepted.
    QTest::newRow("contact without number onto call") << adaCall << NoSession << "13" << true << false;
    // Dee is the opposite of Cy: a number and no chat address.
    QTest::newRow("contact without chat address onto chat") << chatWith(11) << NoSession << "14" << true << false;
    QTest::newRow("contact without number onto chat") << chatWith(11) << NoSession << "13" << true << true;
    // 99 is no contact of the fixture. An id that cannot be looked up is no reason to refuse the
    // drop.
    QTest::newRow("unknown contact does not block") << adaCall << NoSession << "99" << true << true;
    // Bob has no session in this row, so a transfer is no way out and the missing right to invite
    // settles it. With Bob's call dragged onto a held target the drop is allowed.
    QTest::newRow("contact onto target that may not invite")
        << with(adaCall, [](SessionSetup& s) { s.invite = false; }) << NoSession << "12" << true << false;
    // Dee has no session although the drop is marked as communications; with several ids that does
    // not refuse it, unlike the single id 13 above.
    QTest::newRow("several communications") << adaCall << bobCall << "12,14" << false << true;
    // Bob could be called, but one party that cannot be is enough to refuse the whole selection.
    QTest::newRow("several, one without number") << adaCall << NoSession << "12,13" << true << false;
    // Ada is the target's own party and is passed over, so Bob is what counts.
    QTest::newRow("several, the target's own party among them") << adaCall << bobCall << "11,12" << false << true;
    // Nothing dragged.
    QTest::newRow("empty text") << adaCall << NoSession << "" << false << false;
    // Once the target's own party is passed over, nothing is left to add.
    QTest::newRow("only the target's own party") << adaCall << NoSession << "11" << true << false;
}

// The check itself changes nothing and asks nothing, so a temporary handler is enough.
void TestDragDropHandlers::dropOnActiveComm()
{
    QFETCH(SessionSetup, target);
    QFETCH(SessionSetup, dragged);
    QFETCH(QString, ids);
    QFETCH(bool, containsContacts);
    QFETCH(bool, allowed);

    CommunicationSession* targetSession = makeSession(target);
    // The dragged session is not handed to the check; the handler has to find it through the
    // contact id in the text.
    if (dragged.contact >= 0)
        makeSession(dragged);
    QCOMPARE(activeHandler()->checkDropAllowed(targetSession, ids, containsContacts), allowed);
    // Without a target the answer is no, whatever the row drags.
    QVERIFY(!activeHandler()->checkDropAllowed(nullptr, ids, containsContacts));
}

// The buttons depend on two separate conditions. Transfer needs it enabled and a dragged call;
// Conference or Chat needs the right to invite. The title names what is offered, and an empty
// button list means that no box opens.
void TestDragDropHandlers::questionOfASingleDrop_data()
{
    QTest::addColumn<SessionSetup>("target");
    QTest::addColumn<SessionSetup>("dragged");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("transferEnabled");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");

    const SessionSetup adaHeld = callWith(11, CallBasePtr::Held);
    const SessionSetup bobCall = callWith(12, CallBasePtr::Connected);
    // No contact and two flags, Call and Group. Dropping on it asks about adding the named party,
    // not about starting a conference.
    const SessionSetup groupCall
        = with(callWith(-1, CallBasePtr::Connected), [](SessionSetup& s) { s.state |= Group; });
    const SessionSetup groupChat = with(chatWith(-1), [](SessionSetup& s) { s.state |= Group; });
    const QString transferOrConference
        = QStringLiteral("Do you want to transfer \u2068Bob\u2069 to \u2068Ada\u2069 or start a conference?");
    QTest::newRow("call onto held call") << adaHeld << bobCall << "12" << true << "Transfer or Conference"
                                         << transferOrConference << QStringList {"Cancel", "Conference", "Transfer"};
    // The same drop as above with transfers switched off: one choice less, so title and text
    // change too.
    QTest::newRow("transfer disabled") << adaHeld << bobCall << "12" << false << "Conference"
                                       << "Do you want to start a conference call?"
                                       << QStringList {"Cancel", "Conference"};
    // Cy has no call that could be transferred, so just the conference is offered although
    // transfers are enabled.
    QTest::newRow("contact without session onto call")
        << adaHeld << NoSession << "13" << true << "Conference"
        << "Do you want to start a conference call?" << QStringList {"Cancel", "Conference"};
    QTest::newRow("contact onto chat") << chatWith(11) << NoSession << "12" << true << "Chat room"
                                       << "Do you want to create a chat room?" << QStringList {"Cancel", "Chat"};
    QTest::newRow("onto group call") << groupCall << NoSession << "13" << true << "Conference"
                                     << "Add \u2068Cy\u2069 to conference call?"
                                     << QStringList {"Cancel", "Conference"};
    QTest::newRow("onto group chat") << groupChat << NoSession << "13" << true << "Chat room"
                                     << "Add \u2068Cy\u2069 to chat room?" << QStringList {"Cancel", "Chat"};
    // Bob has a connected call and transfers are enabled, yet a group call the user owns offers no
    // transfer.
    QTest::newRow("onto owned group call, transfer withheld")
        << with(groupCall, [](SessionSetup& s) { s.owner = true; }) << bobCall << "12" << true << "Conference"
        << "Add \u2068Bob\u2069 to conference call?" << QStringList {"Cancel", "Conference"};
    // The reverse of the row with transfers disabled: inviting is forbidden, so Transfer alone
    // remains.
    QTest::newRow("target may not invite")
        << with(adaHeld, [](SessionSetup& s) { s.invite = false; }) << bobCall << "12" << true << "Transfer"
        << "Do you want to transfer \u2068Bob\u2069 to \u2068Ada\u2069?" << QStringList {"Cancel", "Transfer"};
    // With neither inviting nor transferring possible there is nothing to ask.
    QTest::newRow("no choice") << with(adaHeld, [](SessionSetup& s) { s.invite = false; }) << bobCall << "12" << false
                               << ""
                               << "" << QStringList();
}

void TestDragDropHandlers::questionOfASingleDrop()
{
    QFETCH(SessionSetup, target);
    QFETCH(SessionSetup, dragged);
    QFETCH(QString, ids);
    QFETCH(bool, transferEnabled);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);

    CommunicationSession* targetSession = makeSession(target);
    if (dragged.contact >= 0)
        makeSession(dragged);
    MessageWindowTestAnswer answer;
    QStringList seen;
    // Set up before the drop, so that the box finds its answer waiting. Cancel is in each of the
    // boxes asked for here, which lets one click serve these rows.
    answer.run(click(QStringLiteral("Cancel"), &seen));
    // The drop is marked as containing contacts in all rows; Bob's call is still found and offered
    // for transfer. The handler is gone after this line, which does no harm as Cancel needs
    // nothing from it.
    activeHandler(transferEnabled)->handleDropOnActiveComm(targetSession, ids, true);
    if (buttons.isEmpty()) {
        // Gives a box that was merely queued the chance to open, so that its absence means
        // something.
        QCoreApplication::processEvents();
        QVERIFY(answer.shown().isEmpty());
        return;
    }
    QTRY_VERIFY(answered(answer));
    QCOMPARE(answer.shown().size(), 1);
    const MessageWindowTestAnswer::Shown& box = answer.shown().first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(seen, buttons);
    // With the focus on Cancel, a stray Enter neither transfers a call nor starts a conference.
    QCOMPARE(box.focusButton, QDialogButtonBox::Cancel);
    QVERIFY(!box.staysOnTop);
    // The box must not block the other windows: calls go on while the question is open.
    QCOMPARE(box.modality, Qt::NonModal);
    QVERIFY(!box.neverAskAgainShown);
    // A request sent in spite of Cancel would be logged by now.
    settle();
    // Cancel asks nothing of the service.
    QVERIFY(m_Sim.service->requests(Request::AddParticipants).isEmpty());
    QVERIFY(m_Sim.service->requests(Request::TransferCall).isEmpty());
}

// Ada's held call is the target and Bob's the dragged one: "session" names the call that is
// transferred and "toSession" the call it goes to.
void TestDragDropHandlers::transferReachesTheService()
{
    CommunicationSession* ada = makeSession(callWith(11, CallBasePtr::Held));
    CommunicationSession* bob = makeSession(callWith(12, CallBasePtr::Connected));
    MessageWindowTestAnswer answer;
    answer.run(click(QStringLiteral("Transfer")));
    // Held in a variable because the answer comes from the event loop after the drop has returned.
    auto handler = activeHandler();
    handler->handleDropOnActiveComm(ada, QStringLiteral("12"), false);
    QTRY_VERIFY(answered(answer));
    QTRY_COMPARE(m_Sim.service->requests(Request::TransferCall).size(), 1);
    const Request request = m_Sim.service->requests(Request::TransferCall).first();
    QCOMPARE(request.payload.value("session").toInt(), bob->getId());
    QCOMPARE(request.payload.value("toSession").toInt(), ada->getId());
    // The target is a session, so no address is given; a drop on the busy-lamp list does it the
    // other way round.
    QCOMPARE(request.payload.value("address").toString(), QString());
    // The link goes one way, from the transferred call to its target. Ada's session, checked
    // below, is not marked.
    QCOMPARE(bob->getCallTransferAssociatedSession(), ada);
    QVERIFY(bob->getHasAssociatedFirstCall());
    QVERIFY(!ada->getHasAssociatedFirstCall());
    QVERIFY(m_Sim.service->requests(Request::AddParticipants).isEmpty());

    // The handler gone with its window before the answer: the choice reaches nothing.
    MessageWindowTestAnswer late;
    // A second answer object for a second box; the first one has already recorded its own.
    late.run(click(QStringLiteral("Transfer")));
    handler->handleDropOnActiveComm(ada, QStringLiteral("12"), false);
    // Destroyed before the event loop runs again. The question still appears and can be clicked,
    // but the count below stays at 1.
    handler.reset();
    QTRY_VERIFY(answered(late));
    settle();
    QCOMPARE(m_Sim.service->requests(Request::TransferCall).size(), 1);
}

// The same drop as for the transfer, answered the other way: one request to the target's session,
// and no transfer beside it.
void TestDragDropHandlers::conferenceReachesTheService()
{
    CommunicationSession* ada = makeSession(callWith(11, CallBasePtr::Held));
    makeSession(callWith(12, CallBasePtr::Connected));
    MessageWindowTestAnswer answer;
    answer.run(click(QStringLiteral("Conference")));
    auto handler = activeHandler();
    handler->handleDropOnActiveComm(ada, QStringLiteral("12"), false);
    QTRY_COMPARE(m_Sim.service->requests(Request::AddParticipants).size(), 1);
    const Request request = m_Sim.service->requests(Request::AddParticipants).first();
    // The conference is built on the target's session, and Bob's is not named.
    QCOMPARE(request.payload.value("session").toInt(), ada->getId());
    // The target's own party is not added to itself.
    QCOMPARE(idsOf(request), QList<int>({12}));
    QVERIFY(m_Sim.service->requests(Request::TransferCall).isEmpty());
}

// Both buttons close the question, but one request is expected after Conference and none after
// Cancel.
void TestDragDropHandlers::groupAddWaitsForTheAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("added");
    QTest::newRow("Conference") << "Conference" << 1;
    QTest::newRow("Cancel") << "Cancel" << 0;
}

// Adding to a running group call is put off until the answer: an object below the handler holds
// the party meanwhile and has to be gone afterwards, or later answers could add it again.
void TestDragDropHandlers::groupAddWaitsForTheAnswer()
{
    QFETCH(QString, button);
    QFETCH(int, added);
    CommunicationSession* group
        = makeSession(with(callWith(-1, CallBasePtr::Connected), [](SessionSetup& s) { s.state |= Group; }));
    auto handler = activeHandler();
    MessageWindowTestAnswer answer;
    answer.run(click(button));
    handler->handleDropOnActiveComm(group, QStringLiteral("13"), true);
    // There as soon as the drop returns, before the question has been answered.
    QCOMPARE(handler->findChildren<Utils::DelayedAddParticipant*>().size(), 1);
    QTRY_VERIFY(answered(answer));
    // Whichever button closed the question, the pending add goes with it.
    QTRY_VERIFY(handler->findChildren<Utils::DelayedAddParticipant*>().isEmpty());
    // The helper object may be gone before its request is answered, so the count is taken after
    // this.
    settle();
    const QList<Request> requests = m_Sim.service->requests(Request::AddParticipants);
    QCOMPARE(requests.size(), added);
    if (added) {
        QCOMPARE(requests.first().payload.value("session").toInt(), group->getId());
        QCOMPARE(idsOf(requests.first()), QList<int>({13}));
    }
}

// A question about a call that has ended has no use. The box has to close by itself and must not
// count as an answer.
void TestDragDropHandlers::endedCallClosesTheQuestion()
{
    CommunicationSession* ada = makeSession(callWith(11, CallBasePtr::Held));
    makeSession(callWith(12, CallBasePtr::Connected));
    MessageWindowTestAnswer answer;
    QPointer<MessageWindow> open;
    // Gives no click: it keeps hold of the box and leaves it open.
    answer.run([&open](MessageWindow* box) {
        open = box;
        return true;
    });
    activeHandler()->handleDropOnActiveComm(ada, QStringLiteral("12"), false);
    QTRY_VERIFY(open);
    // Ends the target's call while Bob's goes on; the one is enough to close the question.
    ada->getCall()->end();
    // The QPointer turns null when the box is deleted, so this asks for more than a hidden window.
    QTRY_VERIFY(!open);
    settle();
    QVERIFY(m_Sim.service->requests(Request::TransferCall).isEmpty());
    QVERIFY(m_Sim.service->requests(Request::AddParticipants).isEmpty());
}

// Dropping several parties asks nothing. If all are communications, their chats are closed and the
// parties go into the target; if contacts are among them, the chats stay open.
void TestDragDropHandlers::severalDroppedCommunications_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("containsContacts");
    QTest::addColumn<QList<int>>("closedChats");
    QTest::addColumn<QList<int>>("added");
    QTest::newRow("two communications") << "12,13" << false << QList<int>({12, 13}) << QList<int>({12, 13});
    QTest::newRow("mixed selection") << "12,13" << true << QList<int>() << QList<int>({12, 13});
    // Ada is both the target and in the text: her chat must not be closed and she must not be
    // added to herself.
    QTest::newRow("the target among them") << "11,12,13" << false << QList<int>({12, 13}) << QList<int>({12, 13});
}

void TestDragDropHandlers::severalDroppedCommunications()
{
    QFETCH(QString, ids);
    QFETCH(bool, containsContacts);
    QFETCH(QList<int>, closedChats);
    QFETCH(QList<int>, added);

    CommunicationSession* ada = makeSession(chatWith(11));
    // The requests carry session ids and the rows contact ids; this leads from one to the other,
    // so 12 becomes the id of Bob's session.
    QHash<int, CommunicationSession*> byContact;
    byContact.insert(12, makeSession(chatWith(12)));
    byContact.insert(13, makeSession(chatWith(13)));
    MessageWindowTestAnswer answer;
    // No question follows, so the handler need not outlive the drop.
    activeHandler()->handleDropOnActiveComm(ada, ids, containsContacts);
    settle();
    QVERIFY(answer.shown().isEmpty());

    QList<int> closedSessions;
    // Collected in the order of the log and compared as lists, so the closing order has to follow
    // the order of the ids.
    for (const Request& request : m_Sim.service->requests(Request::CloseChat))
        closedSessions.append(request.payload.value("session").toInt());
    QList<int> expectedSessions;
    for (int id : closedChats)
        expectedSessions.append(byContact.value(id)->getId());
    QCOMPARE(closedSessions, expectedSessions);
    // The service agreed: the dragged chats ended, the target's stays.
    for (int id : closedChats)
        QVERIFY(!byContact.value(id)->chatActive());
    // The target takes the parties in, so its chat must outlive the dragged ones.
    QVERIFY(ada->chatActive());

    const QList<Request> adds = m_Sim.service->requests(Request::AddParticipants);
    QCOMPARE(adds.size(), 1);
    QCOMPARE(adds.first().payload.value("session").toInt(), ada->getId());
    QCOMPARE(idsOf(adds.first()), added);
    // The chats close before the parties are added.
    const QList<Request>& log = m_Sim.service->requestLog();
    // The search finds the one add request, whose presence was checked above; from there to the
    // end of the log no CloseChat may follow.
    const auto addAt = std::find_if(
        log.begin(), log.end(), [](const Request& request) { return request.kind == Request::AddParticipants; });
    QVERIFY(std::none_of(addAt, log.end(), [](const Request& request) { return request.kind == Request::CloseChat; }));
}

// A failed conversion to a number gives 0, which is also the id of the user's own contact. Without
// a strict check a broken text would act on the user's own session.
void TestDragDropHandlers::droppedIdsAreReadStrictly()
{
    // A session with the user's own contact: a malformed part must never find it as id 0.
    CommunicationSession* own = makeSession(callWith(0, CallBasePtr::Connected));
    CommunicationSession* ada = makeSession(callWith(11, CallBasePtr::Held));
    auto handler = activeHandler();
    // The last three would look harmless: a plain toInt reads "+12" as 12, for instance, but only
    // digits between commas are accepted here.
    for (const QString& ids : {QString(), QStringLiteral(","), QStringLiteral("x"), QStringLiteral(" 12"),
             QStringLiteral("+12"), QStringLiteral("1 2")}) {
        QVERIFY2(!handler->checkDropAllowed(ada, ids, false), qPrintable(ids));
        // Also as contacts, where an unknown id would not block the drop: a malformed part is not
        // an unknown id.
        QVERIFY2(!handler->checkDropAllowed(ada, ids, true), qPrintable(ids));
    }
    MessageWindowTestAnswer answer;
    // The drop itself must hold too, and not lean on the check having been asked first.
    handler->handleDropOnActiveComm(ada, QStringLiteral(",x"), false);
    settle();
    QVERIFY(answer.shown().isEmpty());
    for (Request::Kind kind : {Request::AddParticipants, Request::TransferCall, Request::CloseChat})
        QVERIFY(m_Sim.service->requests(kind).isEmpty());
    // The own contact, named on purpose, is a party like any other.
    QVERIFY(handler->checkDropAllowed(ada, QStringLiteral("0"), false));
    // getSession() looks sessions up by contact id, so 0 finds the one made with the own contact.
    QCOMPARE(controller()->getSession(0), own);
}

// The buttons hand back a text with the target's contact id first and the dragged one after it. A
// part that is missing or no number must end the action instead of being read as 0.
void TestDragDropHandlers::answerTextsAreReadStrictly()
{
    CommunicationSession* own = makeSession(callWith(0, CallBasePtr::Held));
    makeSession(callWith(12, CallBasePtr::Connected));
    auto handler = activeHandler();
    // A target without a contact leaves the first part empty: that is no session, not the own one.
    handler->transferButtonClicked(QStringLiteral(",12"));
    handler->conferenceButtonClicked(QStringLiteral(",12"));
    // One part alone gives a target and nothing dragged.
    handler->transferButtonClicked(QStringLiteral("12"));
    handler->conferenceButtonClicked(QStringLiteral("x,12"));
    settle();
    QVERIFY(m_Sim.service->requests(Request::TransferCall).isEmpty());
    QVERIFY(m_Sim.service->requests(Request::AddParticipants).isEmpty());
    // The link set by a transfer must be missing too, not just the request.
    QVERIFY(!own->getCallTransferAssociatedSession());

    // A written 0 is valid: the strictness is about broken parts, not about the own contact.
    handler->conferenceButtonClicked(QStringLiteral("0,12"));
    QTRY_COMPARE(m_Sim.service->requests(Request::AddParticipants).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::AddParticipants).first().payload.value("session").toInt(), own->getId());
}

// The two closes stand for themselves: a refusal of the first neither stops the second nor ends
// the chat it was about.
void TestDragDropHandlers::refusedRequestChangesNothing()
{
    CommunicationSession* ada = makeSession(chatWith(11));
    CommunicationSession* bob = makeSession(chatWith(12));
    CommunicationSession* cy = makeSession(chatWith(13));
    // Holds for the next CloseChat alone, which is Bob's as the ids are taken in order.
    m_Sim.service->failNext(Request::CloseChat, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    activeHandler()->handleDropOnActiveComm(ada, QStringLiteral("12,13"), false);
    settle();
    // Both were sent, the refused one included.
    QCOMPARE(m_Sim.service->requests(Request::CloseChat).size(), 2);
    // The first close was refused: that chat goes on.
    QVERIFY(bob->chatActive());
    QVERIFY(!cy->chatActive());
}

// A party may have several sessions, here a chat and a call with Bob. The lookup by contact id
// takes the one made first, and a deleted session must leave the list so that the next one is
// found.
void TestDragDropHandlers::sessionLookupTakesTheFirstMatch()
{
    CommunicationSession* first = makeSession(chatWith(12));
    CommunicationSession* second = makeSession(callWith(12, CallBasePtr::Connected));
    QCOMPARE(controller()->getSession(12), first);
    QCOMPARE(controller()->commsList().size(), 2);
    delete first;
    QCOMPARE(controller()->getSession(12), second);
    QCOMPARE(controller()->commsList().size(), 1);
    // Ada is a contact without a session: null, not somebody else's session.
    QVERIFY(!controller()->getSession(11));
}

// A busy-lamp drop can do one thing, transfer a call to the contact. It needs transfers enabled, a
// single dragged call that is connected or held, and a target that can be reached.
void TestDragDropHandlers::blfDropAllowed_data()
{
    QTest::addColumn<bool>("transferEnabled");
    QTest::addColumn<QString>("transferProperty");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("callState");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("connected call") << true << "" << 14 << int(CallBasePtr::Connected) << "12" << true;
    QTest::newRow("held call") << true << "" << 14 << int(CallBasePtr::Held) << "12" << true;
    QTest::newRow("ringing call") << true << "" << 14 << int(CallBasePtr::Calling) << "12" << false;
    QTest::newRow("transfer disabled") << false << "" << 14 << int(CallBasePtr::Connected) << "12" << false;
    // A transfer moves one call, so two ids are refused although Bob's call alone would do.
    QTest::newRow("two ids") << true << "" << 14 << int(CallBasePtr::Connected) << "12,11" << false;
    // Ada has no session, so there is no call to transfer.
    QTest::newRow("no session") << true << "" << 14 << int(CallBasePtr::Connected) << "11" << false;
    QTest::newRow("target without number") << true << "" << 13 << int(CallBasePtr::Connected) << "12" << false;
    // Cy has no number, and the row above is refused for that; a transfer address makes the same
    // contact a possible target.
    QTest::newRow("target with transfer address")
        << true << "2013" << 13 << int(CallBasePtr::Connected) << "12" << true;
    QTest::newRow("empty id") << true << "" << 14 << int(CallBasePtr::Connected) << "" << false;
}

void TestDragDropHandlers::blfDropAllowed()
{
    QFETCH(bool, transferEnabled);
    QFETCH(QString, transferProperty);
    QFETCH(int, target);
    QFETCH(int, callState);
    QFETCH(QString, id);
    QFETCH(bool, allowed);
    makeSession(callWith(12, callState));
    Vorn::Contacts::IContact* targetContact = contacts()->getContact(target);
    // Set on the contact before the check, which reads the address from there.
    targetContact->setPropertyValue(Vorn::Contacts::Properties::TransferAddress, transferProperty);
    Utils::BlfContactsDragDropHandler handler(controller(), contacts(), transferEnabled, nullptr);
    QCOMPARE(handler.checkDropAllowed(targetContact, id), allowed);
}

// 1014 is Dee's work number from the fixture. With a transfer address of 2014 that one is used
// instead, though the number is still there.
void TestDragDropHandlers::blfTransferAsksAndReachesTheService_data()
{
    QTest::addColumn<QString>("transferProperty");
    QTest::addColumn<QString>("address");
    QTest::newRow("callable number") << ""
                                     << "1014";
    QTest::newRow("transfer address") << "2014"
                                      << "2014";
}

// One handler goes through three drops: one answered with Transfer, one whose call ends while the
// question is open, and one for a call that has already ended.
void TestDragDropHandlers::blfTransferAsksAndReachesTheService()
{
    QFETCH(QString, transferProperty);
    QFETCH(QString, address);
    CommunicationSession* bob = makeSession(callWith(12, CallBasePtr::Connected));
    Vorn::Contacts::IContact* dee = contacts()->getContact(14);
    dee->setPropertyValue(Vorn::Contacts::Properties::TransferAddress, transferProperty);
    Utils::BlfContactsDragDropHandler handler(controller(), contacts(), true, nullptr);
    MessageWindowTestAnswer answer;
    QStringList seen;
    answer.run(click(QStringLiteral("Transfer"), &seen));
    handler.handleDrop(dee, QStringLiteral("12"));
    QTRY_VERIFY(answered(answer));
    QCOMPARE(answer.shown().first().title, QStringLiteral("Transfer"));
    QCOMPARE(
        answer.shown().first().text, QStringLiteral("Do you want to transfer \u2068Bob\u2069 to \u2068Dee\u2069?"));
    // As with drops on active communications, an accidental Enter must not move the call.
    QCOMPARE(answer.shown().first().focusButton, QDialogButtonBox::Cancel);
    QCOMPARE(seen, QStringList({"Cancel", "Transfer"}));
    QTRY_COMPARE(m_Sim.service->requests(Request::TransferCall).size(), 1);
    const Request request = m_Sim.service->requests(Request::TransferCall).first();
    QCOMPARE(request.payload.value("session").toInt(), bob->getId());
    // The target is a contact and not a session, so the request carries the address to dial.
    QCOMPARE(request.payload.value("address").toString(), address);

    // A call that ends while the question is open takes the question with it.
    QPointer<MessageWindow> open;
    // Replaces the click by an answer that leaves the box open; the boxes of both drops are
    // recorded in the same object.
    answer.run([&open](MessageWindow* box) {
        open = box;
        return true;
    });
    // The question opens again because Bob's session still has its connected call, in spite of the
    // transfer request.
    handler.handleDrop(dee, QStringLiteral("12"));
    QTRY_VERIFY(open);
    bob->getCall()->end();
    QTRY_VERIFY(!open);
    // No question for a call that is not connected or held.
    handler.handleDrop(dee, QStringLiteral("12"));
    // Lets a queued box appear, so that the count below would show it.
    QCoreApplication::processEvents();
    // Two boxes for three drops: the answered one and the one that closed itself.
    QCOMPARE(answer.shown().size(), 2);
    settle();
    QCOMPARE(m_Sim.service->requests(Request::TransferCall).size(), 1);
}

// Titles for sessions put together by hand, where state and roles are set directly instead of
// coming from the service.
void TestDragDropHandlers::titles()
{
    Utils::CommunicationSessionUiHelper helper(contacts(), nullptr);
    CommunicationSession* bob = makeSession(callWith(12, CallBasePtr::Connected));
    QCOMPARE(helper.getFormCommunicationTitle(bob), QStringLiteral("Bob"));
    // The helper is an object but no session, so it has no title.
    QCOMPARE(helper.getFormCommunicationTitle(&helper), QString());
    QCOMPARE(helper.getFormCommunicationTitle(nullptr), QString());
    // For a My Room the title follows the roles, not the contact: the own contact is set here, but
    // the title does not name it.
    CommunicationSession* ownRoom = makeSession(with(callWith(0, CallBasePtr::Connected), [](SessionSetup& s) {
        s.state |= Group;
        s.myRoom = true;
        s.ownMyRoom = true;
    }));
    QCOMPARE(helper.formCommunicationTitle(ownRoom), QStringLiteral("My Room (Owner)"));
    CommunicationSession* adaRoom = makeSession(with(chatWith(11), [](SessionSetup& s) {
        s.state |= Group;
        s.myRoom = true;
    }));
    QCOMPARE(helper.formCommunicationTitle(adaRoom), QString::fromUtf8("\u2068Ada\u2069's Room"));
    // Without a contact or a room name there is nothing to show but the general title.
    CommunicationSession* group = makeSession(with(chatWith(-1), [](SessionSetup& s) { s.state |= Group; }));
    QCOMPARE(helper.formCommunicationTitle(group), QStringLiteral("Group Communications"));
    // The same session was plain "Bob" above. Being linked as the second call of a transfer is
    // what puts the prefix before the name.
    bob->setCallTransferAssociatedSession(group, true);
    QCOMPARE(helper.formCommunicationTitle(bob), QStringLiteral("Transfer Call: \u2068Bob\u2069"));
    QCOMPARE(helper.getCallStateText(7), QStringLiteral("On Hold"));
    QCOMPARE(helper.getCallStateText(4), QStringLiteral("Disconnected"));
}

// The target is Ada's held call, and Bob has a connected one. The type tells the row whether the
// text means communications or contacts; with any other type the ids are not looked at as a drop.
void TestDragDropHandlers::dropAreaOfAnActiveRow_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("ids");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("question");
    QTest::newRow("a call onto another") << "application/zarn.activecomm.contact" << QByteArray("12") << true
                                         << "Transfer or Conference";
    // Dee has a number but no call, so the conference is the one choice.
    QTest::newRow("a contact") << "application/zarn.contact" << QByteArray("14") << true << "Conference";
    QTest::newRow("a contact without number") << "application/zarn.contact" << QByteArray("13") << false << "";
    QTest::newRow("the call onto itself") << "application/zarn.activecomm.contact" << QByteArray("11") << false << "";
    // The id 12 would be fine, so the refusal comes from the type.
    QTest::newRow("another type") << "text/plain" << QByteArray("12") << false << "";
}

// Sends real drag events to the QML item, to check that it passes type, ids and target on to the
// handler and shows the result in dropAllowed.
void TestDragDropHandlers::dropAreaOfAnActiveRow()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, ids);
    QFETCH(bool, accepted);
    QFETCH(QString, question);

    CommunicationSession* ada = makeSession(callWith(11, CallBasePtr::Held));
    makeSession(callWith(12, CallBasePtr::Connected));
    // Declared before the scene and so destroyed after it: the QML item refers to the handler as
    // long as it lives.
    auto handler = activeHandler();
    QmlScene scene;
    // Both context properties have to be set before the text is loaded, as its bindings name them.
    scene.setContextProperty(QStringLiteral("targetSession"), ada);
    scene.setContextProperty(QStringLiteral("dropHandler"), handler.get());
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import windows.MainWindow 1.0\n"
                            "Item {\n"
                            "    width: 300; height: 200\n"
                            "    ActiveCommDropArea {\n"
                            "        objectName: 'row'; width: 300; height: 100\n"
                            "        session: targetSession; dragDropHandler: dropHandler\n"
                            "    }\n"
                            "}\n"),
        qPrintable(scene.errors()));

    QMimeData data;
    data.setData(type, ids);
    // The ids are given as the data of the type and as plain text, so a drag carries both forms.
    data.setText(QString::fromUtf8(ids));
    const QPoint pos = scene.viewPos(scene.item(QStringLiteral("row")));
    // Qt expects an enter event before the moves of a drag, so this one comes first though its own
    // result is not checked.
    QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &move);
    // Acceptance and the item's dropAllowed must say the same, or the row would be highlighted for
    // a drop it refuses.
    QCOMPARE(move.isAccepted(), accepted);
    QCOMPARE(scene.property(QStringLiteral("row"), "dropAllowed").toBool(), accepted);
    // A refused drag ends here, as a drop would not follow.
    if (!accepted)
        return;

    MessageWindowTestAnswer answer;
    // Cancel is enough: what the buttons do is tested above, and here it matters which question
    // the drop opens.
    answer.run(click(QStringLiteral("Cancel")));
    QDropEvent drop(pos, Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &drop);
    QVERIFY(drop.isAccepted());
    // The highlight has to go with the drop and not wait for the answer.
    QVERIFY(!scene.property(QStringLiteral("row"), "dropAllowed").toBool());
    QTRY_VERIFY(answered(answer));
    QCOMPARE(answer.shown().first().title, question);
}

// The questions are widgets and the drop area is drawn in a view, so a full GUI application is
// needed.
QTEST_MAIN(TestDragDropHandlers)
#include "tst_drag_drop_handlers.moc"
