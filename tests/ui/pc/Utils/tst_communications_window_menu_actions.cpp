// A communications window's actions over a live service: the Options menu as the user reads it in
// each state of the call, each command asking the service once, the target menus of transfer and
// conference, the configuration's say, recording modes, the chat history question and the
// always-on-top check mark.
#include "Providers/factory.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/marking_translator.h"
#include "support/menu_text.h"
#include "support/message_window_test_answer.h"
#include "support/sim_fixtures.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using MenuText::describe;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using Actions = Utils::Actions::CommunicationsWindowMenuActions;

namespace {

const QString User = QStringLiteral("x@example.net");
// Both numbers are repeated as literals in the fixture, which is how a call from one of them gets
// the contact's name in the menus. Change them in both places.
const QString AdaNumber = QStringLiteral("+49 30 1");
const QString BobNumber = QStringLiteral("+49 30 2");

// Builds one account with two contacts and the given record mode, which replaces %1: a mode of 4
// becomes 'recordMode': 4. Ada has id 1 and Bob id 2.
QByteArray fixture(int recordMode)
{
    return SimFixtures::oneAccount(SimFixtures::json(
        QStringLiteral("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}},"
                       " {'id': 2, 'name': 'Bob Builder', 'numbers': {'work': '+49 30 2'}}],"
                       "'calls': {'recordMode': %1}")
            .arg(recordMode)
            .toUtf8()));
}

// The configuration ids that switch window actions on; the tests switch some off.
const QList<int> AllOn = {85, 100, 74, 77, 129, 361};

// The situations sessionIn can bring about. Consultation is a second call started from a first
// one, and the session tested is then the second.
enum class State { Idle, Calling, Incoming, Connected, Held, Video, Recording, Consultation };

} // namespace

// Lets QtTest store a State in a data column, so it has to come before the first addColumn<State>.
Q_DECLARE_METATYPE(State)

class TestCommunicationsWindowMenuActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuPerCallState_data();
    void menuPerCallState();
    void configurationLeavesActionsOut_data();
    void configurationLeavesActionsOut();
    void targetMenusListTheOtherCalls();
    void transferTargetAsksTheServiceOnce();
    void recordModes_data();
    void recordModes();
    void afterTheCallEndOnlyTheChatCounts();
    void deletingTheHistoryAsksFirst_data();
    void deletingTheHistoryAsksFirst();
    void alwaysOnTopCheckMarkFollowsTheWindow();
    void textsFollowTheLanguage();
    void nothingOnceTheSessionIsGone();
    void contactEntriesFollowWhetherThePersonIsListed();

private:
    // Both arguments have defaults that give a full menu: each id of AllOn switched on, and
    // recording started on demand.
    void signIn(const QList<int>& on = AllOn, int recordMode = 4);
    CommunicationSession* waitForSession(int id) const;
    CommunicationSession* place(const QString& address);
    CommunicationSession* ringIn(const QString& address, const QString& media = QStringLiteral("audio"));
    CommunicationSession* connected(const QString& address, const QString& media = QStringLiteral("audio"));
    CommunicationSession* sessionIn(State state);
    // A window for the session, activated as the manager does; its actions.
    Actions* open(CommunicationSession* session);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Rig->controller(); }
    int count(Request::Kind kind) const { return m_Rig->sim.service->requests(kind).size(); }

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
    // Owns the menus that createOptionsMenu returns. They are kept until cleanup because the tests
    // go on using actions and texts after a menu is built.
    std::vector<std::unique_ptr<QMenu>> m_Menus;
};

