#pragma once

#include "Models/error_info_model.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "support/message_window_test_answer.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QtTest>

// What the tests that run the program's own application object do alike: start it on a simulated
// service and sign in through the login form, as a user would.
namespace ApplicationSteps {

inline Application* app()
{
    return qobject_cast<Application*>(qApp);
}

// Runs the start-up, which must show no message box.
inline void startQuietly()
{
    Dialogs::MessageWindowTestAnswer noBoxes;
    QVERIFY(app()->initialize());
    QVERIFY(noBoxes.shown().isEmpty());
}

// Runs the start-up without a message box, then points the client at the service loaded with the
// fixture.
inline void startOn(Vorn::Sim::Service& service, const QByteArray& fixture)
{
    startQuietly();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(app()->loginWindow());
    QVERIFY(service.loadJson(fixture));
    app()->client()->setService(&service);
}

// Fills the login form and clicks Sign In; the answer comes later.
inline void submitLogin(const QString& user, const QString& password)
{
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setUsername(user);
    login->setPassword(password);
    login->onSigninClicked();
}

// Signs in and waits for the main window.
inline void signIn(const QString& user, const QString& password)
{
    submitLogin(user, password);
    QTRY_VERIFY(app()->mainWindow());
}

// Signs in with that configuration, which the caller keeps while the session reads it, and waits
// for the main window's scene.
inline void signInWith(const Vorn::Configuration::Config* config, const QString& user, const QString& password)
{
    app()->signin(user, password, config, QString());
    QTRY_VERIFY(app()->mainWindow());
    QML::MainWindow* window = app()->mainWindow();
    QTRY_VERIFY(window->view() && window->view()->rootObject());
}

// Signs out through the menu, as a user would, and waits until the login window is back and the
// session's objects are deleted.
inline void signOut()
{
    if (app()->session())
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
    QTRY_VERIFY(!app()->session());
    QTRY_VERIFY(!app()->client()->getCurrentSession());
    QTRY_VERIFY(app()->loginWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window's error banner: its rows' titles, in order.
inline QStringList bannerTitles(const QML::MainWindow& window)
{
    QStringList titles;
    const Models::ErrorInfoModel* banner = window.errorInfoModel();
    for (int row = 0; banner && row < banner->rowCount(); ++row)
        titles << banner->index(row).data(Qt::DisplayRole).toString();
    return titles;
}

} // namespace ApplicationSteps
