// The chat helper as the manager wires it: the incoming-chat and file-offer popups with the
// message sound (once per open popup, none for an empty one-to-one chat), ignoring and showing,
// the rooms' error boxes and the people a chat could not take, the password prompt's one answer
// reaching the service, one configuration dialog per room, and deletion without a question.
#include "Dialogs/message_window.h"
#include "Models/Chat/message_model.h"
#include "Utils/rooms/configure_room.h"
#include "Utils/rooms/xmpp_password_dialog.h"
#include "Utils/sounds/sounds_player.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/leak_check.h"
#include "support/log_capture.h"
#include "support/message_window_test_answer.h"
#include "support/sim_fixtures.h"
#include "support/test_audio.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_model.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/rooms_domain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Answer = Dialogs::MessageWindowTestAnswer;
using Vorn::Backend::Request;
using Vorn::Controllers::ChatError;
using Vorn::Controllers::CommunicationSession;

namespace {

// The account that signs in; incoming messages and file offers in the simulated service are
// addressed to it. Ada, Team and Locked repeat addresses written out in the JSON of signIn, so a
// change here has to be made there as well.
const QString User = QStringLiteral("x@example.net");
const QString Ada = QStringLiteral("ada@example.net");
const QString Team = QStringLiteral("team@rooms.example.net");
const QString Locked = QStringLiteral("locked@rooms.example.net");
// A person's name full of markup. A box that took it as rich text would swallow the tags, so
// errorBoxes compares the shown text character by character and also checks the text format.
const QString Hostile = QStringLiteral("<b>Eve</b> & <script>x()</script>");

} // namespace

// Declared ahead because Raising takes a pointer to the class, while the class itself can only
// follow once the metatype of Raising is known.
class TestWindowManagerChatHelper;

namespace {

using Raising = std::function<void(TestWindowManagerChatHelper*)>;

} // namespace

// Lets a data row carry a function: addColumn and QFETCH need the type registered. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace,
// and before the first use.
Q_DECLARE_METATYPE(Raising)

class TestWindowManagerChatHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void incomingChatAnnouncedOnce();
    void popupGoesWhenIgnoredOrShown_data();
    void popupGoesWhenIgnoredOrShown();
    void fileOfferGetsItsOwnPopup();
    void errorBoxes_data();
    void errorBoxes();
    void peopleBoxClosesWithTheHelper();
    void passwordPromptAnswersTheJoinOnce_data();
    void passwordPromptAnswersTheJoinOnce();
    void roomThatAsksIsNotCalledUnavailable();
    void oneConfigurationDialogPerRoom();
    void addRoomConfiguresTheNewRoomFirst_data();
    void addRoomConfiguresTheNewRoomFirst();
    void deletionWithoutQuestion();

public:
    // Builds the rig anew. Every test calls it before anything else, since helper(), rooms() and
    // receive() all go through m_Rig, which is null until then.
    void signIn();
    // Returns null when no session turns up in time, so a caller that uses the result checks it
    // first.
    CommunicationSession* receive(const QString& from, const QString& text);
    // Valid only between signIn and the end of the manager: peopleBoxClosesWithTheHelper resets
    // the manager, and from then on this must not be called.
    Utils::WindowManagerChatHelper* helper() const { return m_Rig->manager->getChatHelper(); }
    Vorn::Controllers::XmppChatController* rooms() const { return m_Rig->sim.session->getXmppChatController(); }

    QML::Style m_Style;
    // One audio device serves the whole run, so tests compare the number of plays before and after
    // a step instead of expecting a fixed total. Declared before m_Rig, it also outlives the rig
    // on destruction.
    TestAudio m_Audio;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestWindowManagerChatHelper::initTestCase()
{
    // The application name and the QML types belong to the process, not to a rig, so setting them
    // once before the first test is enough.
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    QML::registerQmlTypes();
}