// Walks through three kinds of partner: a listed contact, a group, and a caller who is in no list.
// The profile and add entries have to follow each of them.
void TestCommunicationsWindowMenuActions::contactEntriesFollowWhetherThePersonIsListed()
{
    signIn();
    CommunicationSession* session = connected(AdaNumber);
    QVERIFY(session);
    Actions* actions = open(session);
    QVERIFY(actions);
    // Ada is in the list: her profile can be shown and edited, she is not added again.
    m_Menus.emplace_back(actions->createOptionsMenu());
    QVERIFY(actions->getAction(Actions::ActionViewProfile)->isEnabled());
    QVERIFY(actions->getAction(Actions::ActionEditProfile)->isEnabled());
    QAction* add = actions->getAction(Actions::ActionAddContact);
    // A missing action and a disabled one both count as not offered, so either is accepted.
    QVERIFY(!add || !add->isEnabled());

    // The call becomes a group: there is no one person to show or edit any more.
    session->setState(session->getState() | CommunicationSession::GroupState);
    // Built anew for the group, while the earlier menu stays in m_Menus until it is cleared below.
    m_Menus.emplace_back(actions->createOptionsMenu());
    QVERIFY(!actions->getAction(Actions::ActionViewProfile)->isEnabled());
    QVERIFY(!actions->getAction(Actions::ActionEditProfile)->isEnabled());

    // A caller outside the list is a temporary contact: added, not edited.
    m_Menus.clear();
    // The first window goes, after its menus, before a window for the stranger is opened.
    delete m_Rig->window;
    CommunicationSession* stranger = connected(QStringLiteral("+49 30 999"));
    QVERIFY(stranger);
    QVERIFY(stranger->getContact());
    QVERIFY(stranger->getContact()->isTemporary());
    Actions* strangerActions = open(stranger);
    QVERIFY(strangerActions);
    QMenu* menu = strangerActions->createOptionsMenu();
    m_Menus.emplace_back(menu);
    QAction* addStranger = strangerActions->getAction(Actions::ActionAddContact);
    QVERIFY(addStranger);
    QVERIFY(addStranger->isEnabled());
    // Finds the entry by its text and expects the very same action, which proves that it is in the
    // menu and not merely enabled somewhere.
    QCOMPARE(MenuText::entry(menu, addStranger->text()), addStranger);
    QAction* editStranger = strangerActions->getAction(Actions::ActionEditProfile);
    QVERIFY(!editStranger || !editStranger->isEnabled());
    QVERIFY(strangerActions->getAction(Actions::ActionViewProfile)->isEnabled());
}

void TestCommunicationsWindowMenuActions::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    // Lets signals carry session pointers through spies and queued connections.
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

// Makes the rig without signing in, so each test can still choose its switches and record mode, or
// write a setting, before it calls signIn.
void TestCommunicationsWindowMenuActions::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
}

void TestCommunicationsWindowMenuActions::cleanup()
{
    // The menus show actions of the window, so they are deleted before the rig is taken down.
    m_Menus.clear();
    m_Rig.reset();
}

// Writes a value for each id in AllOn, true or false, and does not just leave the missing ones
// out. With {85, 74, 361}, the ids 100, 77 and 129 are written as "false".
void TestCommunicationsWindowMenuActions::signIn(const QList<int>& on, int recordMode)
{
    QMap<int, QString> values;
    for (int id : AllOn)
        values.insert(id, on.contains(id) ? QStringLiteral("true") : QStringLiteral("false"));
    // Calls from the desk phone are a call kind too; the rig would turn them on.
    values.insert(388, on.contains(388) ? QStringLiteral("true") : QStringLiteral("false"));
    m_Rig->signIn(fixture(recordMode), values);
}

CommunicationSession* TestCommunicationsWindowMenuActions::waitForSession(int id) const
{
    return m_Rig->waitForSession(id);
}

CommunicationSession* TestCommunicationsWindowMenuActions::place(const QString& address)
{
    return m_Rig->place(address);
}

CommunicationSession* TestCommunicationsWindowMenuActions::ringIn(const QString& address, const QString& media)
{
    return waitForSession(m_Rig->sim.service->calls().ringIn(User, address, media));
}

// Rings in and then answers on the service's side. The result is null if no session appears or the
// call does not come up in time, so callers can check a single pointer.
CommunicationSession* TestCommunicationsWindowMenuActions::connected(const QString& address, const QString& media)
{
    CommunicationSession* session = ringIn(address, media);
    if (!session)
        return nullptr;
    m_Rig->sim.service->calls().connectCall(User, session->getId());
    // The client learns of the connection only when the service reports it, so the state is waited
    // for and not assumed after connectCall.
    const bool up = QTest::qWaitFor([session] { return session->callState() == CallBasePtr::Connected; });
    return up ? session : nullptr;
}

