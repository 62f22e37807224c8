#include "libqml/components/main_window.h"

#include "Models/dialpad_buttons_model.h"
#include "Models/error_info_model.h"
#include "Models/left_pane_buttons_model.h"
#include "Models/time_line_tabs_model.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/call_settings/call_settings_toolbar_helper.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/drag_drop/active_comms_drag_drop_handler.h"
#include "Utils/history/badge_handler.h"
#include "Utils/menus/chat_room_actions.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/search/search_manager.h"
#include "Utils/web_services/web_button_ui_helper.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "vorn/actions/comms_session_watcher_enabler.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/models/smileys.h"
#include "vorn/my_room/controller.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>

// The window's parts: the pane controllers, their models, the menus and the helpers the scene uses,
// built once by the constructor and wired to the window.

namespace QML {

namespace {

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;
using ConfigId = Vorn::Configuration::Id;
using ActionId = Vorn::Actions::Action;

// Accepted by the main actions provider.
const QList<int> MainActionIds = {ActionId::Chat, ActionId::Call, ActionId::CallFromPhone, ActionId::VideoCall,
    ActionId::ViewProfile, ActionId::EditProfile};

// A proxy of the model's rows in their configured order.
QSortFilterProxyModel* sortedByOrder(QAbstractItemModel* model, QObject* parent)
{
    auto* sorted = new QSortFilterProxyModel(parent);
    sorted->setSourceModel(model);
    sorted->setSortRole(Models::OrderedEntriesModel::OrderRole);
    sorted->sort(0, Qt::AscendingOrder);
    return sorted;
}

} // namespace

void MainWindow::createCallSettingsToolbar()
{
    m_CallSettingsToolbarHelper = new Utils::CallSettingsToolbarHelper(
        m_Session, this, m_MenuActions ? m_MenuActions->action(MenuActionId::CallSettings) : nullptr);
    ZU_CONNECT(m_CallSettingsToolbarHelper,
        QOverload<Utils::CallSettingsPage>::of(&Utils::CallSettingsToolbarHelper::openCallSettings), this,
        QOverload<Utils::CallSettingsPage>::of(&MainWindow::openCallSettings));
}

QObject* MainWindow::callSettingsToolbarHelper() const
{
    return m_CallSettingsToolbarHelper;
}

void MainWindow::createWebButton()
{
    if (!configFlag(ConfigId::WebButton))
        return;
    m_WebButtonHandler
        = new Vorn::Services::WebButtonHandler(m_Session, configuration(), contacts(), QStringLiteral("en"), this);
    m_WebButtonHandler->setActiveLanguage(Vorn::readSetting(SettingsCatalogue::ActiveLanguage, QStringLiteral("en")));
    m_WebButtonUiHelper = new Utils::WebButtonUiHelper(m_WebButtonHandler, this);
    ZU_CONNECT(m_WebButtonUiHelper, &Utils::WebButtonUiHelper::zarnLinkClicked, this, &MainWindow::zarnLinkClicked);
}

QObject* MainWindow::webButtonHandler() const
{
    return m_WebButtonHandler;
}

QObject* MainWindow::webButtonUiHelper() const
{
    return m_WebButtonUiHelper;
}

void MainWindow::createActiveComms()
{
    m_ActiveComms = new Panes::ActiveCommsPane(this);
    ZU_CONNECT(m_ActiveComms->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &MainWindow::activeSelectionChanged);
    ZU_CONNECT(this, &MainWindow::selectActiveSession, m_ActiveComms, &Panes::ActiveCommsPane::selectActiveSession);

    Vorn::Controllers::CommsSessionController* controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    if (!controller)
        return;
    m_ActiveCommsDragDrop
        = new Utils::ActiveCommsDragDropHandler(controller, contacts(), configFlag(ConfigId::CallTransfer), this);
    // The communications under way are the active list's rows.
    Vorn::Models::ActiveCommsModel* model = m_ActiveComms->activeCommsModel();
    for (Vorn::Controllers::CommunicationSession* session : controller->commsList())
        model->addSession(session);
    ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::sessionCreated, model,
        [model](Vorn::Controllers::CommunicationSession* session) { model->addSession(session); });
}

