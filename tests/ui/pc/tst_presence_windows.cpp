// The presence-request dialog and the presence rules window of a signed-in session over a live
// service: requests shown, answered and queued; rules read, changed, saved and refused.
#include "Providers/factory.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/presence/presence_rules_ui_helper.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "libqml/components/presence_request_dialog.h"
#include "libqml/components/presence_rules_window.h"
#include "libqml/window/qml_view.h"
#include "session_scope.h"
#include "support/menu_text.h"
#include "support/scene_items.h"
#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/client.h"
#include "vorn/contacts/contact_synchronizer.h"
#include "vorn/requests/request_channel.h"
#include "vorn/services/presence_rule.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/services/presence_rules_model.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sim/service.h"

#include <QLabel>
#include <QPushButton>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

#include <algorithm>

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "presenceRequests": [{"im": "lee@example.org", "name": "<b>Lee</b> Park"}, {"im": "kim@example.org"}],
     "presenceRules": [{"state": "away", "action": "forward", "param": "+49 30 1234"}]}
  ]
})";

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Services::PresenceRulesData;
using Vorn::Services::PresenceRulesHandler;

QQuickItem* rootOf(QML::Window* window)
{
    return window && window->view() ? window->view()->rootObject() : nullptr;
}

// The rules window's own scene.
QQuickItem* rulesRoot(QML::PresenceRulesWindow* window)
{
    return window->rulesView()->rootObject();
}

void clickItem(QQuickWidget* view, QQuickItem* item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseMove(view, centre.toPoint());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace

class TestPresenceWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestsShowTheDialog();
    void acceptAndDeclineReachTheService();
    void closedDialogShowsAgainForTheNextRequest();
    void failedSynchronisationsDoNotStallTheQueue();
    void buttonsAnswerFromTheKeyboard();
    void manyRequestsStayOnTheScreenAndCanAllBeAnswered_data();
    void manyRequestsStayOnTheScreenAndCanAllBeAnswered();
    void uiHelperTexts_data();
    void uiHelperTexts();
    void configureOpensTheRulesWindow();
    void changedRulesAreSavedAndTheWindowCloses();
    void failingSaveShowsTheStatusAndDisablesSave();
    void switchingStateRollsBackTheEdits();
    void withoutXmppNothingCanBeSaved();
    void sessionEndTakesTheWindowsAlong();
    void alwaysOnTopReachesTheDialog();

private:
    QML::PresenceRequestDialog* dialog() const
    {
        return app()->sessionScope() ? app()->sessionScope()->presenceRequestDialog() : nullptr;
    }
    QML::PresenceRulesWindow* openRulesWindow();

    Vorn::Sim::Service m_Service;
};

void TestPresenceWindows::alwaysOnTopReachesTheDialog()
{
    QML::PresenceRequestDialog* requests = dialog();
    QVERIFY(requests);
    QTRY_VERIFY(requests->isVisible());
    QVERIFY(!(requests->windowFlags() & Qt::WindowStaysOnTopHint));
    QAction* alwaysOnTop = app()->getMenuActionProvider()->action(Providers::MenuActionId::AlwaysOnTop);
    alwaysOnTop->trigger();
    QVERIFY(app()->isAlwaysOnTop());
    QVERIFY(requests->windowFlags() & Qt::WindowStaysOnTopHint);
    alwaysOnTop->trigger();
    QVERIFY(!app()->isAlwaysOnTop());
    QVERIFY(!(requests->windowFlags() & Qt::WindowStaysOnTopHint));
}

void TestPresenceWindows::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestPresenceWindows::init()
{
    QVERIFY(m_Service.loadJson(Fixture));
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
}

void TestPresenceWindows::cleanup()
{
    ApplicationSteps::signOut();
}

void TestPresenceWindows::requestsShowTheDialog()
{
    QML::PresenceRequestDialog* requests = dialog();
    QVERIFY(requests);
    QTRY_VERIFY(requests->isVisible());
    QCOMPARE(requests->windowTitle(), QStringLiteral("Presence Request"));
    QCOMPARE(requests->itemHeight(), 50);
    QCOMPARE(requests->heightExtraSpacing(), 30);
    QCOMPARE(requests->height(), 2 * 50 + 30);
    QQuickItem* root = rootOf(requests);
    QCOMPARE(SceneItems::named(root, "requestLabel")->property("text").toString(),
        QStringLiteral("The following users want to see your presence:"));
    // What the asker calls itself is shown as it is, never as markup.
    QTRY_VERIFY(SceneItems::named(root, "requestName"));
    QQuickItem* name = SceneItems::named(root, "requestName");
    QCOMPARE(name->property("text").toString(), QStringLiteral("<b>Lee</b> Park"));
    QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(SceneItems::named(root, "requestJid")->property("text").toString(), QStringLiteral("lee@example.org"));
}