// Brings a session into the wanted state and returns it once the client itself reports that state.
// A wait that runs out gives null, which fails the test at its QVERIFY instead of comparing a menu
// too early.
CommunicationSession* TestCommunicationsWindowMenuActions::sessionIn(State state)
{
    switch (state) {
    case State::Idle:
        // A bare session with neither a call nor a contact, which is why its menu has no profile
        // entries.
        return controller()->createSession(4711);
    case State::Calling:
        return place(AdaNumber);
    case State::Incoming:
        return ringIn(AdaNumber);
    case State::Connected:
        return connected(AdaNumber);
    case State::Held: {
        CommunicationSession* session = connected(AdaNumber);
        // The hold is asked for by the client's own call object, whereas recording below is
        // switched on by the service. In both cases the state is then waited for.
        session->getCall()->hold();
        return QTest::qWaitFor([session] { return session->callState() == CallBasePtr::Held; }) ? session : nullptr;
    }
    case State::Video:
        return connected(AdaNumber, QStringLiteral("video"));
    case State::Recording: {
        CommunicationSession* session = connected(AdaNumber);
        m_Rig->sim.service->calls().setRecording(User, session->getId(), true);
        const bool recording = QTest::qWaitFor(
            [session] { return session->getCall()->getCallRecordingState() == CallBasePtr::CRS_RECORDING; });
        return recording ? session : nullptr;
    }
    case State::Consultation: {
        CommunicationSession* first = connected(AdaNumber);
        // The id of the second session is not known in advance. The size of the list is noted
        // first, and once the list has grown its last entry is taken as the new session.
        const int before = controller()->commsList().size();
        first->createSecondCall(BobNumber, true);
        if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
            return nullptr;
        CommunicationSession* second = controller()->commsList().last();
        // The session can be listed before it has a call or knows its first call, so both are
        // awaited before the service is told to connect it.
        if (!QTest::qWaitFor([second] { return second->getHasAssociatedFirstCall() && second->getCall(); }))
            return nullptr;
        m_Rig->sim.service->calls().connectCall(User, second->getId());
        const bool up = QTest::qWaitFor([second] { return second->callState() == CallBasePtr::Connected; });
        // The link to the first call is checked again, because the menu expected for this state
        // depends on it and connecting could have ended it.
        return up && second->getHasAssociatedFirstCall() ? second : nullptr;
    }
    }
    // Each case above returns, so this is reached only by a value outside the enum.
    return nullptr;
}

Actions* TestCommunicationsWindowMenuActions::open(CommunicationSession* session)
{
    return m_Rig->open(session)->menuActions();
}

