// The call-settings window as a signed-in user meets it, in the program's own application object on
// the simulated service: the application menu's "Call Settings..." follows what the session offers
// and opens one window at its first page, the call-settings button's Configure entries open it at
// their page (its last entry at the first page), and a call-settings-only session shows that window
// alone, whose closing signs out (Escape over its message box closes the box only).
#include "Providers/factory.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/actions/aggregation_enabler.h"
#include "Utils/call_settings/call_settings_page.h"
#include "Utils/call_settings/call_settings_toolbar_helper.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/call_settings.h"
#include "libqml/components/call_settings_tab_detail_list.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "support/main_window_parts.h"
#include "support/menu_text.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using ConfigValues = QMap<int, QString>;
using ApplicationSteps::app;

const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");

// Ann's call services: remote office, forwarding when busy and do not disturb.
const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example", "contacts": [],
     "callServices": {"doNotDisturb": {}, "forwardBusy": {}, "remoteOffice": {}}}
  ]
})";

} // namespace

class TestCallSettingsSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void callSettingsEntryFollowsTheOffer_data();
    void callSettingsEntryFollowsTheOffer();
    void callSettingsEntryOpensOneWindowAtItsFirstPage();
    void configureEntriesOpenTheWindowAtTheirPage_data();
    void configureEntriesOpenTheWindowAtTheirPage();
    void menuCallSettingsEntryOpensTheWindowAtItsFirstPage();
    void callSettingsOnlySessionShowsTheWindowAloneAndClosingSignsOut();

private:
    // Signs in with a configuration of these values ("t").
    void signInWith(const ConfigValues& values)
    {
        m_Config = SimFixtures::config(QStringLiteral("t"), values);
        ApplicationSteps::signInWith(m_Config.get(), User, Password);
    }

    Vorn::Sim::Service m_Service;
    // The session reads its configuration until it is gone.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestCallSettingsSession::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestCallSettingsSession::cleanup()
{
    ApplicationSteps::signOut();
    m_Config.reset();
    m_Service.clearRequests();
}

void TestCallSettingsSession::callSettingsEntryFollowsTheOffer_data()
{
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<bool>("offered");
    QTest::newRow("offered") << QList<int> {191, 192, 371, 193} << true;
    QTest::newRow("the last page alone") << QList<int> {191, 192, 371, 201} << true;
    QTest::newRow("no page") << QList<int> {191, 192, 371} << false;
    QTest::newRow("no call-settings window") << QList<int> {191, 371, 193} << false;
    QTest::newRow("not allowed") << QList<int> {191, 192, 193} << false;
    QTest::newRow("no server call services") << QList<int> {192, 371, 193} << false;
}

void TestCallSettingsSession::callSettingsEntryFollowsTheOffer()
{
    QFETCH(QList<int>, flags);
    QFETCH(bool, offered);
    ConfigValues values {{6, "true"}};
    for (int id : flags)
        values.insert(id, QStringLiteral("true"));
    signInWith(values);
    QAction* callSettings = app()->getMenuActionProvider()->action(Providers::MenuActionId::CallSettings);
    QVERIFY(callSettings);
    // The account offers call settings, so the session has their controller; the offer is settled
    // once the server's services are read.
    QVERIFY(app()->session()->getSupplementaryServicesController());
    QVERIFY(callSettings->isVisible());
    QAction offer;
    app()->factory()->aggregationEnabler()->bindAction(&offer, Utils::AggregationEnabler::BindEnabled);
    QTRY_COMPARE(app()->session()->getSupplementaryServicesController()->servicesCount() > 0, true);
    QTRY_COMPARE(offer.isEnabled(), offered);

    // The entry follows the offer: enabled only when there is something to set.
    QCOMPARE(callSettings->isEnabled(), offered);
}

