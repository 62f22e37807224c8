#pragma once

#include "Utils/windowing/owned_window.h"

#include <QObject>

namespace Preferences {
class Watcher;
}
namespace Providers {
class MenuActionProvider;
}
namespace QML {
class LoginWindow;
}
namespace Vorn {
class Client;
namespace Configuration {
class Config;
}
} // namespace Vorn

// The login window while no session runs, and the sign-in its form asks for: the credentials it
// stores and hands to the client. The window goes when a session opens and comes back when it ends.
class SignIn : public QObject
{
    Q_OBJECT
public:
    SignIn();
    ~SignIn() override;

    // The whole run's objects the window is made with, once they exist.
    void setWholeRun(Vorn::Client* client, Providers::MenuActionProvider* menuActions, Preferences::Watcher* watcher);

    QML::LoginWindow* loginWindow() const;
    // Builds, wires and activates a new login window; null when it does not activate.
    QML::LoginWindow* createLoginWindow();
    // Shows the login window (signing in at once when autoSignin and the form allows it).
    void showLoginWindow(bool autoSignin);
    // Gives the login window the Preferences action.
    void attachPreferencesAction();
    // A session opened: the login window goes.
    void closeLoginWindow();
    // The session is gone: the login window that stayed (call-settings-only mode) gets its
    // Preferences action and Help key back; else a new one shows.
    void showAfterSession();
    // Sign Out and Exit hand over to the login window, made first when none exists.
    void signOut(bool exit);

public slots:
    void signin(
        const QString& user, const QString& password, const Vorn::Configuration::Config* config, QString ivqAddress);

signals:
    // The login window's Help button.
    void helpRequested();

private:
    Vorn::Client* m_Client = nullptr;
    Providers::MenuActionProvider* m_MenuActionProvider = nullptr;
    Preferences::Watcher* m_PreferencesWatcher = nullptr;
    // Its form reads the client's credentials: goes before the client.
    Utils::OwnedWindow<QML::LoginWindow> m_LoginWindow;
};
