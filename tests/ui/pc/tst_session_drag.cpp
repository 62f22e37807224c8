// A real drag (the display's own drag loop, not a stand-in) from the main window, during which the
// connection drops and reconnection gives up: the drag is cancelled, outlives its source window
// until its loop has ended, and the program signs out cleanly (the sanitizers watch).
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "session_scope.h"
#include "support/log_capture.h"
#include "support/message_window_test_answer.h"
#include "support/ui_test_tuning.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QDrag>
#include <QTimer>
#include <QtTest>

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "favourite": true}]}
  ]
})";

using ApplicationSteps::app;

} // namespace

class TestSessionDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reconnectionGivesUpDuringARealDrag();

private:
    Vorn::Sim::Service m_Service;
};

void TestSessionDrag::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    // A dropped connection is given up after one quick try.
    Vorn::Sessions::SessionManager::Options options;
    options.reconnectDelay = 5;
    options.reconnectAttempts = 1;
    app()->client()->setSessionOptions(options);
}

void TestSessionDrag::reconnectionGivesUpDuringARealDrag()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("a real drag needs a display");
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();
    QVERIFY(mainWindow);
    TestTuning::setDragRunner(nullptr);

    bool dragRunning = false;
    QPointer<QDrag> drag;
    // Once the drag's loop runs, the connection drops for good.
    QTimer::singleShot(0, this, [&] {
        drag = mainWindow ? mainWindow->findChild<QDrag*>() : nullptr;
        dragRunning = drag != nullptr;
        m_Service.setReachable(false);
        m_Service.dropConnections();
    });
    // Should the session's end not end the drag, this does, so that the test ends and fails on
    // what the program did rather than hanging.
    QTimer stuck;
    connect(&stuck, &QTimer::timeout, this, [&] {
        if (!app()->sessionScope())
            QDrag::cancel();
    });
    stuck.start(200);
    LogCapture log;
    app()->startDrag(QStringLiteral("application/zarn.contact"), QByteArray("1"), QPixmap());
    stuck.stop();

    QVERIFY(dragRunning);
    QCOMPARE(log.count(-1, QStringLiteral("The session ends during a drag: the drag is cancelled")), 1);
    QTRY_VERIFY(!app()->client()->getCurrentSession());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mainWindow);
    QVERIFY(!drag);
    QTRY_VERIFY(app()->loginWindow() && app()->loginWindow()->isVisible());
    QTRY_COMPARE(answer.shown().size(), 1);
    QCOMPARE(answer.shown().first().title, QStringLiteral("Connection Error"));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionDrag>(argc, argv);
}

#include "tst_session_drag.moc"
