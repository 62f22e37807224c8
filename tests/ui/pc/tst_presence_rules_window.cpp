// The presence rules window of a signed-in session over a live service: rules read, changed, saved and
// refused; what the session's end and "Always on top" do to the presence windows.
#include "Providers/factory.h"
#include "Utils/presence/presence_helper.h"
#include "isolated_application_main.h"
#include "libqml/components/presence_rules_window.h"
#include "presence_windows_fixture.h"
#include "support/menu_text.h"
#include "support/scene_items.h"
#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/services/presence_rule.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/services/presence_rules_model.h"
#include "vorn/sessions/sub_session.h"

#include <QLabel>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

using ApplicationSteps::app;
using namespace PresenceWindows;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Services::PresenceRulesData;
using Vorn::Services::PresenceRulesHandler;

namespace {

// The rules window's own scene.
QQuickItem* rulesRoot(QML::PresenceRulesWindow* window)
{
    return window->rulesView()->rootObject();
}

} // namespace

// Each test has a session of its own: init() signs in and cleanup() signs out, so windows and the
// rules read by one test do not reach the next. The tests get the window from openRulesWindow()
// and, where they work on rules, wait for the handler to report Fetched before they touch the
// model or the buttons.
class TestPresenceRulesWindow : public PresenceWindowsFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void init() { signIn(); }
    void cleanup() { ApplicationSteps::signOut(); }

    void configureOpensTheRulesWindow();
    void changedRulesAreSavedAndTheWindowCloses();
    void failingSaveShowsTheStatusAndDisablesSave();
    void switchingStateRollsBackTheEdits();
    void withoutXmppNothingCanBeSaved();
    void sessionEndTakesTheWindowsAlong();
    void alwaysOnTopReachesTheDialog();

private:
    QML::PresenceRulesWindow* openRulesWindow();
};

// Opens the window the way a user does, through the presence menu. Returns null if there is no
// helper, if the entry does not come within five seconds or if no window is visible after the
// trigger, so callers check the result first.
QML::PresenceRulesWindow* TestPresenceRulesWindow::openRulesWindow()
{
    Utils::PresenceHelper* helper = app()->factory()->presenceHelper();
    if (!helper)
        return nullptr;
    // The main window adds "Configure" once the session says the account has rules.
    if (!QTest::qWaitFor(
            [helper] { return MenuText::entry(helper->menu(), QStringLiteral("Configure")) != nullptr; }, 5000))
        return nullptr;
    MenuText::entry(helper->menu(), QStringLiteral("Configure"))->trigger();
    // Triggering the entry returns no window, so it is searched for among the top-level widgets.
    // It must be visible at once, as there is no wait here.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QML::PresenceRulesWindow*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

void TestPresenceRulesWindow::configureOpensTheRulesWindow()
{
    // Leaves out what the sign-in has asked, so that the count of one below belongs to the opening
    // of the window.
    m_Service.clearRequests();
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Configure Presence"));
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QVERIFY(handler);
    // The rules come from the service through the event loop; until then the state is a different
    // one.
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    QCOMPARE(m_Service.requests(Request::FetchPresenceRules).size(), 1);
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveButton"));
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("OK"));
    QTRY_VERIFY(save->isEnabled());
    QCOMPARE(window->getPresenceStateAsString(PresenceRulesData::Away), QStringLiteral("Away"));
    QCOMPARE(window->getPresenceStateAsString(PresenceRulesData::Offline), QStringLiteral("Offline"));

    // Configure again while it is shown: the same window, nothing asked again.
    MenuText::entry(app()->factory()->presenceHelper()->menu(), QStringLiteral("Configure"))->trigger();
    // openRulesWindow() triggers the entry once more, so after three triggers in all there is
    // still one window and one request.
    QCOMPARE(openRulesWindow(), window);
    QCOMPARE(m_Service.requests(Request::FetchPresenceRules).size(), 1);

    // Cancel drops the window.
    QPointer<QML::PresenceRulesWindow> guard(window);
    window->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    QTRY_VERIFY(!guard);
}

void TestPresenceRulesWindow::changedRulesAreSavedAndTheWindowCloses()
{
    QPointer<QML::PresenceRulesWindow> window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    // Rules are found by presence state. The change stays in the client's model until Save sends
    // it.
    Vorn::Services::PresenceRule* busy = handler->model()->ruleAt(PresenceRulesData::Busy);
    busy->setAction(PresenceRulesData::SilentAlert);
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveButton"));
    QTRY_VERIFY(save->isEnabled());
    save->click();
    // A successful save closes and deletes the window, so from here on the handler and the rule
    // taken from it must not be used.
    QTRY_VERIFY(!window);
    // Read from the service itself, which proves that the change was sent and not just kept in the
    // client. The stored list is indexed by presence state and holds the action as a number.
    const QVariantMap stored = m_Service.presenceRules().rules(User).at(PresenceRulesData::Busy).toMap();
    QCOMPARE(stored.value("action").toInt(), int(PresenceRulesData::SilentAlert));
}

