// The session life in the program's own application object: start-up, sign-in against the simulated
// service, the session's objects, sign-out, errors and exit. The test runs from the built installation
// directory, so start-up finds what the program finds.
#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "session_cycle_fixture.h"
#include "support/message_window_test_answer.h"
#include "support/tray_availability.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/settings/settings.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

using ApplicationSteps::app;
using namespace SessionCycle;
using Error = Vorn::Sessions::SessionManagerBase::Error;

// Walks the real application object through sign-in, sign-out, failed sign-ins and exit against
// the simulated service. Cases act as the user does, through the sign-in form and the menu's
// actions, or call the application's callbacks directly, and then inspect its windows, its session
// and the service's records. What is checked with QVERIFY right after a trigger must happen within
// that call; what needs the event loop is waited for with QTRY or waitSignedOut(). afterCase()
// runs after every case and every data row.
class TestSessionCycle : public SessionCycleFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void cleanup() { afterCase(); }

    void signInBuildsTheSessionAndSignOutTearsItDown();
    void signingInAgainAfterSignOut();
    void sessionErrorsAreReported_data();
    void sessionErrorsAreReported();
    void errorOfAnotherSessionIsIgnored();
    void activateMessageRaisesTheLoginWindow();
    void exitSignsOutAndQuits();
};

// Follows one session from start to end. Guarded pointers taken while it is alive show later that
// its objects were really deleted, not merely unlinked from the application.
void TestSessionCycle::signInBuildsTheSessionAndSignOutTearsItDown()
{
    // No answer is prepared: it is here to record any message box, and the last check requires
    // that none appeared.
    Dialogs::MessageWindowTestAnswer noBoxes;
    signIn();
    // signIn() only starts the process; the session exists once the service has replied.
    QTRY_VERIFY(app()->session());

    QVERIFY(app()->factory());
    QVERIFY(app()->communicationsWindowManager());
    QCOMPARE(m_Service.signedInUsers(), QStringList {User});
    QCOMPARE(m_Service.lastSignIn()->user, User);
    // The main window takes over from the login window.
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();
    QVERIFY(mainWindow);
    QVERIFY(mainWindow->isVisible());
    QVERIFY(!mainWindow->isMinimized());
    QVERIFY(mainWindow->view()->rootObject());
    QCOMPARE(mainWindow->currentView(), QStringLiteral("contactsView"));
    QVERIFY(mainWindow->ownContact());
    // Group changes of the session's contacts reach the window.
    QSignalSpy groups(mainWindow.data(), &QML::MainWindow::hasGroupsChanged);
    app()->session()->contactsManager()->addGroup(QStringLiteral("Team"));
    // Checked without waiting, so the change must travel from the contacts manager to the window
    // by direct signals.
    QCOMPARE(groups.count(), 1);
    QVERIFY(!app()->loginWindow());

    // Opened after the sign-in to read what it stored, namely the name and the configuration to
    // offer next time.
    Vorn::Settings data(Vorn::Settings::Data);
    QCOMPARE(data.value(QStringLiteral("login/username")).toString(), User);
    QCOMPARE(data.value(QStringLiteral("login/config")).toString(), QStringLiteral("Zarn Demo"));
    // The signed-in user's settings live in a directory of their own.
    QVERIFY(Vorn::Settings::path(Vorn::Settings::User).startsWith(Vorn::Settings::path(Vorn::Settings::Data)));
    QVERIFY(Vorn::Settings::path(Vorn::Settings::User).contains(QStringLiteral("ann")));
    // The menu follows the session: sorting is offered once signed in.
    QVERIFY(app()->getMenuActionProvider()->action(Providers::MenuActionId::SortByFirstName)->isVisible());
    QVERIFY(app()->getMenuActionProvider()->isSessionActive());

    QPointer<QObject> factory = reinterpret_cast<QObject*>(app()->factory());
    app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
    // Sign Out takes the main window down at once and hands over to a new login window; the
    // window object goes once the event loop runs.
    QVERIFY(!app()->mainWindow());
    // The guarded pointer can still be used here because deletion waits for the event loop;
    // deleting the window within the trigger would make this line fail.
    QVERIFY(!mainWindow->isVisible());
    QVERIFY(app()->loginWindow());
    QTRY_VERIFY(!mainWindow);
    waitSignedOut();
    // The factory object itself is gone, which app()->factory() returning null would not prove.
    QVERIFY(!factory);
    QVERIFY(!app()->communicationsWindowManager());
    QVERIFY(!app()->defaultCallActionProvider());
    QVERIFY(!app()->getMenuActionProvider()->isSessionActive());
    QVERIFY(app()->loginWindow());
    // The form may pass through another state on its way back, so it is given time to settle.
    QTRY_COMPARE(formState(), QStringLiteral("signin"));
    QCOMPARE(app()->loginWindow()->loginState(), int(QML::LoginWindow::None));
    QCOMPARE(m_Service.signOutCount(), 1);
    QVERIFY(noBoxes.shown().isEmpty());
}