void TestWindowManagerChatHelper::cleanup()
{
    // The windows are closed while the manager and the service behind them still exist; after
    // m_Rig.reset() a closing dialog would have nothing left to report to.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Dialogs::MessageWindow*>(widget) || qobject_cast<Dialogs::ConfigureRoom*>(widget)
            || qobject_cast<Utils::XmppPasswordDialog*>(widget))
            widget->close();
    // No event loop runs between tests, so objects waiting in deleteLater stay alive until their
    // deletion events are sent by hand. This happens once for the closed windows and again below
    // for what the rig's own end put on the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Rig.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowManagerChatHelper::cleanupTestCase()
{
    // Runs after the last cleanup(), when no rig is left; checked any earlier, live objects of a
    // rig would count as leaks.
    ZARN_VERIFY_NO_LEAKS();
}

void TestWindowManagerChatHelper::signIn()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    // The rows of this file lean on these values: Team is owned by the user, so its members may be
    // fetched, and Locked opens with the password that the prompt test types. Ada's address makes
    // her a known contact.
    QVERIFY(m_Rig->signInWired(SimFixtures::oneAccount(
        SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}],"
                          " 'chat': {'deliverAfterMs': 10},"
                          " 'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team', 'owner': true},"
                          " {'jid': 'locked@rooms.example.net', 'name': 'Locked', 'password': 's3cret'}]"))));
}

CommunicationSession* TestWindowManagerChatHelper::receive(const QString& from, const QString& text)
{
    // The service hands back the id of the chat at once, but the controller learns of it later, so
    // the session is looked up by that id until it appears. For a chat that is already open the
    // lookup succeeds straight away, which does not yet mean that the new text has arrived.
    const int id = m_Rig->sim.service->chat().receiveMessage(User, from, text);
    CommunicationSession* session = nullptr;
    (void)QTest::qWaitFor([&] { return (session = m_Rig->controller()->findSession(id)) != nullptr; });
    return session;
}

void TestWindowManagerChatHelper::incomingChatAnnouncedOnce()
{
    signIn();
    // Taken before the message is sent, so that sounds from earlier tests do not satisfy the
    // comparison below.
    const int before = m_Audio.device.plays.size();
    CommunicationSession* session = receive(Ada, QStringLiteral("Hello"));
    QVERIFY(session);
    // The number picks the kind of popup: 1 is the one for a message, 2 the one for a file offer,
    // as fileOfferGetsItsOwnPopup uses it.
    QTRY_VERIFY(m_Rig->popups->findCommsNotification(session, 1));
    // Checked without waiting: by the time the popup can be found, its sound must have been
    // played.
    QVERIFY(m_Audio.device.plays.size() > before);
    QCOMPARE(m_Audio.device.plays.last().path, helper()->messagePlayer()->file());

    // A second message while the popup is open: announcing it again shows no second popup and
    // plays no sound.
    receive(Ada, QStringLiteral("Still there?"));
    // Waits until the second text is in the model; receive() returned as soon as it found the open
    // session. The sounds are counted only after that, so the comparison covers the direct call
    // alone.
    QTRY_COMPARE(session->getChatInterface()->getChatModel()->getMessages().size(), 2);
    const int sounds = m_Audio.device.plays.size();
    helper()->showChatNotification(session, m_Rig->popups.get(), m_Rig->manager->getCommsWindow(session));
    QCOMPARE(m_Audio.device.plays.size(), sounds);

    // Missing preconditions show nothing and say so.
    LogCapture log;
    // The session is valid and only the popups and the window are missing. The capture starts just
    // above, so exactly one logged line belongs to this call.
    helper()->showChatNotification(session, nullptr, nullptr);
    QCOMPARE(
        log.count(
            4, QStringLiteral("Utils::WindowManagerChatHelper::showChatNotification function preconditions not met!")),
        1);
}

