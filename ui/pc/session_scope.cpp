/*
 * Builds the objects of one signed-in session step by step and connects their signals, so that
 * parts that know nothing of each other work together. What a step must have is asserted; an
 * optional part that is absent is left out along with its connections. The factory is built on the
 * communications windows, both go into the main window, and later steps add connections to that
 * window. Where something may already be ready, the code connects to its signal and then asks for
 * its state. The session is held by a guarded pointer because it can be deleted while the scope
 * still exists.
 */
#include "session_scope.h"

#include "Providers/default_call_action_provider.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/alerts/contact_notification.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "Utils/web_services/external_service_verification.h"
#include "Utils/windowing/quiet_show.h"
#include "Widgets/Notifications/notification.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "media_engine_configurator.h"
#include "notification_manager.h"
#include "vorn/actions/comms_session_watcher_enabler.h"
#include "vorn/api_provider/addins_interface.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/models/timeline.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"

#include <QAction>

namespace {

// The Team Telephony window, once the session's busy lamp has its first list.
void showBusyLamp(Vorn::Sessions::SessionManagerBase* session, QML::MainWindow* window)
{
    // A null session is accepted because the busyLampAdded connection passes a guarded pointer
    // that may have become null by then.
    Vorn::Contacts::BlfController* blf = session ? session->getBlfController() : nullptr;
    if (!blf || !blf->isEnabled())
        return;
    // The signal serves a list that arrives later, the check below one that is already there.
    // Without the check, a lamp that became ready before the main window existed would have to
    // signal again to get its window.
    ZU_CONNECT(blf, &Vorn::Contacts::BlfController::blfControllerReady, window, &QML::MainWindow::createBlfWindow);
    if (blf->isReady())
        window->createBlfWindow();
}

} // namespace

SessionScope::SessionScope(Vorn::Sessions::SessionManagerBase& session)
    : m_Session(&session)
{
}

// Defined here rather than in the header because the unique_ptr members need the full types to
// delete them, and the header only forward-declares several of those. The log line is written
// before any member goes.
SessionScope::~SessionScope()
{
    ZU_LOG_DEBUG << "Session scope ends";
}

Vorn::Sessions::SessionManagerBase* SessionScope::session() const
{
    return m_Session.data();
}

void SessionScope::createCommunicationsWindowManager(NotificationManager* notifications, Preferences::Watcher* watcher)
{
    // Runs once per scope. The database pointer is handed over as it stands now, so
    // setCommsDatabase has to come before this step or the manager is given null.
    ZU_ASSERT_RETURN(m_Session && !m_CommunicationsWindows);
    // Made here, but given to the window manager only in initializeCommunicationsWindowManager.
    m_Smileys = new Vorn::Models::Smileys();
    m_CommunicationsWindows = std::make_unique<Utils::CommunicationsWindowManager>(
        notifications, m_Session->contactsManager(), watcher, m_CommsDatabase);
}

void SessionScope::createContactOnlinePlayer()
{
    ZU_ASSERT_RETURN(m_Session && !m_ContactOnlinePlayer);
    m_ContactOnlinePlayer = std::make_unique<Utils::ContactNotification::ContactOnlinePlayer>(
        m_Session->contactsManager().data(), nullptr);
}

void SessionScope::createFactory()
{
    // The factory and the window manager need each other. The manager is therefore constructed
    // first, the factory receives it here, and initializeCommunicationsWindowManager then gives
    // the manager the finished factory.
    ZU_ASSERT_RETURN(m_Session && m_CommunicationsWindows && !m_Factory);
    m_Factory = std::make_unique<Providers::Factory>(
        m_Session.data(), m_Session->contactsManager(), m_CommunicationsWindows.get(), m_Session->getFtController());
}

void SessionScope::initializeCommunicationsWindowManager(Providers::MenuActionProvider* menuActions)
{
    ZU_ASSERT_RETURN(m_Session && m_Factory && m_CommunicationsWindows);
    m_CommunicationsWindows->setMenuActionProvider(menuActions);
    // The factory may have no enabler; then no limit is wired and the set-up goes on. A connection
    // that fails is only logged, and the set-up goes on then too.
    if (Vorn::Actions::CommsSessionWatcherEnabler* limit = m_Factory->getCommsSessionWatcherEnabler()) {
        if (!connect(limit, &Vorn::Actions::CommsSessionWatcherEnabler::commsSessionsLimitExceeded,
                m_CommunicationsWindows.get(), &Utils::CommunicationsWindowManager::closeLastSessionWithChatOnly))
            ZU_LOG_ERROR << "___connect4_check___"
                         << " failed";
    }
    // Comes last, when the menu actions and the session limit are already in place.
    m_CommunicationsWindows->Initialize(m_Session.data(), m_Factory.get(), m_Smileys);
}