void TestPresenceRulesWindow::failingSaveShowsTheStatusAndDisablesSave()
{
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveButton"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("statusText"));
    QTRY_VERIFY(save->isEnabled());
    QCOMPARE(status->text(), QString());
    // Has to come before the click, as it makes the next save request fail.
    m_Service.failNext(Request::SetPresenceRules, RequestError(RequestError::Unavailable));
    save->click();
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::ErrorSaving));
    // Unlike after a successful save, the window stays open so that the user can read the message.
    QVERIFY(window->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Unable to save set presence rules. Please try again later."));
    QTRY_VERIFY(!save->isEnabled());
    QQuickItem* container = rulesRoot(window);
    // The content of the scene is locked together with the button, so no more edits can be made
    // after the failure.
    QVERIFY(!container->isEnabled());
    window->close();
}

void TestPresenceRulesWindow::switchingStateRollsBackTheEdits()
{
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    QQuickItem* list = SceneItems::named(rulesRoot(window), "stateList");
    QVERIFY(list);
    // Selects the state whose rule is edited next; the edit belongs to the state shown in the
    // list.
    list->setProperty("currentIndex", int(PresenceRulesData::Away));
    Vorn::Services::PresenceRule* away = handler->model()->ruleAt(PresenceRulesData::Away);
    away->setParam(QStringLiteral("+1 555"));
    // Moving to another state without saving drops the edit: "+1 555" has to give way to the
    // number the rule had when it was fetched.
    list->setProperty("currentIndex", int(PresenceRulesData::Busy));
    QCOMPARE(away->param(), QStringLiteral("+49 30 1234"));
    // A rule with its old number but still marked as changed would not be fully rolled back, so
    // the mark is checked too.
    QVERIFY(!away->isModified());
    window->close();
}

void TestPresenceRulesWindow::withoutXmppNothingCanBeSaved()
{
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveButton"));
    QQuickItem* container = rulesRoot(window);
    // Button and content are seen enabled first; otherwise the disabled state below could be left
    // over from loading.
    QTRY_VERIFY(save->isEnabled());
    QVERIFY(container->isEnabled());

    // Takes down only the XMPP part of this user's session; the session and the window both stay.
    QVERIFY(m_Service.sessions().setSubSessionUp(User, Vorn::Sessions::SubSession::XMPP, false));
    // The client learns of the loss through the event loop, first the handler and then the scene,
    // so each gets its own wait.
    QTRY_VERIFY(!handler->xmppConnected());
    QTRY_VERIFY(!container->isEnabled());
    QVERIFY(!save->isEnabled());

    // The same window has to become usable again, without being reopened.
    QVERIFY(m_Service.sessions().setSubSessionUp(User, Vorn::Sessions::SubSession::XMPP, true));
    QTRY_VERIFY(container->isEnabled());
    QTRY_VERIFY(save->isEnabled());
    window->close();
}

void TestPresenceRulesWindow::sessionEndTakesTheWindowsAlong()
{
    QPointer<QML::PresenceRulesWindow> window = openRulesWindow();
    QVERIFY(window);
    // Both windows are held by guarded pointers, as the end of the session deletes them and a
    // plain pointer would then dangle.
    QPointer<QML::PresenceRequestDialog> requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    ApplicationSteps::signOut();
    QTRY_VERIFY(!window);
    // No wait of its own: the dialog has to be gone by the time the rules window is.
    QVERIFY(!requests);
}

void TestPresenceRulesWindow::alwaysOnTopReachesTheDialog()
{
    QML::PresenceRequestDialog* requests = dialog();
    QVERIFY(requests);
    QTRY_VERIFY(requests->isVisible());
    // The hint has to be off at first, or finding it set after the trigger would prove nothing.
    QVERIFY(!(requests->windowFlags() & Qt::WindowStaysOnTopHint));
    QAction* alwaysOnTop = app()->getMenuActionProvider()->action(Providers::MenuActionId::AlwaysOnTop);
    alwaysOnTop->trigger();
    QVERIFY(app()->isAlwaysOnTop());
    // The dialog was already open when the setting changed, so the change must reach existing
    // windows and not just new ones.
    QVERIFY(requests->windowFlags() & Qt::WindowStaysOnTopHint);
    // A second trigger turns it off again. This checks the way back and leaves the
    // application-wide setting as it was found.
    alwaysOnTop->trigger();
    QVERIFY(!app()->isAlwaysOnTop());
    QVERIFY(!(requests->windowFlags() & Qt::WindowStaysOnTopHint));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestPresenceRulesWindow>(argc, argv);
}

#include "tst_presence_rules_window.moc"
