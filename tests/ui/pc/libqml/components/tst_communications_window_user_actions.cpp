// What the user does on a communications window, over a live service: drops routed to the pane that
// takes them (which contacts are invited is the participants pane's test), a sound file handed to the
// window's own slot or chosen from the Options entry played into the call, the slots the window
// passes on to its panes, the Options menu and a few single commands. What each pane does with them
// is its own test (tests/ui/pc/libqml/components/communications).
#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "libqml/components/call_debug_window.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/file_dialog_test_answer.h"
#include "support/menu_text.h"
#include "support/message_window_test_answer.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/actions/action.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/my_room/meet_me_error_type.h"
#include "vorn/settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString AdaNumber = QStringLiteral("+49 30 1");

const QByteArray Contacts = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': "
                                              "'+49 30 1'}}, {'id': 2, 'name': 'Bob Builder', 'numbers': "
                                              "{'work': '+49 30 2'}}, {'id': 3, 'name': 'Cleo', 'im': "
                                              "'cleo@example.net'}]");

std::unique_ptr<QMimeData> mimeData(const QString& type, const QByteArray& data)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(type, data);
    return mime;
}

} // namespace

class TestCommunicationsWindowUserActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contactDrops_data();
    void contactDrops();
    void contactDragNeedsInviting();
    void fileDragsNeedTheFileTransfer();
    void fileHandedToTheWindowPlaysIntoTheCall();
    void optionsEntryPlaysAChosenFileIntoTheCall();
    void slotsReachTheirPanes();
    void optionsMenuVisibleWhileOpen();
    void menuKeysOpenTheOptionsMenu_data();
    void menuKeysOpenTheOptionsMenu();
    void singleCommands();
    void tabReachesTheFootersButtons();

private:
    // type: the call's type (CallBasePtr::Type).
    // config: the configuration by id, as CommsWindowRig::signIn takes it.
    void openOnCall(int type = CallBasePtr::AudioCall, const QMap<int, QString>& config = {});
    bool dragAccepted(const QMimeData* data);
    // Drops the data on the window; whether the window took it.
    bool drop(const QMimeData* data);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Rig->controller(); }

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
    QPointer<CommunicationSession> m_Session;
};

void TestCommunicationsWindowUserActions::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TestCommunicationsWindowUserActions::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
}

void TestCommunicationsWindowUserActions::cleanup()
{
    delete m_Rig->window;
    // Boxes that close themselves go at the next turn of the event loop; the test ends first.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Dialogs::MessageWindow*>(widget))
            widget->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Rig.reset();
}

void TestCommunicationsWindowUserActions::openOnCall(int type, const QMap<int, QString>& config)
{
    m_Rig->signIn(SimFixtures::oneAccount(Contacts), config);
    m_Session = m_Rig->connectedCall(type, AdaNumber);
    QVERIFY(m_Session);
    m_Rig->open(m_Session);
    QTRY_COMPARE(m_Rig->sim.session->getRequestChannel()->pendingCount(), 0);
    m_Rig->sim.service->clearRequests();
}

bool TestCommunicationsWindowUserActions::dragAccepted(const QMimeData* data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    // Straight to the window: the application's dispatch of drag events wants a drag under way.
    static_cast<QObject*>(m_Rig->window.data())->event(&enter);
    return enter.isAccepted();
}

bool TestCommunicationsWindowUserActions::drop(const QMimeData* data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    static_cast<QObject*>(m_Rig->window.data())->event(&event);
    return event.isAccepted();
}

void TestCommunicationsWindowUserActions::contactDrops_data()
{
    QTest::addColumn<QByteArray>("data");
    // The contacts asked for, empty for no request.
    QTest::addColumn<QVariantList>("parties");

    // Which contacts a drop invites is the participants pane's table; here the window takes a drop
    // that invites and refuses one that does not.
    QTest::newRow("two contacts") << QByteArray("2,3") << QVariantList {2, 3};
    QTest::newRow("nothing known") << QByteArray("42,43") << QVariantList();
}

