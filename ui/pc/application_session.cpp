#include "application.h"

#include "Providers/default_call_action_provider.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "Utils/settings/preferences_watcher.h"
#include "Utils/web_services/external_service_verification.h"
#include "Utils/windowing/system_tray.h"
#include "emergency_address.h"
#include "libqml/components/call_settings.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "notification_manager.h"
#include "password_expiry_prompt.h"
#include "session_scope.h"
#include "session_wiring.h"
#include "tray.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/ivq/ivq_credentials_control.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QAction>

#include <utility>

namespace {

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;
using ConfigId = Vorn::Configuration::Id;
using Vorn::Sessions::SessionManagerBase;
using Vorn::Utils::Credentials::CredentialsData;
using Vorn::Utils::Credentials::CredentialsManager;
using Vorn::Utils::Credentials::UserCredentials;

} // namespace

QML::LoginWindow* Application::loginWindow() const
{
    return m_LoginWindow.get();
}

QML::MainWindow* Application::mainWindow() const
{
    return m_SessionScope ? m_SessionScope->mainWindow() : nullptr;
}

Vorn::Sessions::SessionManagerBase* Application::session() const
{
    return m_SessionScope ? m_SessionScope->session() : nullptr;
}

Providers::Factory* Application::factory() const
{
    return m_SessionScope ? m_SessionScope->factory() : nullptr;
}

Utils::CommunicationsWindowManager* Application::communicationsWindowManager() const
{
    return m_SessionScope ? m_SessionScope->communicationsWindowManager() : nullptr;
}

Providers::DefaultCallActionProvider* Application::defaultCallActionProvider() const
{
    return m_SessionScope ? m_SessionScope->defaultCallActionProvider() : nullptr;
}

void Application::signin(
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
    CredentialsManager::toFullUri(fullName);

    UserCredentials userCredentials;
    CredentialsData data;
    if (manager->getCredentials(type, fullName, userCredentials))
        data = userCredentials.getCredentials(type);
    else
        data.setUsername(fullName);
    data.setDefaultDomain(!hasDomain);
    data.setPassword(password);
    data.setDmUrl(ivqAddress);
    userCredentials.setCredentials(type, data);
    manager->addCredentials(userCredentials);
    manager->getCredentials(type, fullName, userCredentials);
    data = userCredentials.getCredentials(type);

    manager->setConfiguration(config);
    manager->setSavePassword(m_LoginWindow && m_LoginWindow->rememberPasswordChecked());
    manager->setLoginUsername(fullName);

    Vorn::writeSetting(SettingsCatalogue::LoginUsername, data.getUsername());
    Vorn::writeSetting(SettingsCatalogue::LoginDisplayName, data.getDisplayname());
    if (config)
        Vorn::writeSetting(SettingsCatalogue::LoginConfiguration, config->getName());

    m_Client->signin(userCredentials, config, ivqAddress, true);
}

void Application::ensureUserSettingsDirExists(QDir& dir, const QString& user)
{
    m_UserSettingsDir = QDir(Vorn::Utils::Path::writableDataPath() + QLatin1Char('/') + user);
    dir = m_UserSettingsDir;
    Vorn::Settings::setPath(Vorn::Settings::User, m_UserSettingsDir.path());
}