void MainWindow::createContacts()
{
    m_Contacts = new Panes::ContactsPane(contacts(), configuration(), this);
    ZU_CONNECT(
        m_Contacts, &Panes::ContactsPane::onlineContactsCountChanged, this, &MainWindow::onlineContactsCountChanged);
    ZU_CONNECT(m_Contacts->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &MainWindow::contactSelectionChanged);
    if (m_Factory)
        ZU_CONNECT(m_Contacts, &Panes::ContactsPane::contactCardRequested, m_Factory,
            [this](Vorn::Contacts::IContact* contact) { m_Factory->showContactCard(false, contact, false); });
}

void MainWindow::createActionSources()
{
    Vorn::Contacts::Contacts* manager = contacts();
    const Vorn::Contacts::IContact* own = manager ? manager->getOwnContact() : nullptr;
    m_Sources = new Panes::SelectionSources(configuration(), own ? own->getUiName() : QString(), this);
    createActionsProvider();
}

void MainWindow::createActionsProvider()
{
    if (m_Factory) {
        m_ActionsProvider = m_Factory->createActionsProvider(this, true);
        m_ActionsProvider->setAcceptedActions(MainActionIds, true);
        m_ActionsProvider->setActionSource(m_Sources->contactSources());
        // What a triggered action starts belongs to the communications-session controller, which
        // receives the factory's own connection to the provider; connected after it, the search
        // text is cleared once the request has taken the typed address.
        ZU_CONNECT(m_ActionsProvider, &Vorn::Actions::Provider::actionTriggered, this,
            [this](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { commActionTriggered(data); });
    }
    m_Dialpad = new Panes::DialpadPane(contacts(), this);
}

void MainWindow::createDirectory()
{
    // The directory searches show their groups among the user's contacts found by the search text.
    m_SearchManager = new Utils::Search::SearchManager(m_Contacts->ownSearchGroups(), m_Session, nullptr, this);
    m_Directory = new Panes::DirectoryPane(m_SearchManager->createEnterpriseSource(), configuration(), this);
    ZU_CONNECT(m_SearchManager, &Utils::Search::SearchManager::enterpriseSearching, m_Directory,
        &Panes::DirectoryPane::setSearching);
}

void MainWindow::createHistory(Vorn::Databases::Comms* commsDatabase)
{
    m_History = new Panes::HistoryPane(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(contacts()), commsDatabase,
        m_Session ? m_Session->historyRecords() : QList<Vorn::History::Record>(),
        m_Session ? m_Session->getRequestChannel() : nullptr, this);
    ZU_CONNECT(this, &MainWindow::fetchCallLogs, m_History->timeline(), &Vorn::Models::Timeline::fetchCallLogs);
    ZU_CONNECT(m_History, &Panes::HistoryPane::fetchCallLogs, this, &MainWindow::fetchCallLogs);
    ZU_CONNECT(m_History, &Panes::HistoryPane::filterTypeChanged, this, &MainWindow::timelineFilterFlagChanged);
    ZU_CONNECT(m_History->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &MainWindow::timelineSelectionChanged);
    m_History->followSession(m_Session);
    m_TimelineTabs = new Models::TimeLineTabsModel(configuration(), this);
    m_TimelineTabsSorted = sortedByOrder(m_TimelineTabs, this);
    restoreTimelineFilter();
    if (configFlag(ConfigId::VisualVoiceMail)) {
        ZU_CONNECT(m_History->timeline(), &Vorn::Models::Timeline::voicemailDeleteFailed, this,
            &MainWindow::deleteVoicemailsFailed);
        ZU_CONNECT(m_History->timeline(), &Vorn::Models::Timeline::voicemailSetReadStatusFailed, this,
            &MainWindow::settingVoicemailsReadStatusFailed);
        m_History->enableVoiceMailNotices();
    }
}

void MainWindow::restoreTimelineFilter()
{
    const int type = m_TimelineTabs->lastTabType();
    if (type >= Vorn::Models::TimelineFilter::Chat && type <= Vorn::Models::TimelineFilter::VoiceMail)
        setTimelineFilter(type);
}

void MainWindow::createBadgeHandler()
{
    // The session is the message-waiting source; what it counted before this window is taken over.
    m_BadgeHandler = new Utils::BadgeHandler(m_History->timeline(), m_Session.data(), this);
    if (m_Session)
        m_BadgeHandler->onMessages(m_Session->messageWaitingCount(), 0);
}

void MainWindow::createLeftPane()
{
    m_LeftPaneButtons = new Models::LeftPaneButtonsModel(configuration(), this);
    m_LeftPaneButtonsSorted = sortedByOrder(m_LeftPaneButtons, this);
    // The window opens on the directory when the user left it there.
    if (m_LeftPaneButtons->lastActiveView() == Models::LeftPaneButtonsModel::DirectoryButton
        && m_Directory->directoryGroups())
        m_Contacts->showList(m_Directory->directoryGroups());
}

QAbstractItemModel* MainWindow::leftpaneButtonsSorted() const
{
    return m_LeftPaneButtonsSorted;
}

QAbstractItemModel* MainWindow::leftpaneButtonsModel() const
{
    return m_LeftPaneButtons;
}

QAbstractItemModel* MainWindow::timelinetabsSorted() const
{
    return m_TimelineTabsSorted;
}

QAbstractItemModel* MainWindow::timelinetabsModel() const
{
    return m_TimelineTabs;
}

void MainWindow::createErrorInfo()
{
    m_ErrorInfo = new Models::ErrorInfoModel(m_Session, m_Factory ? m_Factory->getWebcollabEnabler() : nullptr, this);
    if (auto* watcher = m_Factory ? m_Factory->getCommsSessionWatcherEnabler() : nullptr)
        ZU_CONNECT(watcher, &Vorn::Actions::Enabler::enable, m_ErrorInfo,
            &Models::ErrorInfoModel::allowedToStartNewCommsSessionChanged);
}

void MainWindow::createRoomsAndRouter()
{
    Vorn::Controllers::XmppChatController* chat = m_Session ? m_Session->getXmppChatController() : nullptr;
    m_Rooms = new Panes::RoomsPane(chat ? chat->chatRoomsFilter() : nullptr, this);
    m_Rooms->setSession(m_Session);
    ZU_CONNECT(m_Rooms, &Panes::RoomsPane::myRoomReadyChanged, this, &MainWindow::myRoomReadyChanged);
    m_Sources->setLists({m_Contacts->selectionHandler(), m_ActiveComms->activeSelectionHandler(),
        m_History->timelineSelectionHandler(), m_Dialpad->dialledNumberContact()});
    m_Router = new Panes::PaneRouter(
        {m_Contacts, m_Directory, m_Rooms, m_Dialpad, m_ActiveComms, m_History, m_Sources}, this);
    m_Router->setSearchManager(m_SearchManager);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::searchingChanged, this, &MainWindow::searchingChanged);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::searchTextUpdated, this, &MainWindow::searchTextUpdated);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::hideContactMouseOver, this, &MainWindow::hideContactMouseOver);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::dialpadTextRestored, this, &MainWindow::dialpadText);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::selectActiveSession, this, &MainWindow::selectActiveSession);
}