void TestCommunicationsWindowUserActions::contactDrops()
{
    QFETCH(QByteArray, data);
    QFETCH(QVariantList, parties);
    openOnCall();
    QSignalSpy dropped(m_Rig->window.data(), &QML::CommunicationsWindow::dropped);
    const auto mime = mimeData(QStringLiteral("application/zarn.contact"), data);
    QVERIFY(dragAccepted(mime.get()));
    QCOMPARE(drop(mime.get()), !parties.isEmpty());
    QCOMPARE(dropped.count(), parties.isEmpty() ? 0 : 1);
    if (parties.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(m_Rig->sim.service->requests(Request::AddParticipants).isEmpty());
        return;
    }
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::AddParticipants).size(), 1);
    const QVariantMap payload = m_Rig->sim.service->requests(Request::AddParticipants).first().payload;
    QCOMPARE(payload.value(QStringLiteral("contactIds")).toList(), parties);
}

void TestCommunicationsWindowUserActions::contactDragNeedsInviting()
{
    openOnCall();
    const auto mime = mimeData(QStringLiteral("application/zarn.contact"), "2");
    Vorn::Controllers::CommunicationSession::Roles roles;
    roles.allowedToInvite = false;
    m_Session->setRoles(roles);
    QVERIFY(!dragAccepted(mime.get()));
    roles.allowedToInvite = true;
    m_Session->setRoles(roles);
    QVERIFY(dragAccepted(mime.get()));
}

void TestCommunicationsWindowUserActions::fileDragsNeedTheFileTransfer()
{
    openOnCall();
    // The session offers no file transfer: files are refused, even beside contacts.
    auto mime = mimeData(QStringLiteral("application/zarn.contact"), "2");
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    QVERIFY(!dragAccepted(mime.get()));
    // Dropped anyway, the files are handled as files only: nobody is invited by them.
    QSignalSpy dropped(m_Rig->window.data(), &QML::CommunicationsWindow::dropped);
    QVERIFY(drop(mime.get()));
    QCOMPARE(dropped.count(), 1);
    QTest::qWait(50);
    QVERIFY(m_Rig->sim.service->requests(Request::AddParticipants).isEmpty());
}

// The window's own slot, beside the Options entry's way in below.
void TestCommunicationsWindowUserActions::fileHandedToTheWindowPlaysIntoTheCall()
{
    openOnCall();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("greeting.wav"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF....WAVE");
    file.close();
    QSignalSpy playing(m_Rig->window.data(), &QML::CommunicationsWindow::startPlayingFileIntoCall);
    m_Rig->window->insertFileIntoCall(source);
    QCOMPARE(playing.count(), 1);
    const QString copy = playing.at(0).at(0).toString();
    QVERIFY(copy != source);
    QTRY_COMPARE(m_Rig->sim.service->calls().playedFiles(User).size(), 1);
    const auto played = m_Rig->sim.service->calls().playedFiles(User).first();
    QCOMPARE(played.session, m_Session->getId());
    QCOMPARE(played.data, QByteArray("RIFF....WAVE"));
    // The copy is the window's while the call goes on: it goes with the window.
    QVERIFY(QFile::exists(copy));
    delete m_Rig->window;
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(source));
}

