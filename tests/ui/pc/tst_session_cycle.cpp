// The whole session life in the program's own application object: start-up, sign-in against the
// simulated service, the session's objects, sign-out, errors, forced ends and exit. The test runs
// from the built installation directory, so start-up finds what the program finds.
#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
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

namespace {

using Error = Vorn::Sessions::SessionManagerBase::Error;

const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example"}
  ]
})";

using ApplicationSteps::app;

QString formState()
{
    QQuickItem* root = app()->loginWindow()->view()->rootObject();
    return root ? root->property("state").toString() : QString();
}

} // namespace

class TestSessionCycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void signInBuildsTheSessionAndSignOutTearsItDown();
    void signingInAgainAfterSignOut();
    void sessionErrorsAreReported_data();
    void sessionErrorsAreReported();
    void errorOfAnotherSessionIsIgnored();
    void forcedEndsAreAnnouncedAndSignOut_data();
    void forcedEndsAreAnnouncedAndSignOut();
    void activateMessageRaisesTheLoginWindow();
    void activateMessageRaisesTheMainWindowWhenSignedIn();
    void sessionEndedByTheServiceDeletesTheMainWindow();
    void signOutFromAMenuOfTheMainWindow();
    void signOutFromTheMainWindowsScene();
    void exitSignsOutAndQuits();

private:
    void signIn(const QString& password = Password);
    void waitSignedOut();

    Vorn::Sim::Service m_Service;
};

void TestSessionCycle::initTestCase()
{
    Dialogs::MessageWindowTestAnswer noBoxes;
    QVERIFY(app()->initialize());
    QVERIFY(noBoxes.shown().isEmpty());
    QVERIFY(app()->loginWindow());
    QVERIFY(app()->loginWindow()->isVisible());
    QCOMPARE(formState(), QStringLiteral("signin"));

    QVERIFY(m_Service.loadJson(Fixture));
    app()->client()->setService(&m_Service);
}

void TestSessionCycle::cleanup()
{
    if (app()->session()) {
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
        waitSignedOut();
    }
    m_Service.clearRequests();
}

void TestSessionCycle::signIn(const QString& password)
{
    ApplicationSteps::submitLogin(User, password);
}

void TestSessionCycle::waitSignedOut()
{
    QTRY_VERIFY(!app()->session());
    QTRY_VERIFY(!app()->client()->getCurrentSession());
}

void TestSessionCycle::signInBuildsTheSessionAndSignOutTearsItDown()
{
    Dialogs::MessageWindowTestAnswer noBoxes;
    signIn();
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
    QCOMPARE(groups.count(), 1);
    QVERIFY(!app()->loginWindow());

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
    QVERIFY(!mainWindow->isVisible());
    QVERIFY(app()->loginWindow());
    QTRY_VERIFY(!mainWindow);
    waitSignedOut();
    QVERIFY(!factory);
    QVERIFY(!app()->communicationsWindowManager());
    QVERIFY(!app()->defaultCallActionProvider());
    QVERIFY(!app()->getMenuActionProvider()->isSessionActive());
    QVERIFY(app()->loginWindow());
    QTRY_COMPARE(formState(), QStringLiteral("signin"));
    QCOMPARE(app()->loginWindow()->loginState(), int(QML::LoginWindow::None));
    QCOMPARE(m_Service.signOutCount(), 1);
    QVERIFY(noBoxes.shown().isEmpty());
}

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
    QTest::newRow("untrusted certificate")
        << int(Error::CertificateNotTrusted) << "Untrusted Server"
        << "The server's certificate could not be verified, so the connection was refused. If the problem persists "
           "please contact your service provider."
        << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("configuration") << int(Error::ConfigurationError) << "Login Failed"
                                   << "Configuration error, please contact your service provider." << warning;
}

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
    QTRY_VERIFY(answer.shown().at(0).answered);
}

void TestSessionCycle::errorOfAnotherSessionIsIgnored()
{
    signIn();
    QTRY_VERIFY(app()->session());
    Dialogs::MessageWindowTestAnswer answer;
    Vorn::Sessions::SessionManagerBase other;
    app()->cbSessionError(&other, Vorn::Sessions::SessionManagerBase::Failed, Error::AuthenticationFailed);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QVERIFY(answer.shown().isEmpty());
    QVERIFY(app()->session());
}

void TestSessionCycle::forcedEndsAreAnnouncedAndSignOut_data()
{
    QTest::addColumn<bool>("credentialsChanged");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("signed in elsewhere") << false << "Forced Logout"
                                         << "You have been signed out due to signing in from another %1 client.";
    QTest::newRow("credentials changed") << true << "Credentials Changed"
                                         << "Your credentials have been changed and the client was forced to sign "
                                            "out. Please add your new credentials and sign in again.";
}