void MainWindow::connectMenuActions()
{
    if (!m_MenuActions)
        return;
    if (QAction* action = m_MenuActions->action(MenuActionId::AlwaysOnTop))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::alwaysOnTopTriggered);
    if (QAction* action = m_MenuActions->action(MenuActionId::SortByFirstName))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::contactSortByFirstNameTriggered);
    if (QAction* action = m_MenuActions->action(MenuActionId::SortByLastName))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::contactSortByLastNameTriggered);
    if (QAction* action = m_MenuActions->action(MenuActionId::TestCall))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::testCallTriggered);
    if (QAction* action = m_MenuActions->action(MenuActionId::CallSettings))
        ZU_CONNECT(action, &QAction::triggered, this, QOverload<>::of(&MainWindow::openCallSettings));
    if (QAction* action = m_MenuActions->action(MenuActionId::Queues))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::showCallCenterAgentDialog);
    connectGuestLinkActions();
    if (configFlag(ConfigId::XmppChatAndPresence)) {
        if (QAction* action = m_MenuActions->action(MenuActionId::ShowOfflineContacts))
            ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::showOfflineContactsTriggered);
        QAction* photos = m_MenuActions->action(MenuActionId::ShowProfilePhotos);
        if (photos && m_Factory)
            ZU_CONNECT(photos, &QAction::triggered, m_Factory, &Providers::Factory::showProfilePhotosTriggered);
        if (QAction* action = m_MenuActions->action(MenuActionId::ShowStatus))
            ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::showStatusTriggered);
    }
}