// A second round would show anything the first sign-out left behind that blocks a new session.
// Each round sends one request, so the service must have seen two.
void TestSessionCycle::signingInAgainAfterSignOut()
{
    for (int round = 0; round < 2; ++round) {
        signIn();
        QTRY_VERIFY(app()->session());
        QVERIFY(app()->mainWindow());
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
        waitSignedOut();
    }
    QCOMPARE(m_Service.signInRequests().size(), 2);
}

void TestSessionCycle::sessionErrorsAreReported_data()
{
    // Any other value is a session error that the service is told to fail with.
    QTest::addColumn<int>("failure"); // 0: a wrong password
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");

    const int warning = QStyle::SP_MessageBoxWarning;
    QTest::newRow("wrong password") << 0 << "Invalid User"
                                    << "Authentication failed" << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("no network") << int(Error::NetworkUnreachable) << "Connection Error"
                                << "Client is unable to connect to the server. Check your internet connection. If the "
                                   "problem persists please contact your service provider."
                                << warning;
    QTest::newRow("server connection") << int(Error::ServerConnectionFailed) << "Connection Error"
                                       << "Connection to server failed. Try again later. If the problem persists "
                                          "please contact your service provider."
                                       << warning;
    // Like the wrong password, this is shown with the critical icon; the connection and
    // configuration rows use the warning one.
    QTest::newRow("untrusted certificate")
        << int(Error::CertificateNotTrusted) << "Untrusted Server"
        << "The server's certificate could not be verified, so the connection was refused. If the problem persists "
           "please contact your service provider."
        << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("configuration") << int(Error::ConfigurationError) << "Login Failed"
                                   << "Configuration error, please contact your service provider." << warning;
}

// Whatever the cause, a failed sign-in must show one box with the right words, leave no session or
// factory behind and return to a usable form.
void TestSessionCycle::sessionErrorsAreReported()
{
    QFETCH(int, failure);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);

    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    if (failure != 0)
        m_Service.failNext(Vorn::Backend::RequestError::Code(failure));
    // Just one thing goes wrong per row: with failure 0 the password is bad, otherwise it is right
    // and the prepared failure alone stops the sign-in.
    signIn(failure == 0 ? QStringLiteral("wrong") : Password);

    QTRY_COMPARE(answer.shown().size(), 1);
    QCOMPARE(answer.shown().at(0).title, title);
    QCOMPARE(answer.shown().at(0).text, text);
    QCOMPARE(answer.shown().at(0).textFormat, Qt::PlainText);
    QCOMPARE(answer.shown().at(0).icon, icon);
    QVERIFY(!app()->session());
    QVERIFY(!app()->factory());
    // Back at the sign-in form, ready for another try.
    QTRY_COMPARE(formState(), QStringLiteral("signin"));
    // The box is listed before it is answered; waiting here keeps it from staying open into the
    // next row, after the local answer object is gone.
    QTRY_VERIFY(answer.shown().at(0).answered);
}

void TestSessionCycle::errorOfAnotherSessionIsIgnored()
{
    signIn();
    QTRY_VERIFY(app()->session());
    Dialogs::MessageWindowTestAnswer answer;
    // A manager that does not belong to the signed-in session. The state and error passed with it
    // are ones that matter for a real session, so the sender is the only ground for ignoring them.
    Vorn::Sessions::SessionManagerBase other;
    app()->cbSessionError(&other, Vorn::Sessions::SessionManagerBase::Failed, Error::AuthenticationFailed);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QVERIFY(answer.shown().isEmpty());
    QVERIFY(app()->session());
}

void TestSessionCycle::activateMessageRaisesTheLoginWindow()
{
    // Hidden first, so that being visible afterwards can only come from the message. No one is
    // signed in here, so the login window exists.
    app()->loginWindow()->hide();
    app()->onMessageReceived(QStringLiteral("ACTIVATE!"));
    QVERIFY(app()->loginWindow()->isVisible());
}

void TestSessionCycle::exitSignsOutAndQuits()
{
    signIn();
    QTRY_VERIFY(app()->session());
    // Connected by signature text: a misspelt name would not stop the build, the spy would simply
    // count nothing.
    QSignalSpy quit(app()->client(), SIGNAL(quit()));
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();
    QVERIFY(mainWindow);
    app()->getMenuActionProvider()->action(Providers::MenuActionId::Exit)->trigger();
    // As with Sign Out, the switch back to the login window happens within the trigger, while the
    // window object and the quit signal are waited for.
    QVERIFY(!app()->mainWindow());
    QVERIFY(app()->loginWindow());
    QTRY_VERIFY(!mainWindow);
    QTRY_COMPARE(quit.count(), 1);
    // Not waited for: by the time quit is sent the session must already be gone, so the program
    // never exits with a user still signed in.
    QVERIFY(!app()->session());
    QCOMPARE(m_Service.signOutCount(), 1);
    // After Exit the form shows the signing-out state and a closed session does not bring it back.
    QCOMPARE(formState(), QStringLiteral("signingout"));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionCycle>(argc, argv);
}

#include "tst_session_cycle.moc"