void TestCallSettingsSession::callSettingsEntryOpensOneWindowAtItsFirstPage()
{
    signInWith({{6, "true"}, {191, "true"}, {192, "true"}, {371, "true"}, {193, "true"}});
    QAction* callSettings = app()->getMenuActionProvider()->action(Providers::MenuActionId::CallSettings);
    QTRY_VERIFY(app()->session()->getSupplementaryServicesController()->isReady());
    QVERIFY(callSettings->isEnabled());
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(!toolWindowsOf(window)->callSettingsWindow());

    callSettings->trigger();
    QPointer<QML::CallSettings> opened = toolWindowsOf(window)->callSettingsWindow();
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QCOMPARE(opened->session(), app()->session());
    // Ann's services: remote office, forwarding when busy and do not disturb; the first tab's page
    // shows.
    QCOMPARE(opened->tabs()->rowCount(), 3);
    QTRY_COMPARE(opened->currentPage(), QStringLiteral("remoteOffice"));

    // Asked again, the same window comes forward.
    opened->showTab(Utils::DoNotDisturbPage);
    QTRY_COMPARE(opened->currentPage(), QStringLiteral("doNotDisturb"));
    callSettings->trigger();
    QCOMPARE(toolWindowsOf(window)->callSettingsWindow(), opened.data());
    QTRY_COMPARE(opened->currentPage(), QStringLiteral("remoteOffice"));

    // Signing out closes it with the session.
    ApplicationSteps::signOut();
    QTRY_VERIFY(!opened);
}

void TestCallSettingsSession::configureEntriesOpenTheWindowAtTheirPage_data()
{
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("page");
    QTest::newRow("remote office") << "Remote Office"
                                   << "remoteOffice";
    QTest::newRow("call forwarding") << "Call Forwarding"
                                     << "callForwarding";
}

void TestCallSettingsSession::configureEntriesOpenTheWindowAtTheirPage()
{
    QFETCH(QString, submenu);
    QFETCH(QString, page);
    ConfigValues values {{6, "true"}, {191, "true"}, {192, "true"}, {371, "true"}, {193, "true"}};
    for (int id = 399; id <= 410; ++id)
        values.insert(id, QStringLiteral("true"));
    signInWith(values);
    QTRY_VERIFY(app()->getMenuActionProvider()->action(Providers::MenuActionId::CallSettings)->isEnabled());
    QML::MainWindow* window = app()->mainWindow();
    auto* helper = qobject_cast<Utils::CallSettingsToolbarHelper*>(window->callSettingsToolbarHelper());
    QVERIFY(helper);
    QTRY_VERIFY(app()->session()->getSupplementaryServicesController()->isReady());
    std::unique_ptr<QMenu> menu(helper->buildCallSettingsMenu());
    QAction* services = MenuText::entry(menu.get(), submenu);
    QAction* configure = services && services->menu() ? MenuText::entry(services->menu(), "Configure") : nullptr;
    QVERIFY2(configure, qPrintable(MenuText::describe(menu.get()).join(QLatin1Char('\n'))));
    QVERIFY(configure->isEnabled());
    configure->trigger();
    QVERIFY(toolWindowsOf(window)->callSettingsWindow());
    QVERIFY(toolWindowsOf(window)->callSettingsWindow()->isVisible());
    QTRY_COMPARE(toolWindowsOf(window)->callSettingsWindow()->currentPage(), page);
}