// The expected lines are in the form describe gives: "-" is a separator, ">" marks a submenu with
// its entries indented by two spaces, and "[ ]" is an empty check box.
void TestCommunicationsWindowMenuActions::menuPerCallState_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("menu");
    // The commands that ask the service, each once: "mute", "record", "hold", "end" (in this order).
    QTest::addColumn<QStringList>("asking");

    // The flag says whether the entry is enabled: "Hide My Video" with true stays as it is, with
    // false it becomes "Hide My Video (disabled)".
    const auto disabled
        = [](const QString& text, bool enabled) { return enabled ? text : text + QStringLiteral(" (disabled)"); };
    // The Options menu of a call with Ada, as the user reads it.
    const auto callMenu = [&](const QStringList& head, const QString& record, bool video) {
        // Only the head, the recording line and the state of the video entry vary; the rest is
        // shared. A head of four lines gives 14 lines in all, and the consultation head of seven
        // gives 17.
        return head
            + QStringList {record, "-", disabled("Hide My Video", video), "Delete Chat History (disabled)", "-",
                "View Profile", "Edit Profile", "-", "Hide Window", "[ ] Always on Top"};
    };
    // With no other call to choose from, transfer and conference are plain entries without a
    // submenu, so they carry no ">".
    const QStringList up = {"Hold Call", "Transfer to", "Conference with", "Park Call"};

    // Nothing under way and nobody to act on: only the window commands.
    QTest::newRow("idle") << State::Idle
                          << QStringList {"Hold Call (disabled)", "Transfer to (disabled)",
                                 "Conference with (disabled)", "-", "Hide My Video (disabled)",
                                 "Delete Chat History (disabled)", "-", "Hide Window", "[ ] Always on Top"}
                          << QStringList();
    // A call that is not up yet: the window's own answer and hang-up buttons act on it, not the menu.
    const QStringList ringing = callMenu(
        {"Hold Call (disabled)", "Transfer to (disabled)", "Conference with (disabled)", "Park Call (disabled)"},
        "Start Recording (disabled)", false);
    QTest::newRow("calling") << State::Calling << ringing << QStringList();
    QTest::newRow("incoming") << State::Incoming << ringing << QStringList();
    // The order inside this list does not matter, as the test only asks whether a name is in it.
    // The order of triggering is fixed in the test.
    QTest::newRow("connected") << State::Connected << callMenu(up, "Start Recording", false)
                               << QStringList {"end", "mute", "hold", "record"};
    // A held call is resumed, not muted or recorded.
    QTest::newRow("held") << State::Held
                          << callMenu({"Unhold Call", "Transfer to", "Conference with", "Park Call"},
                                 "Start Recording (disabled)", false)
                          << QStringList {"end", "hold"};
    QTest::newRow("video") << State::Video << callMenu(up, "Start Recording", true)
                           << QStringList {"end", "mute", "hold", "record"};
    QTest::newRow("recording") << State::Recording << callMenu(up, "Pause Recording", false)
                               << QStringList {"end", "mute", "hold", "record"};
    // The consultation call hands the first call over; it is not handed on itself.
    QTest::newRow("consultation") << State::Consultation
                                  << callMenu({"Hold Call", "Transfer to > (disabled)", "  Ada Lovelace",
                                                  "Conference with >", "  Ada Lovelace", "  New", "Park Call"},
                                         "Start Recording", false)
                                  << QStringList {"end", "mute", "hold", "record"};
}
// First compares the whole menu, then triggers the four commands one after another on the same
// session. A command not listed for the state has to be missing or disabled.
void TestCommunicationsWindowMenuActions::menuPerCallState()
{
    QFETCH(State, state);
    QFETCH(QStringList, menu);
    QFETCH(QStringList, asking);
    signIn();
    CommunicationSession* session = sessionIn(state);
    QVERIFY(session);
    Actions* actions = open(session);
    QVERIFY(actions);
    m_Menus.emplace_back(actions->createOptionsMenu());
    QCOMPARE(describe(m_Menus.back().get()), menu);

    // Each command the user can choose asks the service once; the others are not offered.
    const QList<QPair<QString, QPair<Actions::ActionType, Request::Kind>>> commands = {
        {"mute", {Actions::ActionMuteMic, Request::MuteCall}},
        {"record", {Actions::ActionCallRecordStart, Request::RecordCall}},
        {"hold", {Actions::ActionHoldCall, Request::HoldCall}},
        {"end", {Actions::ActionEndCommunications, Request::EndCall}},
    };
    // Mute and record come before hold, because a held call no longer offers them, and end comes
    // last, because it takes the call away from the others.
    for (const auto& [name, command] : commands) {
        QAction* action = actions->getAction(command.first);
        if (!asking.contains(name)) {
            QVERIFY2(!action || !action->isEnabled(), qPrintable(name));
            continue;
        }
        QVERIFY2(action && action->isEnabled(), qPrintable(name));
        // Requests are counted as a difference, so those logged while the state was set up do not
        // disturb the result.
        const int before = count(command.second);
        action->trigger();
        QTRY_COMPARE(count(command.second) - before, 1);
        // The first comparison passes as soon as one request is there. The short wait gives a
        // second one time to arrive, and the repeated comparison would then fail.
        QTest::qWait(20);
        QCOMPARE(count(command.second) - before, 1);
        // Let the service's answer arrive before the next command.
        QTRY_COMPARE(m_Rig->sim.session->getRequestChannel()->pendingCount(), 0);
    }
}