void TestWindowManagerChatHelper::popupGoesWhenIgnoredOrShown_data()
{
    QTest::addColumn<bool>("ignore");
    QTest::newRow("ignored: the chat closes") << true;
    QTest::newRow("the window shows") << false;
}

void TestWindowManagerChatHelper::popupGoesWhenIgnoredOrShown()
{
    QFETCH(bool, ignore);
    signIn();
    CommunicationSession* session = receive(Ada, QStringLiteral("Hello"));
    QVERIFY(session);
    // The popup may be deleted or merely hidden when it goes. The guarded pointer turns null on
    // deletion, which lets the last check accept either without touching a dead widget.
    QPointer<QWidget> popup;
    QTRY_VERIFY((popup = m_Rig->popups->findCommsNotification(session, 1)) != nullptr);
    if (ignore) {
        // Raises the popup's own signal in place of a click, so what is tested is the way from the
        // signal to the one CloseChat request at the service.
        emit qobject_cast<QML::CommunicationNotification*>(popup.data())->chatNotificationIgnored();
        QTRY_COMPARE(m_Rig->sim.service->requests(Request::CloseChat).size(), 1);
    } else {
        m_Rig->manager->getCommsWindow(session)->showAndActivate();
    }
    QTRY_VERIFY(!popup || !popup->isVisible());
}

void TestWindowManagerChatHelper::fileOfferGetsItsOwnPopup()
{
    signIn();
    // An offer opens the chat with nothing said: the file-offer popup announces it.
    QVERIFY(!m_Rig->sim.service->chat().offerFile(User, Ada, QStringLiteral("notes.txt"), 10).isEmpty());
    CommunicationSession* session = nullptr;
    // The offer reaches the controller with a delay. The chat it opens is what fills the list, so
    // the last entry is taken as its session.
    QTRY_VERIFY(!m_Rig->controller()->commsList().isEmpty());
    session = m_Rig->controller()->commsList().last();
    QPointer<QWidget> popup;
    QTRY_VERIFY((popup = m_Rig->popups->findCommsNotification(session, 2)) != nullptr);
    // The two kinds exclude each other here: an offer in a chat without messages must not be
    // announced as a message too.
    QVERIFY(!m_Rig->popups->findCommsNotification(session, 1));
    QTRY_VERIFY(popup->isVisible());
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    // The window exists from the start but stays hidden until the popup is accepted; without this
    // check the visibility test after the click would prove nothing.
    QVERIFY(!window->isVisible());

    // A click on the popup accepts: the offer's window shows, with the offer to take.
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    QTest::mouseClick(popup.data(), Qt::LeftButton, Qt::NoModifier, popup->rect().center());
    QTRY_VERIFY(window->isVisible());
    // Stricter than in popupGoesWhenIgnoredOrShown: after the click the popup has to be deleted,
    // and a hidden one would not pass.
    QTRY_VERIFY(!popup);
    auto* model = qobject_cast<Models::Chat::MessageModel*>(window->messageModel());
    QVERIFY(model);
    QVERIFY(model->lastEventIsFileOffer());
}