void TestPresenceWindows::acceptAndDeclineReachTheService()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(requests));
    m_Service.clearRequests();

    clickItem(requests->view(), SceneItems::named(rootOf(requests), "acceptButton"));
    QTRY_COMPARE(m_Service.requests(Request::AcceptPresenceRequest).size(), 1);
    QCOMPARE(m_Service.requests(Request::AcceptPresenceRequest).first().payload.value("jid").toString(),
        QStringLiteral("lee@example.org"));
    // The service answers: the row goes, the asker joins the list, the dialog shrinks to one row.
    QTRY_COMPARE(requests->model()->rowCount(), 1);
    QTRY_VERIFY(app()->session()->contactsManager()->getContactByJid(QStringLiteral("lee@example.org")));
    QCOMPARE(requests->height(), 80);
    QTRY_COMPARE(SceneItems::named(rootOf(requests), "requestLabel")->property("text").toString(),
        QStringLiteral("The following user wants to see your presence:"));

    QTRY_VERIFY(SceneItems::named(rootOf(requests), "declineButton"));
    clickItem(requests->view(), SceneItems::named(rootOf(requests), "declineButton"));
    QTRY_COMPARE(m_Service.requests(Request::DenyPresenceRequest).size(), 1);
    QCOMPARE(m_Service.requests(Request::DenyPresenceRequest).first().payload.value("jid").toString(),
        QStringLiteral("kim@example.org"));
    QTRY_VERIFY(!requests->isVisible());
    QVERIFY(m_Service.presenceRequests().pending(User).isEmpty());
    QVERIFY(!app()->session()->contactsManager()->getContactByJid(QStringLiteral("kim@example.org")));
}

void TestPresenceWindows::closedDialogShowsAgainForTheNextRequest()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    requests->close();
    QVERIFY(!requests->isVisible());
    QCOMPARE(dialog(), requests);

    QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("joe@example.org"), QStringLiteral("Joe")));
    QTRY_VERIFY(requests->isVisible());
    QCOMPARE(requests->height(), 3 * 50 + 30);
    QCOMPARE(requests->model()->rowCount(), 3);
}

void TestPresenceWindows::failedSynchronisationsDoNotStallTheQueue()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    QTRY_COMPARE(requests->pendingSynchronizations(), 0);
    const int asked = m_Service.requests(Request::SyncContact).size();
    // The directory knows neither: each synchronisation ends in an error, is deleted, and the next
    // one still gets its turn.
    QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("a@example.org"), QString()));
    QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("b@example.org"), QString()));
    QTRY_COMPARE(requests->model()->rowCount(), 4);
    QTRY_COMPARE(requests->pendingSynchronizations(), 0);
    QCOMPARE(m_Service.requests(Request::SyncContact).size(), asked + 2);
    QTRY_VERIFY(requests->findChildren<Vorn::Contacts::ContactSynchronizer*>().isEmpty());
}

void TestPresenceWindows::buttonsAnswerFromTheKeyboard()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    requests->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(requests));
    requests->view()->setFocus();
    m_Service.clearRequests();
    // Tab goes from button to button, the one with the focus framed; Space presses it.
    QQuickItem* decline = SceneItems::named(rootOf(requests), "declineButton");
    QVERIFY(decline);
    for (int i = 0; i < 8 && !decline->hasActiveFocus(); ++i)
        QTest::keyClick(requests->view(), Qt::Key_Tab);
    QVERIFY(decline->hasActiveFocus());
    QCOMPARE(decline->property("border").value<QObject*>()->property("width").toInt(), 2);
    QCOMPARE(SceneItems::named(rootOf(requests), "acceptButton")
                 ->property("border")
                 .value<QObject*>()
                 ->property("width")
                 .toInt(),
        0);
    QTest::keyClick(requests->view(), Qt::Key_Space);
    QTRY_COMPARE(m_Service.requests(Request::DenyPresenceRequest).size(), 1);
    QCOMPARE(m_Service.requests(Request::DenyPresenceRequest).first().payload.value("jid").toString(),
        QStringLiteral("lee@example.org"));
}