void Application::cbSessionOpened(Vorn::Sessions::SessionManagerBase& session)
{
    ZU_TRACE_SCOPE;
    // Queued, so that the boxes open after sign-out has begun.
    ZU_CONNECT(
        &session, &SessionManagerBase::forceLogout, this, &Application::showForcedLogoutDialog, Qt::QueuedConnection);
    ZU_CONNECT(&session, &SessionManagerBase::forceLogout, this, &Application::startingLogout);
    ZU_CONNECT(&session, &SessionManagerBase::ivqAuthorizationFailed, this, &Application::showAuthorizationFailedDialog,
        Qt::QueuedConnection);
    ZU_CONNECT(&session, &SessionManagerBase::ivqAuthorizationFailed, this, &Application::startingLogout);

    if (Vorn::Configuration::flag(session.getConfig(), ConfigId::CallSettingsOnly)) {
        runCallSettingsOnly(session);
        return;
    }
    // The session's objects, built in the set-up's order into the scope that ending the session
    // deletes.
    m_SessionScope = std::make_unique<SessionScope>(session);
    if (Utils::ExternalServiceVerification* verification = m_SessionScope->createExternalServiceVerification())
        m_EmergencyAddress->watch(
            verification, Vorn::Configuration::flag(session.getConfig(), ConfigId::EmergencyAddressCheck));
    m_SessionScope->createMediaEngineConfigurator(m_PreferencesWatcher);
    // The add-ins notification goes when the user closes it; the next session brings it back.
    createConnectorNotification();
    if (Vorn::Ivq::IvqCredentialsControl* credentials = session.getIvqCredentialsControl()) {
        ZU_CONNECT(credentials, &Vorn::Ivq::IvqCredentialsControl::credentialsDaysLeft, this,
            &Application::ivqCredentialsDaysLeft);
        credentials->updateCredentialsStatus();
    }
    SessionWiring::openCommsDatabase(session, m_CommsDatabase, m_UserSettingsDir);
    m_SessionScope->setCommsDatabase(&m_CommsDatabase);
    tellScreenSize();
    m_SessionScope->createCommunicationsWindowManager(m_NotificationManager.get(), m_PreferencesWatcher);
    m_SessionScope->createContactOnlinePlayer();
    m_SessionScope->createFactory();
    SessionWiring::applyToMenuActions(*m_MenuActionProvider, &session, factory());
    m_SessionScope->initializeCommunicationsWindowManager(m_MenuActionProvider);
    m_SessionScope->createMainWindow(m_Client.get(), m_MenuActionProvider, isAlwaysOnTop());
    connectMainWindow();
    m_SessionScope->createPresenceRequestDialog(isAlwaysOnTop());
    SessionWiring::bindCallSettingsAction(factory(), menuAction(MenuActionId::CallSettings));
    m_LoginWindow.reset();
    connectCommsSessionController();
    SessionWiring::connectPresence(factory(), &session, *m_MenuActionProvider, m_Tray.get(), *m_Client);
    // After this session's main window, whose own receiver stores the choice: the action outlives
    // sessions, so the connection of the one before goes first.
    QAction* alwaysOnTop = menuAction(MenuActionId::AlwaysOnTop);
    disconnect(alwaysOnTop, &QAction::triggered, this, &Application::cbAlwaysOnTop);
    ZU_CONNECT(alwaysOnTop, &QAction::triggered, this, &Application::cbAlwaysOnTop);
    m_SessionScope->showMainWindow(Vorn::Configuration::flag(session.getConfig(), ConfigId::StartMinimised));
    if (m_ZarnUrlHandler)
        m_SessionScope->setZarnUrlHandler(std::move(m_ZarnUrlHandler));
    if (Vorn::Configuration::flag(session.getConfig(), ConfigId::DefaultCallTypeChooser))
        m_SessionScope->createDefaultCallActionProvider();
    if (Providers::DefaultCallActionProvider* chooser = defaultCallActionProvider()) {
        // The tray offers the choice; where the desktop has none, the application menu does.
        if (m_Tray && Utils::SystemTray::isAvailable())
            m_Tray->addMenu(chooser->menu());
        else
            m_MenuActionProvider->setDefaultCallTypeMenu(chooser->menu());
    }
}

void Application::ivqCredentialsDaysLeft(int days)
{
    PasswordExpiryPrompt::open(days, session(), m_Client.get());
}

void Application::runCallSettingsOnly(SessionManagerBase& session)
{
    // Nothing else of the session is built: the call-settings window is its one window, and
    // closing it signs out.
    auto* window = new QML::CallSettings(&session, false, nullptr);
    m_CallSettingsOnlyWindow.reset(window);
    // Queued: the window is still going when it tells.
    if (QAction* signOut = menuAction(MenuActionId::SignOut))
        ZU_CONNECT(window, &QObject::destroyed, signOut, &QAction::trigger, Qt::QueuedConnection);
    window->show();
    m_LoginWindow.reset();
}

void Application::connectMainWindow()
{
    QML::MainWindow* window = mainWindow();
    ZU_ASSERT_RETURN(window);
    ZU_CONNECT(window, &QML::MainWindow::zarnLinkClicked, this, &Application::cbZarnLinkClicked);
    ZU_CONNECT(window, &QML::MainWindow::showSessionDebugWindow, this, &Application::showSessionDebugWindow);
    if (m_PreferencesWatcher)
        ZU_CONNECT(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, window,
            &QML::MainWindow::preferencesChanged);
    SessionManagerBase* current = session();
    // The session is the message-waiting source.
    if (current)
        ZU_CONNECT(current, &SessionManagerBase::messages, window, &QML::MainWindow::onMessages);
    Vorn::MyRoom::Controller* myRoom = current ? current->myroomController() : nullptr;
    if (myRoom && m_PreferencesWatcher)
        ZU_CONNECT(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, myRoom,
            &Vorn::MyRoom::Controller::preferencesChanged);
}