void TestWindowManagerChatHelper::errorBoxes_data()
{
    // The rows are built before the test function signs in, when there is no rig yet. Each row
    // therefore stores a function that receives the test object later and reaches the helper or
    // the controller only when it is run.
    QTest::addColumn<Raising>("raise");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("members only") << Raising([](TestWindowManagerChatHelper* t) {
        t->helper()->handleAuthFailError(Team, ChatError::MembersOnly);
    }) << "Private Room"
                                  << "This private room is restricted to members only. Since you are not a member of "
                                     "this room, you are not able to join.";
    QTest::newRow("banned") << Raising([](TestWindowManagerChatHelper* t) {
        t->helper()->handleAuthFailError(Team, ChatError::Banned);
    }) << "Error joining room"
                            << "You are banned from the room and cannot join";
    // An empty title marks a row that expects no box at all; errorBoxes then takes its early way
    // out.
    QTest::newRow("room gone, no box") << Raising([](TestWindowManagerChatHelper* t) {
        t->helper()->handleAuthFailError(Team, ChatError::RoomNotExistent);
    }) << QString() << QString();
    QTest::newRow("not the owner: editing")
        << Raising([](TestWindowManagerChatHelper* t) { emit t->rooms()->roomConfigurationForbidden(); })
        << "Error Editing Room"
        << "You are not the owner of this room. Only the owner can edit the room.";
    QTest::newRow("not the owner: deleting")
        << Raising([](TestWindowManagerChatHelper* t) { emit t->rooms()->roomDestructionFailed(Team); })
        << "Error Deleting Room"
        << "You are not the owner of this room. Only the owner can delete the room.";
    // The plus signs bind tighter than the stream operator, so the sentence, the marked-up name
    // and \"Bo\" become one string in a single column: the sentence first, then one name per line.
    QTest::newRow("people without an address") << Raising([](TestWindowManagerChatHelper* t) {
        emit t->m_Rig->controller()->failedToAddContacts({Hostile, QStringLiteral("Bo")});
    }) << "Error adding people"
                                               << "Unable to add the following people to the session because they "
                                                  "have no IM address:\n"
            + Hostile + "\nBo";
}

void TestWindowManagerChatHelper::errorBoxes()
{
    QFETCH(Raising, raise);
    QFETCH(QString, title);
    QFETCH(QString, text);
    signIn();
    // Set up before the error is raised, so that the box finds its Ok waiting and is recorded in
    // shown().
    Answer answers;
    answers.press(QDialogButtonBox::Ok);
    raise(this);
    if (title.isEmpty()) {
        // That nothing appears can only be shown by giving it time. A password prompt would be
        // just as wrong as a message box, hence the second check.
        QTest::qWait(50);
        QVERIFY(answers.shown().isEmpty());
        QVERIFY(!qobject_cast<Utils::XmppPasswordDialog*>(QApplication::activeWindow()));
        return;
    }
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, title);
    QCOMPARE(answers.shown().first().text, text);
    // Other people's names stay text.
    QCOMPARE(answers.shown().first().textFormat, Qt::PlainText);
}

void TestWindowManagerChatHelper::peopleBoxClosesWithTheHelper()
{
    signIn();
    // No answer object exists in this test, so the box stays open. It is searched for right after
    // the signal, without waiting, because the helper has to show it during the emit.
    emit m_Rig->controller()->failedToAddContacts({QStringLiteral("Bo")});
    QPointer<Dialogs::MessageWindow> box;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Dialogs::MessageWindow*>(widget))
            box = found;
    QVERIFY(box);
    // Takes the chat helper down with the box still open. The deletion events are then sent by
    // hand, and the box may end up deleted or just hidden.
    m_Rig->manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!box || !box->isVisible());
}

void TestWindowManagerChatHelper::passwordPromptAnswersTheJoinOnce_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close button") << "close";
    QTest::newRow("Escape") << "escape";
}

