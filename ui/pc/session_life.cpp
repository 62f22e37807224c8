#include "session_life.h"

#include "Providers/default_call_action_provider.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "Utils/settings/preferences_watcher.h"
#include "Utils/web_services/external_service_verification.h"
#include "Utils/windowing/system_tray.h"
#include "application_windows.h"
#include "emergency_address.h"
#include "libqml/components/call_settings.h"
#include "libqml/components/main_window.h"
#include "libqml/components/presence_request_dialog.h"
#include "notification_manager.h"
#include "password_expiry_prompt.h"
#include "session_end_notices.h"
#include "session_scope.h"
#include "session_wiring.h"
#include "sign_in.h"
#include "tray.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/ivq/ivq_credentials_control.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace {

using Providers::MenuActionId;
using ConfigId = Vorn::Configuration::Id;
using Vorn::Sessions::SessionManagerBase;

} // namespace

SessionLife::SessionLife() = default;

// The members end after this, in the reverse of their declaration: the scope first.
SessionLife::~SessionLife()
{
    // Its end would sign out through an application that is going.
    if (QML::CallSettings* window = m_CallSettingsOnlyWindow.get())
        disconnect(window, &QObject::destroyed, nullptr, nullptr);
}

void SessionLife::setWholeRun(const WholeRun& run)
{
    m_Run = run;
}

Vorn::Sessions::SessionManagerBase* SessionLife::session() const
{
    return m_SessionScope ? m_SessionScope->session() : nullptr;
}

Providers::Factory* SessionLife::factory() const
{
    return m_SessionScope ? m_SessionScope->factory() : nullptr;
}

bool SessionLife::isAlwaysOnTop() const
{
    const Providers::Factory* sessionFactory = factory();
    return sessionFactory && sessionFactory->isAlwaysOnTop();
}

Utils::ZarnUrlHandler* SessionLife::zarnUrlHandler() const
{
    // Between the session's start and its set-up step the earlier handler still waits here.
    if (m_SessionScope && m_SessionScope->zarnUrlHandler())
        return m_SessionScope->zarnUrlHandler();
    return m_ZarnUrlHandler.get();
}

void SessionLife::handleZarnLink(const QString& payload, bool fromOutside)
{
    auto handler = std::make_unique<Utils::ZarnUrlHandler>(
        payload, fromOutside ? Utils::ZarnUrlHandler::Outside : Utils::ZarnUrlHandler::Inside);
    if (m_SessionScope) {
        m_SessionScope->setZarnUrlHandler(std::move(handler));
        return;
    }
    // No session yet: it waits for the next one, and a later link replaces it.
    m_ZarnUrlHandler = std::move(handler);
}

void SessionLife::followAlwaysOnTop()
{
    // The main window heard the action first and stored the choice; the session's other windows follow it.
    const bool onTop = isAlwaysOnTop();
    if (QML::PresenceRequestDialog* requests = m_SessionScope ? m_SessionScope->presenceRequestDialog() : nullptr)
        requests->setAlwaysOnTop(onTop);
    if (Providers::Factory* sessionFactory = factory())
        sessionFactory->setAlwaysOnTop(onTop);
}

void SessionLife::showNewContactCard()
{
    if (Providers::Factory* sessionFactory = factory())
        sessionFactory->showContactCard(false, nullptr, false);
}

void SessionLife::updateEmergencyAddress()
{
    const SessionManagerBase* current = session();
    if (!current)
        return;
    m_Run.emergencyAddress->update(m_SessionScope->externalServiceVerification(), current->getConfig());
}

void SessionLife::handleClickedLink(const QString& payload)
{
    const SessionManagerBase* current = session();
    const Vorn::MyRoom::Controller* myRoom = current ? current->myroomController() : nullptr;
    if (!myRoom || !myRoom->isReady())
        return;
    handleZarnLink(payload, false);
}