void TestCommunicationsWindowMenuActions::configurationLeavesActionsOut_data()
{
    QTest::addColumn<QList<int>>("on");
    QTest::addColumn<QStringList>("menu");

    // Without a call kind the session offers no Park.
    QTest::newRow("no call kinds: no Hold, no Conference, no Park, no own video")
        << QList<int> {74, 77, 129, 361}
        << QStringList {"Transfer to", "Start Recording", "Delete Chat History (disabled)", "-", "View Profile",
               "Edit Profile", "-", "Hide Window", "[ ] Always on Top"};
    // Id 74 is missing, and with it the transfer entry. Id 100 is off here too, yet the video
    // entry stays, disabled; it disappears in the first row, where 85 and 100 are both off.
    QTest::newRow("no transfer") << QList<int> {85, 77, 129, 361}
                                 << QStringList {"Hold Call", "Conference with", "Park Call", "Start Recording", "-",
                                        "Hide My Video (disabled)", "Delete Chat History (disabled)", "-",
                                        "View Profile", "Edit Profile", "-", "Hide Window", "[ ] Always on Top"};
    // Ids 77 and 129 are both missing, which removes the recording entry and the history entry.
    // The separators close up around the gaps, so no two stand together.
    QTest::newRow("no recording, no history")
        << QList<int> {85, 74, 361}
        << QStringList {"Hold Call", "Transfer to", "Conference with", "Park Call", "-", "Hide My Video (disabled)",
               "-", "View Profile", "Edit Profile", "-", "Hide Window", "[ ] Always on Top"};
}

void TestCommunicationsWindowMenuActions::configurationLeavesActionsOut()
{
    QFETCH(QList<int>, on);
    QFETCH(QStringList, menu);
    // The record mode stays at its default of 4, so a missing recording entry is due to the
    // switches and not to the mode.
    signIn(on);
    Actions* actions = open(connected(AdaNumber));
    m_Menus.emplace_back(actions->createOptionsMenu());
    QCOMPARE(describe(m_Menus.back().get()), menu);
}

// Opens the menu of the second of two connected calls. The targets are the other calls, so Ada is
// listed and Bob, whose window it is, is not.
void TestCommunicationsWindowMenuActions::targetMenusListTheOtherCalls()
{
    signIn();
    CommunicationSession* ada = connected(AdaNumber);
    CommunicationSession* bob = connected(BobNumber);
    QVERIFY(ada && bob);
    Actions* actions = open(bob);
    m_Menus.emplace_back(actions->createOptionsMenu());
    const QStringList lines = describe(m_Menus.back().get());
    // Both calls are up: Bob's call can go to Ada or join her in a conference, or either list
    // opens for someone new.
    const QStringList expected
        = {"Hold Call", "Transfer to >", "  Ada Lovelace", "  New", "Conference with >", "  Ada Lovelace", "  New"};
    // Only the first seven lines are compared; what follows them is covered by the tests of the
    // whole menu.
    QCOMPARE(lines.mid(0, expected.size()), expected);

    // The entries alone, as the main window's transfer button takes them.
    QWidget parent;
    // Collects the texts without the indentation that describe adds, so the expected names stand
    // bare.
    QStringList transfer;
    for (QAction* action : actions->createTargetMenus(&parent, bob, Actions::ActionTransferCall, false))
        transfer << MenuText::shownText(action);
    QCOMPARE(transfer, (QStringList {"Ada Lovelace", "New"}));
}

// Picks Ada's entry in the transfer menu of Bob's call and checks that this leads to one single
// request, naming the call that is handed over.
void TestCommunicationsWindowMenuActions::transferTargetAsksTheServiceOnce()
{
    signIn();
    CommunicationSession* ada = connected(AdaNumber);
    CommunicationSession* bob = connected(BobNumber);
    QVERIFY(ada && bob);
    Actions* actions = open(bob);
    m_Menus.emplace_back(actions->createOptionsMenu());
    // The action has a submenu only because Ada's call is there as a target; with one call alone
    // it is a plain entry.
    QMenu* transfer = actions->getAction(Actions::ActionTransferCall)->menu();
    QVERIFY(transfer);
    QAction* target = MenuText::entry(transfer, QStringLiteral("Ada Lovelace"));
    QVERIFY(target);
    // The handed-over call's session goes once the service reports it.
    const int bobId = bob->getId();
    // Earlier requests are allowed to finish before the log is cleared, so that the count
    // afterwards starts from a quiet channel.
    QTRY_COMPARE(m_Rig->sim.session->getRequestChannel()->pendingCount(), 0);
    m_Rig->sim.service->clearRequests();
    target->trigger();
    QTRY_COMPARE(count(Request::TransferCall), 1);
    QTest::qWait(50);
    // Counts the whole log and not just transfers, so an extra request of another kind, such as a
    // hold, would fail here as well.
    QCOMPARE(m_Rig->sim.service->requestLog().size(), 1);
    const QVariantMap payload = m_Rig->sim.service->requests(Request::TransferCall).first().payload;
    // The session named is Bob's, the call being given away, and not that of the target.
    QCOMPARE(payload.value(QStringLiteral("session")).toInt(), bobId);
}