void TestPresenceWindows::manyRequestsStayOnTheScreenAndCanAllBeAnswered_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("decline all") << false;
    QTest::newRow("accept all") << true;
}

void TestPresenceWindows::manyRequestsStayOnTheScreenAndCanAllBeAnswered()
{
    QFETCH(bool, accept);
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    const int asking = 60;
    for (int i = 0; i < asking; ++i)
        QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("crowd%1@example.net").arg(i), QString()));
    QTRY_COMPARE(requests->model()->rowCount(), asking + 2);

    // The window stays on its screen; the list scrolls to the last request.
    const QRect free = requests->screen()->availableGeometry();
    QVERIFY2(requests->height() <= free.height() * 2 / 3, qPrintable(QString::number(requests->height())));
    QVERIFY(requests->height() >= 80);
    QVERIFY(free.contains(requests->frameGeometry()));
    QQuickItem* list = SceneItems::named(rootOf(requests), "requestList");
    QVERIFY(list);
    QTRY_VERIFY2(list->height() < list->property("contentHeight").toReal(),
        qPrintable(QStringLiteral("%1 %2").arg(list->height()).arg(list->property("contentHeight").toReal())));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    const QString last = QStringLiteral("crowd%1@example.net").arg(asking - 1);
    const auto lastShown = [&] {
        QList<QQuickItem*> items;
        SceneItems::collect(list, &items);
        return std::any_of(items.cbegin(), items.cend(), [&](QQuickItem* item) {
            return item->objectName() == QLatin1String("requestJid") && item->property("text").toString() == last
                && item->isVisible() && item->mapToItem(list, QPointF(0, item->height())).y() <= list->height() + 1;
        });
    };
    QTRY_VERIFY(lastShown());

    // One command answers them all.
    QVERIFY(QTest::qWaitForWindowExposed(requests));
    m_Service.clearRequests();
    QQuickItem* all = SceneItems::named(rootOf(requests), accept ? "acceptAllButton" : "declineAllButton");
    QVERIFY(all && all->isVisible());
    clickItem(requests->view(), all);
    const Request::Kind answer = accept ? Request::AcceptPresenceRequest : Request::DenyPresenceRequest;
    QTRY_COMPARE(m_Service.requests(answer).size(), asking + 2);
    QSet<QString> answered;
    for (const auto& request : m_Service.requests(answer))
        answered.insert(request.payload.value("jid").toString());
    QCOMPARE(answered.size(), asking + 2);
    QTRY_VERIFY(!requests->isVisible());
    QVERIFY(m_Service.presenceRequests().pending(User).isEmpty());
}

void TestPresenceWindows::uiHelperTexts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("actionText");
    QTest::addColumn<bool>("hasParam");
    QTest::addColumn<QString>("statusText");
    QTest::newRow("0") << 0 << "No rules" << false << QString();
    QTest::newRow("1") << 1 << "Forward to" << true << QString();
    QTest::newRow("2") << 2 << "Silent Alert Mode" << false << QString();
    QTest::newRow("3") << 3 << QString() << false << QString();
    QTest::newRow("4") << 4 << QString() << false << "Unable to save set presence rules. Please try again later.";
    QTest::newRow("5") << 5 << QString() << false << "Unable to load presence rules. Please try again later.";
    QTest::newRow("-1") << -1 << QString() << false << QString();
}

void TestPresenceWindows::uiHelperTexts()
{
    QFETCH(int, value);
    QFETCH(QString, actionText);
    QFETCH(bool, hasParam);
    QFETCH(QString, statusText);
    Utils::PresenceRulesUiHelper helper;
    QCOMPARE(helper.getTextForPresnceRulesAction(value), actionText);
    QCOMPARE(helper.presnceRulesActionHasParam(value), hasParam);
    QCOMPARE(helper.statusText(value), statusText);
}