void SessionLife::ensureUserSettingsDirExists(QDir& dir, const QString& user)
{
    m_UserSettingsDir = QDir(Vorn::Utils::Path::writableDataPath() + QLatin1Char('/') + user);
    dir = m_UserSettingsDir;
    Vorn::Settings::setPath(Vorn::Settings::User, m_UserSettingsDir.path());
}

void SessionLife::open(SessionManagerBase& session)
{
    if (Vorn::Configuration::flag(session.getConfig(), ConfigId::CallSettingsOnly)) {
        runCallSettingsOnly(session);
        return;
    }
    // The session's objects, built in the set-up's order into the scope that ending the session
    // deletes.
    m_SessionScope = std::make_unique<SessionScope>(session);
    if (Utils::ExternalServiceVerification* verification = m_SessionScope->createExternalServiceVerification())
        m_Run.emergencyAddress->watch(
            verification, Vorn::Configuration::flag(session.getConfig(), ConfigId::EmergencyAddressCheck));
    m_SessionScope->createMediaEngineConfigurator(m_Run.watcher);
    // The add-ins notification goes when the user closes it; the next session brings it back.
    m_Run.applicationWindows->createConnectorNotification(m_Run.addins);
    if (Vorn::Ivq::IvqCredentialsControl* credentials = session.getIvqCredentialsControl()) {
        ZU_CONNECT(credentials, &Vorn::Ivq::IvqCredentialsControl::credentialsDaysLeft, this,
            &SessionLife::ivqCredentialsDaysLeft);
        credentials->updateCredentialsStatus();
    }
    SessionWiring::openCommsDatabase(session, m_CommsDatabase, m_UserSettingsDir);
    m_SessionScope->setCommsDatabase(&m_CommsDatabase);
    tellScreenSize();
    m_SessionScope->createCommunicationsWindowManager(m_Run.notifications, m_Run.watcher);
    m_SessionScope->createContactOnlinePlayer();
    m_SessionScope->createFactory();
    SessionWiring::applyToMenuActions(*m_Run.menuActions, &session, factory());
    m_SessionScope->initializeCommunicationsWindowManager(m_Run.menuActions);
    m_SessionScope->createMainWindow(m_Run.client, m_Run.menuActions, isAlwaysOnTop());
    connectMainWindow();
    m_SessionScope->createPresenceRequestDialog(isAlwaysOnTop(), m_Run.notifications);
    SessionWiring::bindCallSettingsAction(factory(), menuAction(MenuActionId::CallSettings));
    m_Run.signIn->closeLoginWindow();
    connectCommsSessionController();
    SessionWiring::connectPresence(factory(), &session, *m_Run.menuActions, m_Run.tray, *m_Run.client);
    SessionWiring::connectAddins(session, m_Run.addins);
    // After this session's main window, whose own receiver stores the choice: the action outlives
    // sessions, so the connection of the one before goes first.
    QAction* alwaysOnTop = menuAction(MenuActionId::AlwaysOnTop);
    disconnect(alwaysOnTop, &QAction::triggered, this, &SessionLife::alwaysOnTopTriggered);
    ZU_CONNECT(alwaysOnTop, &QAction::triggered, this, &SessionLife::alwaysOnTopTriggered);
    m_SessionScope->showMainWindow(Vorn::Configuration::flag(session.getConfig(), ConfigId::StartMinimised));
    if (m_ZarnUrlHandler)
        m_SessionScope->setZarnUrlHandler(std::move(m_ZarnUrlHandler));
    if (Vorn::Configuration::flag(session.getConfig(), ConfigId::DefaultCallTypeChooser))
        m_SessionScope->createDefaultCallActionProvider();
    if (Providers::DefaultCallActionProvider* chooser = m_SessionScope->defaultCallActionProvider()) {
        // The tray offers the choice; where the desktop has none, the application menu does.
        if (m_Run.tray && Utils::SystemTray::isAvailable())
            m_Run.tray->addMenu(chooser->menu());
        else
            m_Run.menuActions->setDefaultCallTypeMenu(chooser->menu());
    }
}