void TestCommunicationsWindowMenuActions::recordModes_data()
{
    QTest::addColumn<int>("recordMode");
    QTest::addColumn<QStringList>("entries");

    // No recording line at all is expected, not a disabled one.
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("always recorded: pause") << 3 << QStringList {"Pause Recording"};
    QTest::newRow("on demand: start") << 4 << QStringList {"Start Recording"};
    // This mode is the one with a submenu. Stop is disabled because the call has just connected
    // and nothing has been recorded yet.
    QTest::newRow("start and stop") << 5
                                    << QStringList {
                                           "Record Call >", "  Start Recording", "  Stop Recording (disabled)"};
}

void TestCommunicationsWindowMenuActions::recordModes()
{
    QFETCH(int, recordMode);
    QFETCH(QStringList, entries);
    signIn(AllOn, recordMode);
    Actions* actions = open(connected(AdaNumber));
    m_Menus.emplace_back(actions->createOptionsMenu());
    QStringList recording;
    for (const QString& line : describe(m_Menus.back().get())) {
        // The match is case-sensitive and catches "Record Call >" as well as the lines ending in
        // "Recording", so the submenu's heading is compared along with its entries.
        if (line.contains(QLatin1String("Record")))
            recording << line;
    }
    QCOMPARE(recording, entries);
}

void TestCommunicationsWindowMenuActions::afterTheCallEndOnlyTheChatCounts()
{
    signIn();
    CommunicationSession* session = connected(AdaNumber);
    Actions* actions = open(session);
    // The same action is looked at before and after the loss, so it has to be updated in place and
    // not replaced.
    QAction* end = actions->getAction(Actions::ActionEndCommunications);
    QCOMPARE(end->text(), QStringLiteral("End Call"));
    QVERIFY(end->isEnabled());
    // The media engine lost the connection to the other party while the call is not over.
    session->getCall()->setSessionLost(true);
    // Checked without waiting: the actions have to follow the lost connection as soon as it is
    // set.
    QVERIFY(!end->isEnabled());
    // The commands that act on a call have to be off too. The number of the type is printed on
    // failure, since the loop would otherwise hide which one it was.
    for (Actions::ActionType type : {Actions::ActionHoldCall, Actions::ActionTransferCall,
             Actions::ActionAddParticipants, Actions::ActionCallPark, Actions::ActionCallRecordStart})
        QVERIFY2(!actions->getAction(type)->isEnabled(), qPrintable(QString::number(type)));
}

void TestCommunicationsWindowMenuActions::deletingTheHistoryAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("deletions");

    QTest::newRow("yes") << true << int(QDialogButtonBox::Yes) << 1 << 1;
    QTest::newRow("no") << true << int(QDialogButtonBox::No) << 1 << 0;
    // With the confirmation off no answer is prepared, so the button in this row is never pressed.
    // The deletion goes ahead without a question.
    QTest::newRow("not asked") << false << int(QDialogButtonBox::NoButton) << 0 << 1;
}