QML::PresenceRulesWindow* TestPresenceWindows::openRulesWindow()
{
    Utils::PresenceHelper* helper = app()->factory()->presenceHelper();
    if (!helper)
        return nullptr;
    // The main window adds "Configure" once the session says the account has rules.
    if (!QTest::qWaitFor(
            [helper] { return MenuText::entry(helper->menu(), QStringLiteral("Configure")) != nullptr; }, 5000))
        return nullptr;
    MenuText::entry(helper->menu(), QStringLiteral("Configure"))->trigger();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QML::PresenceRulesWindow*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

void TestPresenceWindows::configureOpensTheRulesWindow()
{
    m_Service.clearRequests();
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Configure Presence"));
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QVERIFY(handler);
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
    QCOMPARE(openRulesWindow(), window);
    QCOMPARE(m_Service.requests(Request::FetchPresenceRules).size(), 1);

    // Cancel drops the window.
    QPointer<QML::PresenceRulesWindow> guard(window);
    window->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    QTRY_VERIFY(!guard);
}

void TestPresenceWindows::changedRulesAreSavedAndTheWindowCloses()
{
    QPointer<QML::PresenceRulesWindow> window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    Vorn::Services::PresenceRule* busy = handler->model()->ruleAt(PresenceRulesData::Busy);
    busy->setAction(PresenceRulesData::SilentAlert);
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveButton"));
    QTRY_VERIFY(save->isEnabled());
    save->click();
    QTRY_VERIFY(!window);
    const QVariantMap stored = m_Service.presenceRules().rules(User).at(PresenceRulesData::Busy).toMap();
    QCOMPARE(stored.value("action").toInt(), int(PresenceRulesData::SilentAlert));
}

void TestPresenceWindows::failingSaveShowsTheStatusAndDisablesSave()
{
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveButton"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("statusText"));
    QTRY_VERIFY(save->isEnabled());
    QCOMPARE(status->text(), QString());
    m_Service.failNext(Request::SetPresenceRules, RequestError(RequestError::Unavailable));
    save->click();
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::ErrorSaving));
    QVERIFY(window->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Unable to save set presence rules. Please try again later."));
    QTRY_VERIFY(!save->isEnabled());
    QQuickItem* container = rulesRoot(window);
    QVERIFY(!container->isEnabled());
    window->close();
}

void TestPresenceWindows::switchingStateRollsBackTheEdits()
{
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    QQuickItem* list = SceneItems::named(rulesRoot(window), "stateList");
    QVERIFY(list);
    list->setProperty("currentIndex", int(PresenceRulesData::Away));
    Vorn::Services::PresenceRule* away = handler->model()->ruleAt(PresenceRulesData::Away);
    away->setParam(QStringLiteral("+1 555"));
    list->setProperty("currentIndex", int(PresenceRulesData::Busy));
    QCOMPARE(away->param(), QStringLiteral("+49 30 1234"));
    QVERIFY(!away->isModified());
    window->close();
}

void TestPresenceWindows::withoutXmppNothingCanBeSaved()
{
    QML::PresenceRulesWindow* window = openRulesWindow();
    QVERIFY(window);
    auto* handler = qobject_cast<PresenceRulesHandler*>(window->presenceRulesHandler());
    QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
    auto* save = window->findChild<QPushButton*>(QStringLiteral("saveButton"));
    QQuickItem* container = rulesRoot(window);
    QTRY_VERIFY(save->isEnabled());
    QVERIFY(container->isEnabled());

    QVERIFY(m_Service.sessions().setSubSessionUp(User, Vorn::Sessions::SubSession::XMPP, false));
    QTRY_VERIFY(!handler->xmppConnected());
    QTRY_VERIFY(!container->isEnabled());
    QVERIFY(!save->isEnabled());

    QVERIFY(m_Service.sessions().setSubSessionUp(User, Vorn::Sessions::SubSession::XMPP, true));
    QTRY_VERIFY(container->isEnabled());
    QTRY_VERIFY(save->isEnabled());
    window->close();
}

void TestPresenceWindows::sessionEndTakesTheWindowsAlong()
{
    QPointer<QML::PresenceRulesWindow> window = openRulesWindow();
    QVERIFY(window);
    QPointer<QML::PresenceRequestDialog> requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    ApplicationSteps::signOut();
    QTRY_VERIFY(!window);
    QVERIFY(!requests);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestPresenceWindows>(argc, argv);
}

#include "tst_presence_windows.moc"
