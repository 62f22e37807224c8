/*
 * Takes the login window through its life and turns what its form sends into stored credentials
 * and a client sign-in. setWholeRun has to come first, because createLoginWindow uses the client
 * and the menu actions without a check. createLoginWindow joins the window to them by signals,
 * showLoginWindow puts it on screen, and the window's own signal leads to signin. Whether
 * m_LoginWindow is null decides the path elsewhere: showAfterSession and signOut make a window
 * when there is none.
 */
#include "sign_in.h"

#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/settings/preferences_watcher.h"
#include "libqml/components/login_window.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"

#include <QAction>

namespace {

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;
using Vorn::Utils::Credentials::CredentialsData;
using Vorn::Utils::Credentials::CredentialsManager;
using Vorn::Utils::Credentials::UserCredentials;

} // namespace

SignIn::SignIn() = default;

SignIn::~SignIn() = default;

void SignIn::setWholeRun(
    Vorn::Client* client, Providers::MenuActionProvider* menuActions, Preferences::Watcher* watcher)
{
    m_Client = client;
    m_MenuActionProvider = menuActions;
    m_PreferencesWatcher = watcher;
}

QML::LoginWindow* SignIn::loginWindow() const
{
    return m_LoginWindow.get();
}

void SignIn::signin(
    const QString& user, const QString& password, const Vorn::Configuration::Config* config, QString ivqAddress)
{
    ZU_TRACE_SCOPE;
    CredentialsManager* manager = m_Client->getCredentialsManager();
    const Vorn::Utils::Credentials::Type type = manager->loginType();

    const bool hasDomain = user.contains(QLatin1Char('@'));
    QString fullName = user;
    if (hasDomain) {
        const QStringList parts = user.split(QLatin1Char('@'));
        fullName = parts.at(1).isEmpty() ? parts.at(0) : parts.at(0) + QLatin1Char('@') + parts.at(1);
    }
    // Has to happen before the look-up: from here on fullName is the key for both look-ups and the
    // login name the manager is given.
    CredentialsManager::toFullUri(fullName);

    UserCredentials userCredentials;
    CredentialsData data;
    // An entry already stored under this name and type is the base, so what the form does not
    // supply is kept; otherwise a fresh entry starts from the name alone. The three setters below
    // apply in both cases.
    if (manager->getCredentials(type, fullName, userCredentials))
        data = userCredentials.getCredentials(type);
    else
        data.setUsername(fullName);
    data.setDefaultDomain(!hasDomain);
    data.setPassword(password);
    data.setDmUrl(ivqAddress);
    userCredentials.setCredentials(type, data);
    manager->addCredentials(userCredentials);
    // Read back after storing, so that the settings and the client get the entry as the manager
    // returns it.
    manager->getCredentials(type, fullName, userCredentials);
    data = userCredentials.getCredentials(type);

    manager->setConfiguration(config);
    // Without a login window there is no check box to ask, and the password is not marked for
    // saving.
    manager->setSavePassword(m_LoginWindow && m_LoginWindow->rememberPasswordChecked());
    manager->setLoginUsername(fullName);

    Vorn::writeSetting(SettingsCatalogue::LoginUsername, data.getUsername());
    Vorn::writeSetting(SettingsCatalogue::LoginDisplayName, data.getDisplayname());
    // A null configuration leaves the setting of an earlier sign-in as it was.
    if (config)
        Vorn::writeSetting(SettingsCatalogue::LoginConfiguration, config->getName());

    m_Client->signin(userCredentials, config, ivqAddress, true);
}

QML::LoginWindow* SignIn::createLoginWindow()
{
    auto* window = new QML::LoginWindow(m_Client->getConfigContainer(), m_Client->getCredentialsManager(), nullptr);
    // The new window reaches m_LoginWindow only once it is active; on failure it is deleted here
    // and a window held before stays in place.
    if (!window->activate()) {
        delete window;
        return nullptr;
    }
    m_LoginWindow.reset(window);
    QAction* signOut = m_MenuActionProvider->action(MenuActionId::SignOut);
    QAction* exit = m_MenuActionProvider->action(MenuActionId::Exit);
    ZU_CONNECT(window,
        qOverload<const QString&, const QString&, const Vorn::Configuration::Config*, const QString&>(
            &QML::LoginWindow::signin),
        this, &SignIn::signin);
    // The window's sign-out button only triggers the menu action, whose triggered signal comes
    // back to cbActionSignout below, so button and menu take one path.
    ZU_CONNECT(window, &QML::LoginWindow::signoutClicked, signOut, &QAction::trigger);
    ZU_CONNECT(exit, &QAction::triggered, window, &QML::LoginWindow::cbActionQuit);
    ZU_CONNECT(window, &QML::LoginWindow::windowClosed, m_Client, &Vorn::Client::maybeQuit);
    ZU_CONNECT(signOut, &QAction::triggered, window, &QML::LoginWindow::cbActionSignout);
    ZU_CONNECT(m_Client, &Vorn::Client::sessionClosed, window, &QML::LoginWindow::cbSessionClosed);
    ZU_CONNECT(m_Client, &Vorn::Client::sessionError, window, &QML::LoginWindow::cbSessionClosed);
    ZU_CONNECT(m_Client, &Vorn::Client::sessionStateChange, window, &QML::LoginWindow::sessionStateChange);
    ZU_CONNECT(window, &QML::LoginWindow::showHelpClicked, this, &SignIn::helpRequested);
    if (m_PreferencesWatcher)
        ZU_CONNECT(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, window,
            &QML::LoginWindow::preferencesChanged);
    return window;
}

void SignIn::showLoginWindow(bool autoSignin)
{
    if (!m_LoginWindow) {
        ZU_LOG_ERROR << "m_LoginWindow is null";
        return;
    }
    attachPreferencesAction();
    m_LoginWindow->showWindow(autoSignin, false);
    m_MenuActionProvider->installHelpShortcut(m_LoginWindow.get());
}

void SignIn::attachPreferencesAction()
{
    QAction* preferences = m_MenuActionProvider ? m_MenuActionProvider->action(MenuActionId::Preferences) : nullptr;
    if (m_LoginWindow && preferences)
        m_LoginWindow->setPreferencesAction(preferences);
}

void SignIn::closeLoginWindow()
{
    m_LoginWindow.reset();
}

void SignIn::showAfterSession()
{
    if (m_LoginWindow) {
        attachPreferencesAction();
        m_MenuActionProvider->installHelpShortcut(m_LoginWindow.get());
    } else {
        // The result needs no check: if no window came of it, m_LoginWindow is still null and
        // showLoginWindow logs that and returns.
        createLoginWindow();
        showLoginWindow(false);
    }
}

void SignIn::signOut(bool exit)
{
    if (!m_LoginWindow)
        createLoginWindow();
    if (!m_LoginWindow)
        return;
    // These are the slots the two menu actions are connected to in createLoginWindow, called
    // directly here, so neither action is triggered again.
    if (exit)
        m_LoginWindow->cbActionQuit();
    else
        m_LoginWindow->cbActionSignout();
}
