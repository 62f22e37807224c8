// How a session in the program's own application object ends other than by the sign-in form: ends the
// service forces, the user's Sign Out from a menu or a control of the main window's own scene, and the
// main window brought back while signed in.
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

class TestSessionEnds : public SessionCycleFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void cleanup() { afterCase(); }

    void forcedEndsAreAnnouncedAndSignOut_data();
    void forcedEndsAreAnnouncedAndSignOut();
    void activateMessageRaisesTheMainWindowWhenSignedIn();
    void sessionEndedByTheServiceDeletesTheMainWindow();
    void signOutFromAMenuOfTheMainWindow();
    void signOutFromTheMainWindowsScene();
};

void TestSessionEnds::forcedEndsAreAnnouncedAndSignOut_data()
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

void TestSessionEnds::forcedEndsAreAnnouncedAndSignOut()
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

void TestSessionEnds::activateMessageRaisesTheMainWindowWhenSignedIn()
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

void TestSessionEnds::sessionEndedByTheServiceDeletesTheMainWindow()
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

void TestSessionEnds::signOutFromAMenuOfTheMainWindow()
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

void TestSessionEnds::signOutFromTheMainWindowsScene()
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

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionEnds>(argc, argv);
}

#include "tst_session_ends.moc"