void MainWindow::connectGuestLinkActions()
{
    Vorn::MyRoom::Controller* controller = m_Session ? m_Session->myroomController() : nullptr;
    if (!controller || !m_Session->guestHandler())
        return;
    if (QAction* action = m_MenuActions->action(MenuActionId::CopyGuestJoinLink))
        ZU_CONNECT(action, &QAction::triggered, controller, &Vorn::MyRoom::Controller::copyInvitation);
    if (QAction* action = m_MenuActions->action(MenuActionId::ResetGuestJoinLink))
        ZU_CONNECT(action, &QAction::triggered, controller, &Vorn::MyRoom::Controller::resetInvitation);
}

void MainWindow::createMenus()
{
    // The rooms list, and so its menu, exists only with the session's XMPP chat controller.
    Vorn::Controllers::XmppChatController* chat = m_Session ? m_Session->getXmppChatController() : nullptr;
    if (chat) {
        // Asks before a room of the rooms list is deleted: the communications windows' chat helper,
        // or one of our own without them.
        m_ChatHelper = m_WindowManager ? m_WindowManager->getChatHelper() : nullptr;
        if (!m_ChatHelper) {
            m_ChatHelper = new Utils::WindowManagerChatHelper(nullptr, this);
            m_ChatHelper->Initialize(m_Session->contactsManager(), m_Session, m_Factory, Vorn::Models::SmileysPtr());
        }
        m_ChatRoomActions
            = new Utils::ChatRoomActions(m_Session->getCommsSessionController(), chat, m_ChatHelper, this);
    }
    m_MenuHandler = new Utils::MenuHandler(m_Session, m_Factory, m_MenuActions, configuration(),
        m_Sources->activeSources(), m_Sources->contactSources(), m_ChatRoomActions, m_WindowManager, this);
    ZU_CONNECT(this, &Window::windowFrameIconClicked, m_MenuHandler, &Utils::MenuHandler::openApplicationMenu);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::openMenu, this, &Window::openMenu);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::commActionTriggered, this, &MainWindow::commActionTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::startMyRoom, this, [this] { emit startMyRoom(); });
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::copyMyRoomInvitation, this, &MainWindow::copyInvitation);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::emailMyRoomInvitation, this, &MainWindow::sendInvitation);
    using Vorn::Models::Timeline;
    Timeline* history = m_History->timeline();
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearMissedHistory, history, &Timeline::clearMissedHistory);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearMissedChats, history, &Timeline::clearMissedChatItems);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearMissedCalls, history, &Timeline::clearMissedCalls);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearUnreadVoiceMails, history, &Timeline::clearUnreadVoiceMails);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::addContactTriggered, this, &MainWindow::addContactTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::removeContactsTriggered, this, &MainWindow::removeContactsTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::addGroupTriggered, this, &MainWindow::displayAddGroup);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::changeAvatarTriggered, this, &MainWindow::changeAvatar);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearAvatarTriggered, this, &MainWindow::clearAvatar);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::addContactsToGroup, this, &MainWindow::addContactsToGroupTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::removeContactsFromGroup, this,
        &MainWindow::removeContactsFromGroupTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::deleteVoiceMails, this, &MainWindow::deleteVoiceMails);
}

void MainWindow::createDialpadButtons()
{
    m_CommsSessionUiHelper = new Utils::CommunicationSessionUiHelper(contacts(), this);
    // Calls to the parked-call retrieval and call pull codes are named as such in the lists.
    if (m_Session)
        m_CommsSessionUiHelper->setCallServicesEnabler(m_Session->getCallServicesEnabler());
    m_DialpadButtons = new Models::DialpadButtonsModel(this);
    m_DialpadButtons->setSourceModel(m_ActionsProvider);
    m_DialpadButtons->sort(0, Qt::AscendingOrder);
}

QAbstractItemModel* MainWindow::dialpadButtonsModel() const
{
    return m_DialpadButtons;
}

QObject* MainWindow::commsSessionUiHelper() const
{
    return m_CommsSessionUiHelper;
}

} // namespace QML