void SessionScope::createMainWindow(Vorn::Client* client, Providers::MenuActionProvider* menuActions, bool alwaysOnTop)
{
    // The client is not required here: without one, only the sessionClosed connection at the end
    // is left out. The communications windows need no check of their own, since createFactory
    // refuses to build a factory without them.
    ZU_ASSERT_RETURN(m_Session && m_Factory && menuActions && !m_MainWindow);
    auto* window = new QML::MainWindow(
        client, m_Factory.get(), menuActions, m_CommsDatabase, m_CommunicationsWindows.get(), alwaysOnTop, nullptr);
    // The member owns the window from here on; the plain pointer only serves the connections
    // below.
    m_MainWindow.reset(window);
    menuActions->installHelpShortcut(window);

    if (QAction* openApplication = menuActions->action(Providers::MenuActionId::OpenApplication))
        ZU_CONNECT(openApplication, &QAction::triggered, window, &QML::MainWindow::showAndActivate);
    if (Vorn::Contacts::Contacts* contacts = m_Session->contactsManager().data()) {
        ZU_CONNECT(contacts, &Vorn::Contacts::Contacts::groupAdded, window, &QML::MainWindow::hasGroupsChanged);
        ZU_CONNECT(contacts, &Vorn::Contacts::Contacts::groupRemoved, window, &QML::MainWindow::hasGroupsChanged);
    }

    // Handles a lamp the session already has. The connection below repeats the call for one added
    // later, with a copy of the guarded pointer, so the lambda sees null rather than a deleted
    // session.
    showBusyLamp(m_Session.data(), window);
    // Calls that signed in late bring it later.
    ZU_CONNECT(m_Session.data(), &Vorn::Sessions::SessionManagerBase::busyLampAdded, window,
        [session = m_Session, window] { showBusyLamp(session.data(), window); });

    if (Vorn::MyRoom::Controller* myRoom = m_Session->myroomController()) {
        // The two directions: the window asks for the room to be started, and the controller
        // reports when it is ready. A room that was ready before this connection is passed on by
        // the direct call below.
        ZU_CONNECT(window, &QML::MainWindow::startMyRoom, myRoom, &Vorn::MyRoom::Controller::startMyRoom);
        ZU_CONNECT(myRoom, &Vorn::MyRoom::Controller::myRoomReady, window, &QML::MainWindow::myRoomReady);
        if (myRoom->isReady())
            window->myRoomReady();
    }

    connectReportsToMainWindow(window);
    // The connections above exist by now, so whatever those objects report while the window
    // activates reaches it.
    window->activate();
    // The application's own handler of the same signal deletes this scope first, and the window
    // with it; this stays for a window that outlives it.
    if (client)
        ZU_CONNECT(client, &Vorn::Client::sessionClosed, window, &QML::MainWindow::cbSessionClosed);
}

void SessionScope::connectReportsToMainWindow(QML::MainWindow* window)
{
    // Relies on createMainWindow having checked the factory.
    ZU_CONNECT(m_Factory.get(), &Providers::Factory::contactAdded, window, &QML::MainWindow::showContactList);
    if (!m_CommunicationsWindows)
        return;
    ZU_CONNECT(m_CommunicationsWindows->getChatHelper(), &Utils::WindowManagerChatHelper::projectRoomCreated, window,
        &QML::MainWindow::showRoomsList);
    // Brought forward only while shown: a hidden main window stays hidden.
    ZU_CONNECT(m_CommunicationsWindows->getCallHelper(), &Utils::WindowManagerCallHelper::acceptedWithoutWindow, window,
        [window] {
            if (!window->isVisible())
                return;
            // Raising puts the window above the others; activating also asks for the keyboard
            // focus.
            window->raise();
            window->activateWindow();
        });
}

void SessionScope::showMainWindow(bool minimized)
{
    QML::MainWindow* window = m_MainWindow.get();
    // After dismissMainWindow there is no window left to show, so a late call stops here.
    ZU_ASSERT_RETURN(window);
    if (minimized)
        window->showMinimized();
    else
        window->show();
}

void SessionScope::setZarnUrlHandler(std::unique_ptr<Utils::ZarnUrlHandler> handler)
{
    // The handler held before is destroyed by this assignment. Passing null therefore just drops
    // it, and nothing is started.
    m_ZarnUrlHandler = std::move(handler);
    if (m_ZarnUrlHandler)
        m_ZarnUrlHandler->initialize(m_Session.data());
}