void TestCommunicationsWindowUserActions::optionsEntryPlaysAChosenFileIntoTheCall()
{
    using Menu = Utils::Actions::CommunicationsWindowMenuActions;
    // Without the configuration's consent no window offers it.
    openOnCall();
    QVERIFY(!m_Rig->window->menuActions()->getAction(Menu::ActionPlayFileIntoCall));
    delete m_Rig->window;
    m_Rig = std::make_unique<CommsWindowRig>();

    openOnCall(CallBasePtr::AudioCall, {{361, QStringLiteral("true")}, {86, QStringLiteral("true")}});
    QAction* play = m_Rig->window->menuActions()->getAction(Menu::ActionPlayFileIntoCall);
    QVERIFY(play);
    QTRY_VERIFY(play->isEnabled());
    m_Rig->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Rig->window));
    m_Rig->window->showOptionsMenu();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(MenuText::entry(menu, QStringLiteral("Play File into Call...")), play);
    menu->hide();

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("greeting.wav"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF....WAVE");
    file.close();
    Dialogs::FileDialogTestAnswer answer;
    answer.choose(source);
    play->trigger();
    QTRY_COMPARE(m_Rig->sim.service->calls().playedFiles(User).size(), 1);
    QCOMPARE(answer.shown().size(), 1);
    const auto played = m_Rig->sim.service->calls().playedFiles(User).first();
    QCOMPARE(played.session, m_Session->getId());
    QCOMPARE(played.name, QStringLiteral("greeting.wav"));
    QCOMPARE(played.data, QByteArray("RIFF....WAVE"));

    // A held call plays nothing: the entry waits for the call to be back.
    m_Session->getCall()->hold();
    QTRY_COMPARE(m_Session->callState(), int(CallBasePtr::Held));
    QTRY_VERIFY(!play->isEnabled());
}

// What the scenes and the window's helpers call on the window reaches the pane that does it; what
// each does is its pane's test.
void TestCommunicationsWindowUserActions::slotsReachTheirPanes()
{
    openOnCall();
    QML::CommunicationsWindow* window = m_Rig->window;
    QSignalSpy dialpad(window, &QML::CommunicationsWindow::dialpadVisibleChanged);
    window->setDialpadVisible(true);
    QVERIFY(dialpad.count() >= 1);
    QVERIFY(window->dialpadVisible());
    QVERIFY(window->dialpadWindow()->isVisible());
    window->setDialpadVisible(false);
    QVERIFY(!window->dialpadVisible());

    // The conference's error; any write clears it.
    QCOMPARE(window->meetMeError(), QString());
    QSignalSpy error(window, &QML::CommunicationsWindow::meetMeErrorChanged);
    window->onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType(1));
    QCOMPARE(error.count(), 1);
    QCOMPARE(window->meetMeError(), QStringLiteral("Lock conference failed"));
    window->setProperty("meetMeError", QStringLiteral("anything"));
    QCOMPARE(error.count(), 2);
    QCOMPARE(window->meetMeError(), QString());

    // The dismissal boxes open on the window.
    window->onKickedFromChat(QStringLiteral("Trent"));
    QList<QMessageBox*> boxes = window->findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Dismissed from Chat"));
    QPointer<QMessageBox> box = boxes.first();
    box->close();
    QTRY_VERIFY(!box);
    window->onKickedFromShare();
    boxes = window->findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Dismissed from Share"));

    // The call's debug window goes with the window.
    const auto debugWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<QML::CallDebugWindow*>(widget) && widget->isVisible() ? 1 : 0;
        return count;
    };
    window->showDebugWindow();
    QTRY_COMPARE(debugWindows(), 1);
    delete m_Rig->window;
    QTRY_COMPARE(debugWindows(), 0);
}

void TestCommunicationsWindowUserActions::optionsMenuVisibleWhileOpen()
{
    openOnCall();
    m_Rig->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Rig->window));
    QSignalSpy changed(m_Rig->window.data(), &QML::CommunicationsWindow::optionsMenuVisibleChanged);
    m_Rig->window->showOptionsMenu();
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_Rig->window->optionsMenuVisible());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QVERIFY(MenuText::entry(menu, QStringLiteral("Hide Window")));
    menu->hide();
    QTRY_VERIFY(!m_Rig->window->optionsMenuVisible());
    QTRY_COMPARE(changed.count(), 2);
}

// F10 and the menu key open the same menu from the keyboard, over the footer's right end, where the
// "..." button is, so that a conference or a transfer can be started without the mouse.
void TestCommunicationsWindowUserActions::menuKeysOpenTheOptionsMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F10") << int(Qt::Key_F10);
    QTest::newRow("menu key") << int(Qt::Key_Menu);
}

