// A call's window worked by keyboard alone, in the program's own application object on a private X
// display with a window manager: "Transfer to" chosen in the F10 menu with keys of the X server
// (xdotool) leaves the keys in the panel's field; the number chooser of the strip's Add people panel
// is a stop Tab and Shift+Tab pass through and leave, it shows that it has the keys, and Escape there
// closes the panel (whose closing hides the chooser while it has the keys).
#include "ann_two_contacts_fixture.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/notifications_widget.h"
#include "support/comms_sessions.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/tab_walk.h"
#include "vorn/client.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

using AnnTwoContacts::Fixture;
using AnnTwoContacts::User;

const QString Strip = QStringLiteral("NotificationsWidget");

// Where the user's keys go now.
QWidget* keys(QWidget* window)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : window;
}

// Keys of the X server, as the user's keyboard gives them: they go where X has its focus.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The open menu's entry named text, reached by Down and chosen by Return, as the user does.
bool chooseInMenu(const QString& text)
{
    QPointer<QMenu> menu;
    if (!QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
        return false;
    for (int step = 0; step <= menu->actions().size(); ++step) {
        if (menu->activeAction() && menu->activeAction()->text() == text)
            return xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QAction* before = menu->activeAction();
        if (!xdotool({QStringLiteral("key"), QStringLiteral("Down")})
            || !QTest::qWaitFor([&menu, before] { return !menu || menu->activeAction() != before; }) || !menu)
            return false;
    }
    return false;
}

} // namespace

class TestCallWindowKeysScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void numberChooserIsPassedAndLeftByKeys();
    void transferChosenInMenuTakesTypedKeys();

private:
    // Ada's call, connected, in its window, which has the keys.
    QML::CommunicationsWindow* callWindow();
    QQuickItem* stripItem(const QString& path) const;

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    QPointer<QML::CommunicationsWindow> m_Window;
    QProcess m_WindowManager;
};

