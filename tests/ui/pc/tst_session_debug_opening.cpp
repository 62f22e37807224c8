// Opening the session debug window the way the user does, with Ctrl+Shift+N in the main window of
// the program's own application object on the simulated service: one window over the session's
// sub-sessions, titled as itself and reused on the next press; nothing but a log line without a
// session; and a window left open goes with the session, the next press making a new one.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "libqml/components/session_debug_window.h"
#include "support/log_capture.h"
#include "support/qml_scene.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QtTest>

namespace {

const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [{"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example", "contacts": []}]
})";

using ApplicationSteps::app;

// Presses Ctrl+Shift+N in the main window.
void pressDebugKey()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    QShortcut* debug = nullptr;
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+Shift+N")))
            debug = shortcut;
    }
    QVERIFY(debug);
    emit debug->activated();
}

int debugWindows()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<QML::SessionDebugWindow*>(widget) ? 1 : 0;
    return count;
}

QString shownCount()
{
    QmlScene scene(app()->sessionDebugWindow());
    return scene.property(QStringLiteral("sessionsCount"), "text").toString();
}

} // namespace

class TestSessionDebugOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutSessionOnlyLogs();
    void keyOpensOneWindow();
    void windowGoesWithTheSession();
    void closedWindowIsMadeAgain();

private:
    Vorn::Sim::Service m_Service;
};

void TestSessionDebugOpening::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestSessionDebugOpening::withoutSessionOnlyLogs()
{
    QVERIFY(!app()->session());
    LogCapture log;
    app()->showSessionDebugWindow();
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("Session not set!")), 1);
    QVERIFY(!app()->sessionDebugWindow());
    QCOMPARE(debugWindows(), 0);
}

void TestSessionDebugOpening::keyOpensOneWindow()
{
    ApplicationSteps::signIn(User, Password);
    pressDebugKey();
    QPointer<QML::SessionDebugWindow> window = app()->sessionDebugWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->sessionModel(), static_cast<QAbstractItemModel*>(app()->session()->subSessionModel()));
    QCOMPARE(shownCount(), QStringLiteral("Sessions: 3"));

    // The next press shows the same window.
    window->hide();
    pressDebugKey();
    QCOMPARE(app()->sessionDebugWindow(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(debugWindows(), 1);
}

void TestSessionDebugOpening::windowGoesWithTheSession()
{
    QPointer<QML::SessionDebugWindow> window = app()->sessionDebugWindow();
    QVERIFY(window);
    // Its own title, not the main window's.
    QCOMPARE(window->windowTitle(), QStringLiteral("Session Debug"));
    QVERIFY(window->windowTitle() != app()->mainWindow()->windowTitle());
    ApplicationSteps::signOut();
    QTRY_VERIFY(!window);
    QVERIFY(!app()->sessionDebugWindow());
    QCOMPARE(debugWindows(), 0);

    ApplicationSteps::signIn(User, Password);
    pressDebugKey();
    QVERIFY(app()->sessionDebugWindow());
    QCOMPARE(app()->sessionDebugWindow()->sessionModel(),
        static_cast<QAbstractItemModel*>(app()->session()->subSessionModel()));
    QTRY_COMPARE(shownCount(), QStringLiteral("Sessions: 3"));
}

void TestSessionDebugOpening::closedWindowIsMadeAgain()
{
    QPointer<QML::SessionDebugWindow> window = app()->sessionDebugWindow();
    QVERIFY(window);
    window->close();
    QTRY_VERIFY(!window);
    QVERIFY(!app()->sessionDebugWindow());
    pressDebugKey();
    QVERIFY(app()->sessionDebugWindow());
    QCOMPARE(debugWindows(), 1);
    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionDebugOpening>(argc, argv);
}

#include "tst_session_debug_opening.moc"