void TestSessionCycle::forcedEndsAreAnnouncedAndSignOut()
{
    QFETCH(bool, credentialsChanged);
    QFETCH(QString, title);
    QFETCH(QString, text);
    if (text.contains(QLatin1String("%1")))
        text = text.arg(QCoreApplication::applicationName());

    signIn();
    QTRY_VERIFY(app()->session());
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    // The end of the session closes its windows: a box shown before it would vanish unread.
    int shownWhenClosed = -1;
    const QMetaObject::Connection closed = connect(app()->client(), &Vorn::Client::sessionClosed, this,
        [&answer, &shownWhenClosed] { shownWhenClosed = answer.shown().size(); });
    if (credentialsChanged)
        QVERIFY(m_Service.changeCredentials(User, Password));
    else
        m_Service.forceLogout(User);

    QTRY_COMPARE(answer.shown().size(), 1);
    disconnect(closed);
    QCOMPARE(shownWhenClosed, 0);
    QCOMPARE(answer.shown().at(0).title, title);
    QCOMPARE(answer.shown().at(0).text, text);
    QCOMPARE(answer.shown().at(0).icon, int(QStyle::SP_MessageBoxInformation));
    QTRY_VERIFY(answer.shown().at(0).answered);
    waitSignedOut();
    QVERIFY(app()->loginWindow());
    QTRY_COMPARE(formState(), QStringLiteral("signin"));
}

void TestSessionCycle::activateMessageRaisesTheLoginWindow()
{
    app()->loginWindow()->hide();
    app()->onMessageReceived(QStringLiteral("ACTIVATE!"));
    QVERIFY(app()->loginWindow()->isVisible());
}

void TestSessionCycle::activateMessageRaisesTheMainWindowWhenSignedIn()
{
    // With a tray to bring it back, a user's close only hides it.
    TrayAvailability tray(true);
    signIn();
    QTRY_VERIFY(app()->mainWindow());
    QVERIFY(!app()->mainWindow()->close());
    QVERIFY(app()->mainWindow());
    QVERIFY(!app()->mainWindow()->isVisible());
    app()->onMessageReceived(QStringLiteral("activate!"));
    QVERIFY(app()->mainWindow()->isVisible());
}

void TestSessionCycle::sessionEndedByTheServiceDeletesTheMainWindow()
{
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    signIn();
    QTRY_VERIFY(app()->mainWindow());
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();
    m_Service.forceLogout(User);
    waitSignedOut();
    QVERIFY(!mainWindow);
    QVERIFY(app()->loginWindow());
    // The end is announced after the session; the box is answered before the test goes on.
    QTRY_COMPARE(answer.shown().size(), 1);
    QTRY_VERIFY(answer.shown().at(0).answered);
}

void TestSessionCycle::signOutFromAMenuOfTheMainWindow()
{
    signIn();
    QTRY_VERIFY(app()->mainWindow());
    // A menu the window owns, chosen with the mouse: the menu is still handling the click when
    // Sign Out tears the window down.
    auto* menu = new QMenu(app()->mainWindow());
    QAction* signOut = menu->addAction(QStringLiteral("Sign Out"));
    connect(signOut, &QAction::triggered, app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut),
        &QAction::trigger);
    menu->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QPointer<QMenu> guard(menu);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(signOut).center());
    waitSignedOut();
    QTRY_VERIFY(!guard);
    QVERIFY(!app()->mainWindow());
    QVERIFY(app()->loginWindow());
}

void TestSessionCycle::signOutFromTheMainWindowsScene()
{
    signIn();
    QTRY_VERIFY(app()->mainWindow());
    QML::View* view = app()->mainWindow()->view();
    // A control of the window's own scene whose click signs out: the scene is still in its click
    // handler when Sign Out tears the window down.
    view->viewContext()->setContextProperty(
        QStringLiteral("testSignOut"), app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut));
    QQmlComponent component(view->engine());
    component.setData(
        "import QtQuick 2.15\nMouseArea { anchors.fill: parent; z: 1000; onClicked: testSignOut.trigger() }", QUrl());
    auto* area = qobject_cast<QQuickItem*>(component.create(view->viewContext()));
    QVERIFY2(area, qPrintable(component.errorString()));
    area->setParent(view->rootObject());
    area->setParentItem(view->rootObject());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    waitSignedOut();
    QTRY_VERIFY(!app()->mainWindow());
    QVERIFY(app()->loginWindow());
}

void TestSessionCycle::exitSignsOutAndQuits()
{
    signIn();
    QTRY_VERIFY(app()->session());
    QSignalSpy quit(app()->client(), SIGNAL(quit()));
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();
    QVERIFY(mainWindow);
    app()->getMenuActionProvider()->action(Providers::MenuActionId::Exit)->trigger();
    QVERIFY(!app()->mainWindow());
    QVERIFY(app()->loginWindow());
    QTRY_VERIFY(!mainWindow);
    QTRY_COMPARE(quit.count(), 1);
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
