// A session signed in to the simulated service in the program's own application object: a room-join
// link clicked in the main window reaches the link handler, and the call engine knows the screen.
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "isolated_application_main.h"
#include "session_scope.h"
#include "session_setup_fixture.h"
#include "vorn/client.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/my_room/controller.h"

#include <QAction>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>

using namespace SessionSetup;
using ApplicationSteps::app;

class TestSessionLinkAndScreen : public SessionSetupFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void cleanup() { signOut(); }

    void linkClickedInTheMainWindowReachesTheLinkHandler();
    void callEngineKnowsTheScreen();
};

void TestSessionLinkAndScreen::linkClickedInTheMainWindowReachesTheLinkHandler()
{
    // Without a My Room of the user's own a clicked link joins nothing.
    signInWith({{6, "true"}});
    QVERIFY(!app()->session()->myroomController());
    emit app()->mainWindow()->zarnLinkClicked(QStringLiteral("zarn:Um9vbSAw"));
    QVERIFY(!app()->zarnUrlHandler());
    ApplicationSteps::signOut();

    QVERIFY(m_Service.loadJson(withMyRoom()));
    const auto restore = qScopeGuard([this] { m_Service.loadJson(Fixture); });
    signInWith({{6, "true"}});
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(!app()->zarnUrlHandler());
    QTRY_VERIFY(app()->session()->myroomController()->isReady());

    emit window->zarnLinkClicked(QStringLiteral("zarn:Um9vbSAx"));
    QPointer<Utils::ZarnUrlHandler> first = app()->sessionScope()->zarnUrlHandler();
    QVERIFY(first);
    QCOMPARE(first->payload(), QStringLiteral("zarn:Um9vbSAx"));
    QCOMPARE(app()->zarnUrlHandler(), first.data());

    // A later link replaces the earlier one.
    emit window->zarnLinkClicked(QStringLiteral("zarn:Um9vbSAy"));
    QVERIFY(!first);
    QCOMPARE(app()->zarnUrlHandler()->payload(), QStringLiteral("zarn:Um9vbSAy"));

    // Without a session a click inside the program is ignored, and nothing waits for the next one.
    app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
    QTRY_VERIFY(!app()->session());
    QVERIFY(!app()->zarnUrlHandler());
    app()->cbZarnLinkClicked(QStringLiteral("zarn:Um9vbSAz"));
    QVERIFY(!app()->zarnUrlHandler());
}

void TestSessionLinkAndScreen::callEngineKnowsTheScreen()
{
    using Vorn::MediaEngine::CallControllerBase;
    signInWith({});
    CallControllerBase* engine = app()->session()->getCallController();
    QVERIFY(engine);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QVERIFY(!screen.isEmpty());
    QCOMPARE(engine->screenSize(), screen);
    // Any change of the screens tells it again.
    engine->setScreenSize(1, 1);
    app()->screenResized(2);
    QCOMPARE(engine->screenSize(), screen);
    // The service learns it with the media settings.
    engine->setDeviceSource([] { return Vorn::Media::Devices(); });
    QSignalSpy configured(engine, &CallControllerBase::mediaConfigured);
    engine->loadDevices();
    QVERIFY(configured.wait());
    const QVariantMap settings = configured.at(0).at(0).toMap();
    QCOMPARE(settings.value(QStringLiteral("screenWidth")).toInt(), screen.width());
    QCOMPARE(settings.value(QStringLiteral("screenHeight")).toInt(), screen.height());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionLinkAndScreen>(argc, argv);
}

#include "tst_session_link_and_screen.moc"