void TestCommunicationsWindowMenuActions::deletingTheHistoryAsksFirst()
{
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(int, deletions);
    // Written in each row and before signing in, so the value left by the row before has no
    // effect.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatHistory, confirm);
    signIn();
    Actions* actions = open(connected(AdaNumber));
    // Counts the signal that asks for the deletion, which is what the menu action has to send;
    // whether messages are removed is not looked at here.
    QSignalSpy deleted(actions, &Actions::deleteChatHistory);
    Dialogs::MessageWindowTestAnswer answers;
    // The answer has to be prepared before the action is triggered, so that it is ready when the
    // question opens.
    if (confirm)
        answers.press(QDialogButtonBox::StandardButton(answer));
    actions->deleteHistoryTriggered();
    QTRY_COMPARE(answers.shown().size(), questions);
    QTRY_COMPARE(deleted.count(), deletions);
    // In the "no" row the comparison with 0 passes at once, so it is this wait that gives an
    // unwanted signal the time to show up.
    QTest::qWait(20);
    QCOMPARE(deleted.count(), deletions);
    if (questions) {
        QCOMPARE(answers.shown().first().title, QStringLiteral("Confirm Removal"));
        QCOMPARE(answers.shown().first().text, QStringLiteral("Are you sure you want to delete the chat history?"));
        QCOMPARE(answers.shown().first().buttons, QDialogButtonBox::Yes | QDialogButtonBox::No);
    }
}

// Triggers the entry twice and compares the check mark with the window after each time: off, on,
// off. Both have to change together.
void TestCommunicationsWindowMenuActions::alwaysOnTopCheckMarkFollowsTheWindow()
{
    signIn();
    Actions* actions = open(connected(AdaNumber));
    QAction* onTop = actions->getAction(Actions::ActionAlwaysOnTop);
    QVERIFY(onTop->isCheckable());
    QVERIFY(!onTop->isChecked());
    onTop->trigger();
    QVERIFY(m_Rig->window->isAlwaysOnTop());
    QVERIFY(onTop->isChecked());
    onTop->trigger();
    QVERIFY(!m_Rig->window->isAlwaysOnTop());
    QVERIFY(!onTop->isChecked());
}

void TestCommunicationsWindowMenuActions::textsFollowTheLanguage()
{
    signIn();
    Actions* actions = open(connected(AdaNumber));
    // The translator answers for the context of the menu actions, so a text asked for under
    // another name would come back without angle brackets.
    MarkingTranslator translator("Utils::Actions::CommunicationsWindowMenuActions");
    QCoreApplication::installTranslator(&translator);
    // The window hands its language change on to its children.
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the new texts can be read on the next
    // lines without waiting.
    QCoreApplication::sendEvent(actions, &change);
    const QString hold = actions->getAction(Actions::ActionHoldCall)->text();
    const QString onTop = actions->getAction(Actions::ActionAlwaysOnTop)->text();
    const QString profile = actions->getAction(Actions::ActionMuteMic)->text();
    // The texts are already copied, so the translator can go before the comparisons, of which a
    // failing one would return early.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(hold, QStringLiteral("<Hold Call>"));
    QCOMPARE(onTop, QStringLiteral("<Always on Top>"));
    QCOMPARE(profile, QStringLiteral("<Mute Microphone>"));
}

// Deletes the session while its actions live on. Menus then come back null or empty, and commands
// may not send anything.
void TestCommunicationsWindowMenuActions::nothingOnceTheSessionIsGone()
{
    signIn();
    CommunicationSession* session = connected(AdaNumber);
    Actions* actions = open(session);
    // A QPointer, because the action may go along with the session; the test accepts both and
    // triggers it only if it is still there.
    QPointer<QAction> end = actions->getAction(Actions::ActionEndCommunications);
    delete session;
    QVERIFY(!actions->createOptionsMenu());
    QWidget parent;
    QVERIFY(actions->createTargetMenus(&parent, nullptr, -1, true).isEmpty());
    // Taken after the session is deleted, so what has been logged up to this point does not count
    // against the commands below.
    const int before = m_Rig->sim.service->requestLog().size();
    if (end)
        end->trigger();
    // The slots are called directly as well, so each command is tried even where its action is
    // disabled or gone.
    actions->holdTriggered();
    actions->muteMicrophoneTriggered();
    actions->endCommunicationsTriggered();
    // Gives a request sent with a delay the chance to reach the log before the sizes are compared.
    QTest::qWait(20);
    QCOMPARE(m_Rig->sim.service->requestLog().size(), before);
}

QTEST_MAIN(TestCommunicationsWindowMenuActions)
#include "tst_communications_window_menu_actions.moc"