void Application::connectCommsSessionController()
{
    const SessionManagerBase* current = session();
    Vorn::Controllers::CommsSessionController* controller = current ? current->getCommsSessionController() : nullptr;
    if (!controller)
        return;
    if (m_PreferencesWatcher)
        ZU_CONNECT(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, controller,
            &Vorn::Controllers::CommsSessionController::preferencesChanged);
    ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::preferenceActivated, this,
        &Application::openPreferences);
}

void Application::cbSessionClosed(Vorn::Sessions::SessionManagerBase& /*session*/)
{
    ZU_LOG_INFO << "Session closed";
    cancelDrag();
    // The session's objects go newest first: the main window before the factory and the
    // communications-window manager it points at. The accessors read null while they go.
    // A forced end drops the session's menus too.
    if (m_Tray)
        m_Tray->clearMenus();
    m_SessionScope.reset();
    m_SessionEndNotices.sessionClosed();
    if (m_LoginWindow) {
        attachPreferencesAction();
        m_MenuActionProvider->installHelpShortcut(m_LoginWindow.get());
    } else {
        createLoginWindow();
        showLoginWindow(false);
    }
}

void Application::cbSessionError(Vorn::Sessions::SessionManagerBase* session,
    Vorn::Sessions::SessionManagerBase::State state, Vorn::Sessions::SessionManagerBase::Error error)
{
    const SessionManagerBase* current = this->session();
    if (!current || session == current)
        m_SessionEndNotices.sessionError(state, error);
}

void Application::showForcedLogoutDialog()
{
    m_SessionEndNotices.forcedLogout();
}

void Application::showAuthorizationFailedDialog()
{
    m_SessionEndNotices.authorizationFailed();
}

void Application::startingLogout()
{
    if (m_Tray)
        m_Tray->clearMenus();
    // Sign Out can come from the window's own scene or menus, which are still handling the
    // click: the window goes once they have returned.
    if (m_SessionScope)
        m_SessionScope->dismissMainWindow();
    if (!m_LoginWindow)
        createLoginWindow();
    if (!m_LoginWindow)
        return;
    if (sender() && sender() == menuAction(MenuActionId::Exit))
        m_LoginWindow->cbActionQuit();
    else
        m_LoginWindow->cbActionSignout();
}

QML::LoginWindow* Application::createLoginWindow()
{
    auto* window = new QML::LoginWindow(m_Client->getConfigContainer(), m_Client->getCredentialsManager(), nullptr);
    if (!window->activate()) {
        delete window;
        return nullptr;
    }
    m_LoginWindow.reset(window);
    ZU_CONNECT(window,
        qOverload<const QString&, const QString&, const Vorn::Configuration::Config*, const QString&>(
            &QML::LoginWindow::signin),
        this, &Application::signin);
    ZU_CONNECT(window, &QML::LoginWindow::signoutClicked, menuAction(MenuActionId::SignOut), &QAction::trigger);
    ZU_CONNECT(menuAction(MenuActionId::Exit), &QAction::triggered, window, &QML::LoginWindow::cbActionQuit);
    ZU_CONNECT(window, &QML::LoginWindow::windowClosed, m_Client.get(), &Vorn::Client::maybeQuit);
    ZU_CONNECT(menuAction(MenuActionId::SignOut), &QAction::triggered, window, &QML::LoginWindow::cbActionSignout);
    ZU_CONNECT(m_Client.get(), &Vorn::Client::sessionClosed, window, &QML::LoginWindow::cbSessionClosed);
    ZU_CONNECT(m_Client.get(), &Vorn::Client::sessionError, window, &QML::LoginWindow::cbSessionClosed);
    ZU_CONNECT(m_Client.get(), &Vorn::Client::sessionStateChange, window, &QML::LoginWindow::sessionStateChange);
    ZU_CONNECT(window, &QML::LoginWindow::showHelpClicked, this, &Application::cbActionHelp);
    if (m_PreferencesWatcher)
        ZU_CONNECT(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, window,
            &QML::LoginWindow::preferencesChanged);
    return window;
}

void Application::showLoginWindow(bool autoSignin)
{
    if (!m_LoginWindow) {
        ZU_LOG_ERROR << "m_LoginWindow is null";
        return;
    }
    attachPreferencesAction();
    m_LoginWindow->showWindow(autoSignin, false);
    m_MenuActionProvider->installHelpShortcut(m_LoginWindow.get());
}

void Application::attachPreferencesAction()
{
    if (m_LoginWindow && menuAction(MenuActionId::Preferences))
        m_LoginWindow->setPreferencesAction(menuAction(MenuActionId::Preferences));
}