void TestWindowManagerChatHelper::passwordPromptAnswersTheJoinOnce()
{
    QFETCH(QString, ending);
    signIn();
    // Both spies are attached before the join, so neither signal can slip by unseen.
    QSignalSpy canceled(rooms(), &Vorn::Controllers::XmppChatController::roomJoinCanceled);
    QSignalSpy joined(rooms(), &Vorn::Controllers::XmppChatController::roomJoined);
    // The room asks for a password: joining without one fails, and the helper asks the user.
    rooms()->joinRoom(Locked);
    QPointer<Utils::XmppPasswordDialog> prompt;
    // The macro evaluates its whole expression again on each try, so the search through the
    // windows is repeated until a visible prompt exists. The cast on the last return gives both
    // returns the same type, which the lambda's deduced result needs.
    QTRY_VERIFY(prompt = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Utils::XmppPasswordDialog*>(widget); found && found->isVisible())
                return found;
        return static_cast<Utils::XmppPasswordDialog*>(nullptr);
    }());
    QCOMPARE(prompt->findChild<QLabel*>(QStringLiteral("errorLabel"))->text(),
        QStringLiteral("A password is required to enter this room"));
    QCOMPARE(prompt->windowTitle(), Locked);
    auto* edit = prompt->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    // The password is typed in the cancelling rows too, so a join there would reveal that a
    // dismissed prompt had still sent it.
    QTest::keyClicks(edit, QStringLiteral("s3cret"));
    if (ending == QLatin1String("ok"))
        prompt->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    else if (ending == QLatin1String("cancel"))
        prompt->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    else if (ending == QLatin1String("close"))
        prompt->close();
    else
        QTest::keyClick(edit, Qt::Key_Escape);
    QTRY_VERIFY(!prompt || !prompt->isVisible());
    // Accepting also closes the dialog, and that closing must not count as a cancel: one join, no
    // cancellation.
    if (ending == QLatin1String("ok")) {
        QTRY_COMPARE(joined.size(), 1);
        QCOMPARE(canceled.size(), 0);
    } else {
        // A dialog that is dismissed can pass through both reject and close. The short wait gives
        // a second cancellation the chance to arrive before the count is compared with 1 again.
        QTRY_COMPARE(canceled.size(), 1);
        QTest::qWait(50);
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(joined.size(), 0);
    }
}

void TestWindowManagerChatHelper::roomThatAsksIsNotCalledUnavailable()
{
    signIn();
    auto* controller = m_Rig->controller();
    QSignalSpy unavailable(controller, &Vorn::Controllers::CommsSessionController::errorJoiningRoom);
    QSignalSpy refused(rooms(), &Vorn::Controllers::XmppChatController::roomJoinFailed);
    // Joined from the rooms list: the password prompt comes, not "room is not available".
    controller->createGroupChat(Locked);
    // The refusal and the prompt are awaited first; only then does a count of zero say that the
    // refusal was not reported as an unavailable room.
    QTRY_COMPARE(refused.size(), 1);
    QTRY_VERIFY([] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<Utils::XmppPasswordDialog*>(widget) && widget->isVisible())
                return true;
        return false;
    }());
    QCOMPARE(unavailable.size(), 0);
    // A room that is not there is unavailable.
    controller->createGroupChat(QStringLiteral("gone@rooms.example.net"));
    // This also shows that the signal does fire, so the zero above was not due to a spy that never
    // hears anything.
    QTRY_COMPARE(unavailable.size(), 1);
}

void TestWindowManagerChatHelper::oneConfigurationDialogPerRoom()
{
    signIn();
    Vorn::Controllers::RoomForm form(Vorn::Controllers::RoomForm::Form);
    // Emitted by hand in place of the service's answer; the dialog must be in the helper's table
    // as soon as the emit returns.
    emit rooms()->xmppRoomConfigReceived(Team, form, nullptr);
    QPointer<Dialogs::ConfigureRoom> first = helper()->configWindow(Team);
    QVERIFY(first);
    // The owner's room: its members are asked for.
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::FetchRoomMembers).size(), 1);
    // The same room in capitals has to lead to the same dialog: room addresses are matched without
    // regard to case.
    emit rooms()->xmppRoomConfigReceived(Team.toUpper(), form, nullptr);
    QCOMPARE(helper()->configWindow(Team), first.data());
    int dialogs = 0;
    // Counts the dialogs on screen, because a second one could be open without being in the
    // helper's table.
    for (QWidget* widget : QApplication::topLevelWidgets())
        dialogs += qobject_cast<Dialogs::ConfigureRoom*>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(dialogs, 1);

    // A private group chat gets none; a member list for a room without a dialog is only logged.
    emit rooms()->xmppRoomConfigReceived(QStringLiteral("private-7@rooms.example.net"), form, nullptr);
    QVERIFY(!helper()->configWindow(QStringLiteral("private-7@rooms.example.net")));
    LogCapture log;
    helper()->onMemberListReceived(QStringLiteral("other@rooms.example.net"), {Ada});
    QCOMPARE(
        log.count(3, QStringLiteral("Received member list for room without config window: other@rooms.example.net")),
        1);

    // Closed, the dialog leaves the table: the next form opens a new one.
    first->close();
    // The closed dialog is deleted through the event queue, so the deletion is pushed through
    // before the table is asked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!helper()->configWindow(Team));
}