void TestCallWindowKeysScene::initTestCase()
{
    // A window manager, as on a desktop: it gives X's focus back to the window when a menu closes.
    // Up once it names its check window on the root window.
    const auto managed = [] {
        QProcess root;
        root.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return root.waitForFinished() && root.readAllStandardOutput().contains("window id");
    };
    if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        m_WindowManager.start(QStringLiteral("openbox"), QStringList());
        QVERIFY(m_WindowManager.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(managed(), 20000);
    }
    ApplicationSteps::startOn(m_Service, Fixture);
    // Transfers offered; windows of calls show as soon as they are made.
    m_Config = SimFixtures::config(QStringLiteral("t"), QMap<int, QString> {{81, "true"}, {85, "true"}, {74, "true"}});
    app()->signin(User, QStringLiteral("pw1"), m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestCallWindowKeysScene::cleanupTestCase()
{
    if (m_WindowManager.state() == QProcess::NotRunning)
        return;
    m_WindowManager.terminate();
    m_WindowManager.waitForFinished();
}

void TestCallWindowKeysScene::cleanup()
{
    for (const Vorn::Backend::CallRecord& call : m_Service.calls().calls(User))
        m_Service.calls().endCall(User, call.session);
    QTRY_VERIFY(app()->session()->getCommsSessionController()->commsList().isEmpty());
}

QML::CommunicationsWindow* TestCallWindowKeysScene::callWindow()
{
    Vorn::Controllers::CommsSessionController* controller = app()->session()->getCommsSessionController();
    CommunicationSession* ada = sessionOfCall(controller, m_Service.calls().ringIn(User, QStringLiteral("+49305551")));
    if (!ada || !m_Service.calls().connectCall(User, ada->getId())
        || !QTest::qWaitFor([ada] { return ada->callState() == int(CallBasePtr::Connected); }))
        return nullptr;
    m_Window = app()->communicationsWindowManager()->getCommsWindow(ada);
    if (!m_Window)
        return nullptr;
    m_Window->showAndActivate();
    if (!QTest::qWaitForWindowActive(m_Window.data()))
        return nullptr;
    return m_Window;
}

QQuickItem* TestCallWindowKeysScene::stripItem(const QString& path) const
{
    auto* view = m_Window ? qobject_cast<QQuickWidget*>(m_Window->pane(Strip)) : nullptr;
    QQuickItem* scope = view ? view->rootObject() : nullptr;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        scope = scope ? SceneItems::named(scope, part) : nullptr;
    return scope;
}

// A contact chosen in Add people: Shift+Tab from Add reaches the number chooser, which looks
// otherwise with the keys; Tab goes on to Add, Shift+Tab twice back to the field; and Escape in the
// chooser closes the panel, not the window.
void TestCallWindowKeysScene::numberChooserIsPassedAndLeftByKeys()
{
    QML::CommunicationsWindow* window = callWindow();
    QVERIFY(window);
    auto* strip = qobject_cast<QML::NotificationsWidget*>(window->pane(Strip));
    QVERIFY(strip);
    strip->addParticipantsTriggered();
    QQuickItem* field = stripItem(QStringLiteral("addParticipantsPanel/selectionSearchField"));
    QQuickItem* add = stripItem(QStringLiteral("addParticipantsPanel/selectionFirstButton"));
    QQuickItem* chooserItem = stripItem(QStringLiteral("addParticipantsPanel/commWindowNumberSelectorCombo"));
    auto* chooser = window->findChild<QComboBox*>(QStringLiteral("commWindowNumberSelectorCombo"));
    QVERIFY(field && add && chooserItem && chooser);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClicks(keys(window), QStringLiteral("Bea"));
    QTRY_VERIFY(stripItem(QStringLiteral("addParticipantsPanel/selectionResult_0")));
    QTest::keyClick(keys(window), Qt::Key_Down);
    QTest::keyClick(keys(window), Qt::Key_Return);
    QTRY_VERIFY(add->hasActiveFocus());
    QTRY_COMPARE(chooser->count(), 1);
    const QImage without = chooser->grab().toImage();

    const auto at = [](QObject* stop) {
        const TabWalk::Stop now = TabWalk::current();
        return now.item ? now.item.data() == stop : now.widget.data() == stop;
    };
    QTest::keyClick(keys(window), Qt::Key_Backtab);
    QTRY_VERIFY2(at(chooser), qPrintable(TabWalk::current().name()));
    QVERIFY2(chooser->grab().toImage() != without, "the chooser looks the same with the keys");
    QTest::keyClick(keys(window), Qt::Key_Tab);
    QTRY_VERIFY2(at(add), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Backtab);
    QTRY_VERIFY2(at(chooser), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Backtab);
    QTRY_VERIFY2(at(field), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Tab);
    QTRY_VERIFY2(at(chooser), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Escape);
    QTRY_VERIFY(!strip->addParticipantsVisible());
    QVERIFY(window->isVisible());
    QCOMPARE(field->property("text").toString(), QString());
}

// F10 opens the window's menu, Down and Return choose "Transfer to": the panel opens and what the user
// then types is in its field, though X gives its focus back to the window only after the menu closed.
void TestCallWindowKeysScene::transferChosenInMenuTakesTypedKeys()
{
    if (m_WindowManager.state() != QProcess::Running)
        QSKIP("needs openbox, xdotool and xprop (scripts/install_deps.sh)");
    QML::CommunicationsWindow* window = callWindow();
    QVERIFY(window);
    auto* strip = qobject_cast<QML::NotificationsWidget*>(window->pane(Strip));
    QVERIFY(strip);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("F10")}));
    QVERIFY(chooseInMenu(QStringLiteral("Transfer to")));
    // With targets to offer, "Transfer to" is a submenu, whose "New" opens the panel.
    const auto submenu = [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && !menu->actions().isEmpty() && menu->actions().constLast()->text() == QStringLiteral("New");
    };
    QTRY_VERIFY(strip->callTransferVisible() || submenu());
    if (!strip->callTransferVisible())
        QVERIFY(chooseInMenu(QStringLiteral("New")));
    QTRY_VERIFY(strip->callTransferVisible());
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QQuickItem* field = stripItem(QStringLiteral("transferPanel/selectionSearchField"));
    QVERIFY(field);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("4940")}));
    // Where the keys went otherwise.
    const auto keysAt = [strip] {
        QQuickItem* item = strip->quickWindow() ? strip->quickWindow()->activeFocusItem() : nullptr;
        return QStringLiteral("focus widget %1, active window %2, strip's item %3")
            .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"),
                QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QStringLiteral("none"),
                item ? item->objectName() : QStringLiteral("none"));
    };
    QTRY_VERIFY2(field->property("text").toString() == QStringLiteral("4940"),
        qPrintable(QStringLiteral("\"%1\"; %2").arg(field->property("text").toString(), keysAt())));
    QVERIFY(window->isVisible());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestCallWindowKeysScene>(argc, argv);
}

#include "tst_call_window_keys_scene.moc"