// "Call Settings..." at the bottom of the call-settings button's menu opens the window at its first
// page.
void TestCallSettingsSession::menuCallSettingsEntryOpensTheWindowAtItsFirstPage()
{
    ConfigValues values {{6, "true"}, {191, "true"}, {192, "true"}, {371, "true"}, {193, "true"}, {400, "true"}};
    signInWith(values);
    QTRY_VERIFY(app()->getMenuActionProvider()->action(Providers::MenuActionId::CallSettings)->isEnabled());
    QML::MainWindow* window = app()->mainWindow();
    auto* helper = qobject_cast<Utils::CallSettingsToolbarHelper*>(window->callSettingsToolbarHelper());
    QVERIFY(helper);
    QTRY_VERIFY(app()->session()->getSupplementaryServicesController()->isReady());
    std::unique_ptr<QMenu> menu(helper->buildCallSettingsMenu());
    QAction* entry = MenuText::entry(menu.get(), "Call Settings...");
    QVERIFY2(entry, qPrintable(MenuText::describe(menu.get()).join(QLatin1Char('\n'))));
    QVERIFY(!toolWindowsOf(window)->callSettingsWindow());
    entry->trigger();
    QPointer<QML::CallSettings> opened = toolWindowsOf(window)->callSettingsWindow();
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QTRY_COMPARE(opened->currentPage(), QStringLiteral("remoteOffice"));
}

void TestCallSettingsSession::callSettingsOnlySessionShowsTheWindowAloneAndClosingSignsOut()
{
    // What the application built by the time the session's opening was handled.
    bool builtAnything = true;
    QMetaObject::Connection watch = connect(app()->client(), &Vorn::Client::sessionOpened, this,
        [&builtAnything] { builtAnything = app()->sessionScope() || app()->mainWindow() || app()->factory(); });
    QSignalSpy opened(app()->client(), &Vorn::Client::sessionOpened);
    QSignalSpy closed(app()->client(), &Vorn::Client::sessionClosed);

    m_Config = SimFixtures::config(QStringLiteral("t"), {{0, "true"}, {6, "true"}});
    app()->signin(User, Password, m_Config.get(), QString());
    QTRY_COMPARE(opened.count(), 1);
    disconnect(watch);
    QVERIFY(!builtAnything);
    QVERIFY(!app()->mainWindow());
    QVERIFY(!app()->session());

    // The call-settings window is the one window on the screen.
    QPointer<QML::CallSettings> window;
    const auto shownWindows = [] {
        QList<QWidget*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                shown << widget;
        }
        return shown;
    };
    QTRY_COMPARE(shownWindows().size(), 1);
    window = qobject_cast<QML::CallSettings*>(shownWindows().first());
    QVERIFY(window);
    QVERIFY(!app()->loginWindow());
    QTRY_COMPARE(window->tabs()->rowCount(), 3);
    QTRY_COMPARE(window->currentPage(), QStringLiteral("remoteOffice"));
    QCOMPARE(m_Service.requests(Vorn::Backend::Request::SignOut).size(), 0);
    QCOMPARE(closed.count(), 0);

    // Escape over the window's message box closes the box only: the user stays signed in.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    QQuickItem* root = window->view()->rootObject();
    QVERIFY(QMetaObject::invokeMethod(root, "showErrorMessage", Q_ARG(QVariant, QStringLiteral("Server busy"))));
    QPointer<QQuickItem> box = SceneItems::named(root, QStringLiteral("errorBox"));
    QVERIFY(box && box->property("shown").toBool());
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!box || !box->property("shown").toBool());
    QVERIFY2(window && box, "Escape closed the window");
    QVERIFY(window->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(m_Service.requests(Vorn::Backend::Request::SignOut).size(), 0);

    // Closing it signs out: the service saw the sign-in with that configuration and, last, the
    // sign-out; the login window is back.
    window->close();
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!window);
    const QList<Vorn::Backend::Request> log = m_Service.requestLog();
    QCOMPARE(log.first().kind, Vorn::Backend::Request::SignIn);
    QCOMPARE(log.first().payload.value(QStringLiteral("configName")).toString(), QStringLiteral("t"));
    QCOMPARE(log.last().kind, Vorn::Backend::Request::SignOut);
    QCOMPARE(m_Service.requests(Vorn::Backend::Request::SignOut).size(), 1);
    QTRY_VERIFY(app()->loginWindow() && app()->loginWindow()->isVisible());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestCallSettingsSession>(argc, argv);
}

#include "tst_call_settings_session.moc"