void TestCommunicationsWindowUserActions::menuKeysOpenTheOptionsMenu()
{
    QFETCH(int, key);
    openOnCall();
    m_Rig->window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : m_Rig->window.data(), Qt::Key(key));
    QTRY_VERIFY(m_Rig->window->optionsMenuVisible());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QVERIFY(MenuText::entry(menu, QStringLiteral("Hide Window")));
    const QWidget* footer = m_Rig->window->pane(QStringLiteral("Footer"));
    const QRect footerOnScreen(footer->mapToGlobal(QPoint(0, 0)), footer->size());
    QCOMPARE(menu->geometry().bottom() + 1, footerOnScreen.top());
    QCOMPARE(menu->geometry().right(), footerOnScreen.right());
    menu->hide();
    QTRY_VERIFY(!m_Rig->window->optionsMenuVisible());
}

void TestCommunicationsWindowUserActions::singleCommands()
{
    openOnCall();
    QSignalSpy preferences(m_Rig->window.data(), &QML::CommunicationsWindow::preferenceActivated);
    m_Rig->window->openPreferences();
    QCOMPARE(preferences.count(), 1);
    QCOMPARE(preferences.at(0).at(0).toInt(), 3);

    QSignalSpy adding(m_Rig->window.data(), &QML::CommunicationsWindow::addParticipant);
    m_Rig->window->addParticipantClicked(QStringLiteral("+49 30 9"), 2);
    QCOMPARE(adding.count(), 1);
    QCOMPARE(adding.at(0).at(0).value<CommunicationSession*>(), m_Session.data());
    QCOMPARE(adding.at(0).at(1).toString(), QStringLiteral("+49 30 9"));
    QCOMPARE(adding.at(0).at(2).toInt(), 2);

    // The contact search follows the typed text.
    auto* contacts = m_Rig->window->contactModel();
    QVERIFY(contacts);
    const int all = contacts->rowCount();
    m_Rig->window->searchTextChanged(QStringLiteral("Bob"));
    QTRY_VERIFY(contacts->rowCount() < all);
    QCOMPARE(contacts->rowCount(), 1);

    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok);
    m_Rig->window->showProhibitedExtensionsClicked();
    // The list itself is the chat pane's test.
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("File Type Not Allowed"));
}

// Tab goes on from pane to pane through the call window's controls, as far as the footer's
// buttons: the call button and Options are reached, a button shows a frame while it has the keys,
// Space on Options opens the window's menu, and Shift+Tab goes back.
void TestCommunicationsWindowUserActions::tabReachesTheFootersButtons()
{
    openOnCall();
    m_Rig->window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window));
    const auto keyItem = [] {
        auto* view = qobject_cast<QQuickWidget*>(QApplication::focusWidget());
        return view ? view->quickWindow()->activeFocusItem() : nullptr;
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, "no widget has the keys");
        QTest::keyClick(focus, key, modifiers);
    };
    QStringList reached;
    QQuickItem* options = nullptr;
    for (int i = 0; i < 20 && !options; ++i) {
        press(Qt::Key_Tab);
        QQuickItem* item = keyItem();
        QVERIFY2(item, qPrintable(reached.join(QLatin1Char(','))));
        reached << item->objectName();
        if (item->objectName() == QLatin1String("optionsButton"))
            options = item;
    }
    QVERIFY2(options, qPrintable(reached.join(QLatin1Char(','))));
    QVERIFY2(reached.contains(QStringLiteral("footerAction%1").arg(int(Vorn::Actions::Action::Call))),
        qPrintable(reached.join(QLatin1Char(','))));
    QQuickItem* frame = SceneItems::named(options, QStringLiteral("keyFocusFrame"));
    QVERIFY(frame && frame->isVisible());

    press(Qt::Key_Space);
    QTRY_VERIFY(m_Rig->window->optionsMenuVisible());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    menu->hide();
    QTRY_VERIFY(!m_Rig->window->optionsMenuVisible());

    m_Rig->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window));
    QTRY_COMPARE(keyItem(), options);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(keyItem());
    QCOMPARE(keyItem()->objectName(), reached.at(reached.size() - 2));
    QVERIFY(!frame->isVisible());
}

QTEST_MAIN(TestCommunicationsWindowUserActions)
#include "tst_communications_window_user_actions.moc"