void SessionScope::createDefaultCallActionProvider()
{
    // Only the factory is required. The main window is optional, but it must exist before this
    // step to be connected, because nothing here connects it afterwards.
    ZU_ASSERT_RETURN(m_Factory);
    m_DefaultCallAction = std::make_unique<Providers::DefaultCallActionProvider>(nullptr);
    if (QML::MainWindow* window = m_MainWindow.get())
        ZU_CONNECT(m_DefaultCallAction.get(), &Providers::DefaultCallActionProvider::defaultCallActionChanged, window,
            &QML::MainWindow::setDefaultAction);
    if (Vorn::ApiProvider::AddinsInterface* addins = m_Session ? m_Session->getAddinsInterface() : nullptr) {
        // An add-in's call goes out as the user's default call type.
        ZU_CONNECT(m_DefaultCallAction.get(), &Providers::DefaultCallActionProvider::defaultCallActionChanged, addins,
            &Vorn::ApiProvider::AddinsInterface::SetCallActionType);
        // Without a window for the outgoing call, the main window shows the user what happened.
        QML::MainWindow* window = m_MainWindow.get();
        // The configuration is read once, at set-up. The session is known to exist here, since the
        // add-ins interface came from it.
        if (window
            && !Vorn::Configuration::flag(m_Session->getConfig(), Vorn::Configuration::Id::ShowOutgoingCommsWindow))
            // It comes forward without taking the keyboard from where the user types.
            ZU_CONNECT(addins, &Vorn::ApiProvider::AddinsInterface::CreateCall, window,
                [window] { Utils::showWithoutKeyboard(window); });
    }
    // Initialized after the connections, so that a default action reported during the start
    // already reaches the window and the add-ins.
    m_DefaultCallAction->initialize(m_Factory.get());
}

void SessionScope::createPresenceRequestDialog(bool alwaysOnTop, NotificationManager* notifications)
{
    ZU_ASSERT_RETURN(m_Session && !m_PresenceRequestDialog);
    auto* dialog = new QML::PresenceRequestDialog(m_Session.data(), m_Session->contactsManager(), alwaysOnTop);
    m_PresenceRequestDialog.reset(dialog);
    if (!notifications)
        return;
    // The dialog comes up without the keyboard; a notice says so, and a click on it brings it.
    ZU_CONNECT(dialog, &QML::PresenceRequestDialog::requestsArrived, this, [notifications, dialog](int count) {
        // A count of 1 takes the first text; a count of 3 gives "3 people ask to see your
        // presence".
        auto* notice = notifications->addNotification(
            count == 1 ? tr("Someone asks to see your presence") : tr("%1 people ask to see your presence").arg(count));
        // The dialog is the receiver, so a click on a notice that outlasts it does nothing.
        ZU_CONNECT(notice, &Widgets::Notifications::Notification::clicked, dialog, &QML::Window::showAndActivate);
    });
}

void SessionScope::dismissMainWindow()
{
    // The timeline must be taken out before the dismissal, while the window can still be reached.
    // On a second call the window is null and the timeline already kept stays untouched.
    if (QML::MainWindow* window = m_MainWindow.get())
        m_KeptTimeline.reset(window->historyPane()->releaseTimeline());
    m_MainWindow.dismiss();
}

Utils::ExternalServiceVerification* SessionScope::createExternalServiceVerification()
{
    using Vorn::Configuration::Id;
    // Dropped first, so that a null result also means that no earlier verification is still held.
    m_Verification.reset();
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    // The verification flag is needed in every case, plus at least one of the other two. Update
    // and verification without check builds it; check and update without verification does not.
    if (!config
        || !((config->flag(Id::EmergencyAddressCheck) || config->flag(Id::EmergencyAddressUpdate))
            && config->flag(Id::EmergencyAddressVerification)))
        return nullptr;
    m_Verification = std::make_unique<Utils::ExternalServiceVerification>();
    m_Verification->setUrl(config->text(Id::EmergencyAddressService));
    // Without a credentials manager the verification is still built, just with no user name or
    // password set.
    if (const Vorn::Utils::Credentials::CredentialsManager* credentials = m_Session->getCredentialsManager()) {
        const auto data = credentials->getCurrentCredentials(Vorn::Utils::Credentials::IVQ);
        m_Verification->setCredentials(data.getUsername(), data.getPassword());
    }
    // Nothing in this method starts the verification; this connection does so whenever the session
    // finishes reconnecting.
    ZU_CONNECT(m_Session.data(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished, m_Verification.get(),
        &Utils::ExternalServiceVerification::start);
    return m_Verification.get();
}

void SessionScope::createMediaEngineConfigurator(Preferences::Watcher* watcher)
{
    using Vorn::MediaEngine::CallControllerBase;
    // If the watcher, the engine or either media handler is missing, the step ends quietly and no
    // configurator is made.
    CallControllerBase* engine = m_Session ? m_Session->getCallController() : nullptr;
    if (!watcher || !engine || !engine->GetMediaHandlerAudio() || !engine->GetMediaHandlerVideo())
        return;
    m_MediaConfigurator = std::make_unique<MediaEngineConfigurator>(
        watcher, engine->GetMediaHandlerAudio(), engine->GetMediaHandlerVideo(), nullptr);
    ZU_CONNECT(
        engine, &CallControllerBase::devicesRead, m_MediaConfigurator.get(), &MediaEngineConfigurator::configChanged);
}