void SessionLife::ivqCredentialsDaysLeft(int days)
{
    PasswordExpiryPrompt::open(days, session(), m_Run.client);
}

void SessionLife::runCallSettingsOnly(SessionManagerBase& session)
{
    // Nothing else of the session is built: the call-settings window is its one window, and
    // closing it signs out.
    auto* window = new QML::CallSettings(&session, false, nullptr);
    m_CallSettingsOnlyWindow.reset(window);
    // Queued: the window is still going when it tells.
    if (QAction* signOut = menuAction(MenuActionId::SignOut))
        ZU_CONNECT(window, &QObject::destroyed, signOut, &QAction::trigger, Qt::QueuedConnection);
    window->show();
    m_Run.signIn->closeLoginWindow();
}

void SessionLife::connectMainWindow()
{
    QML::MainWindow* window = m_SessionScope ? m_SessionScope->mainWindow() : nullptr;
    ZU_ASSERT_RETURN(window);
    ZU_CONNECT(window, &QML::MainWindow::zarnLinkClicked, this, &SessionLife::zarnLinkClicked);
    ZU_CONNECT(window, &QML::MainWindow::showSessionDebugWindow, this, &SessionLife::sessionDebugWindowRequested);
    Preferences::Watcher* watcher = m_Run.watcher;
    if (watcher)
        ZU_CONNECT(watcher, &Preferences::Watcher::preferencesChanged, window, &QML::MainWindow::preferencesChanged);
    SessionManagerBase* current = session();
    // The session is the message-waiting source.
    if (current)
        ZU_CONNECT(current, &SessionManagerBase::messages, window, &QML::MainWindow::onMessages);
    Vorn::MyRoom::Controller* myRoom = current ? current->myroomController() : nullptr;
    if (myRoom && watcher)
        ZU_CONNECT(
            watcher, &Preferences::Watcher::preferencesChanged, myRoom, &Vorn::MyRoom::Controller::preferencesChanged);
}

void SessionLife::connectCommsSessionController()
{
    const SessionManagerBase* current = session();
    Vorn::Controllers::CommsSessionController* controller = current ? current->getCommsSessionController() : nullptr;
    if (!controller)
        return;
    if (m_Run.watcher)
        ZU_CONNECT(m_Run.watcher, &Preferences::Watcher::preferencesChanged, controller,
            &Vorn::Controllers::CommsSessionController::preferencesChanged);
    ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::preferenceActivated, this,
        &SessionLife::preferenceActivated);
}

void SessionLife::close()
{
    // The session's objects go newest first: the main window before the factory and the
    // communications-window manager it points at. The accessors read null while they go.
    // A forced end drops the session's menus too.
    if (m_Run.tray)
        m_Run.tray->clearMenus();
    m_SessionScope.reset();
    if (m_Run.menuActions)
        m_Run.menuActions->setSessionActive(false);
    m_Run.endNotices->sessionClosed();
    m_Run.signIn->showAfterSession();
}

void SessionLife::startLogout(bool exit)
{
    if (m_Run.tray)
        m_Run.tray->clearMenus();
    // Sign Out can come from the window's own scene or menus, which are still handling the
    // click: the window goes once they have returned.
    if (m_SessionScope)
        m_SessionScope->dismissMainWindow();
    m_Run.signIn->signOut(exit);
}

void SessionLife::tellScreenSize()
{
    const SessionManagerBase* current = session();
    Vorn::MediaEngine::CallControllerBase* engine = current ? current->getCallController() : nullptr;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (engine && primary)
        engine->setScreenSize(primary->geometry().width(), primary->geometry().height());
}

QAction* SessionLife::menuAction(int id) const
{
    return m_Run.menuActions ? m_Run.menuActions->action(id) : nullptr;
}