void TestWindowManagerChatHelper::addRoomConfiguresTheNewRoomFirst_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("created with a name") << true;
    QTest::newRow("cancelled") << false;
}

void TestWindowManagerChatHelper::addRoomConfiguresTheNewRoomFirst()
{
    QFETCH(bool, create);
    signIn();
    // Attached before the command, so that both rows can count the signal: once after a creation,
    // not at all after a cancel.
    QSignalSpy roomCreated(helper(), &Utils::WindowManagerChatHelper::projectRoomCreated);
    // What the Add Room command asks of the platform.
    m_Rig->controller()->createChat();
    Dialogs::ConfigureRoom* dialog = nullptr;
    // The room is made at the service first and its dialog follows later, so the search is
    // repeated until a visible one is found.
    QVERIFY(QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* shown = qobject_cast<Dialogs::ConfigureRoom*>(widget);
            if (shown && shown->isVisible())
                dialog = shown;
        }
        return dialog != nullptr;
    }));
    const QString room = dialog->roomJid();
    QVERIFY(dialog->isCreateMode());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Create Room"));
    QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("createButton"))->isVisible());
    QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("editButton"))->isVisible());
    CommunicationSession* session = nullptr;
    // Finds the session that belongs to the dialog's room. A session may have no chat interface
    // and is then skipped; addresses are compared without regard to case.
    for (CommunicationSession* candidate : m_Rig->controller()->commsList()) {
        const Vorn::Controllers::ChatInterface* chat = candidate->getChatInterface();
        if (chat && chat->getRoomAddress().compare(room, Qt::CaseInsensitive) == 0)
            session = candidate;
    }
    QVERIFY(session);
    // Turns null if the session is deleted, which lets the create row check that saving the name
    // kept the chat alive.
    QPointer<CommunicationSession> guard = session;

    if (create) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        QTest::keyClicks(name, QStringLiteral("Launch"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("createButton")), Qt::LeftButton);
        QTRY_COMPARE(m_Rig->sim.service->rooms().roomSettings(room).value("name").toString(), QStringLiteral("Launch"));
        // Read without waiting: once the service holds the new name, the helper must already have
        // announced the room, and just once.
        QCOMPARE(roomCreated.size(), 1);
        QVERIFY(guard);
        QCOMPARE(m_Rig->sim.service->requests(Request::CloseChat).size(), 0);
    } else {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        // Cancelling the creation leaves the new room.
        QTRY_COMPARE(m_Rig->sim.service->requests(Request::CloseChat).size(), 1);
        QCOMPARE(roomCreated.size(), 0);
    }
    // Either way of ending the dialog has to remove it from the helper's table.
    QTRY_VERIFY(!helper()->configWindow(room));
}

void TestWindowManagerChatHelper::deletionWithoutQuestion()
{
    signIn();
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom, false);
    Answer answers;
    helper()->deleteRoom(Team, QStringLiteral("Team"));
    // The request is awaited first, so the empty list of boxes is read after the deletion has gone
    // out. No answer was queued either, so a question would have stayed open and blocked the
    // request.
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::DestroyRoom).size(), 1);
    QVERIFY(answers.shown().isEmpty());
}

QTEST_MAIN(TestWindowManagerChatHelper)
#include "tst_window_manager_chat_helper.moc"
