#include "libqml/components/main_window.h"

#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Models/dialpad_buttons_model.h"
#include "Models/error_info_model.h"
#include "Models/left_pane_buttons_model.h"
#include "Models/time_line_tabs_model.h"
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Providers/media_volume_helper.h"
#include "Providers/menu_action_provider.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/active_comms_drag_drop_handler.h"
#include "Utils/badge_handler.h"
#include "Utils/badge_image_provider.h"
#include "Utils/call_settings_toolbar_helper.h"
#include "Utils/chat_room_actions.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/communications_window_manager.h"
#include "Utils/menu_handler.h"
#include "Utils/my_room_helper.h"
#include "Utils/presence_helper.h"
#include "Utils/timeline_ui_helper.h"
#include "Utils/web_button_ui_helper.h"
#include "Utils/window_manager.h"
#include "Utils/window_manager_chat_helper.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/components/panes/temporary_contact.h"
#include "libqml/items/focus_helper.h"
#include "vorn/actions/comms_session_watcher_enabler.h"
#include "vorn/actions/provider.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/my_room/controller.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardPaths>

namespace QML {

namespace {

const QString SceneUrl = QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml");
const QString BadgeProviderId = QStringLiteral("badge");

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;
using ConfigId = Vorn::Configuration::Id;
using ActionId = Vorn::Actions::Action;

// Accepted by the main actions provider.
const QList<int> MainActionIds = {ActionId::Chat, ActionId::Call, ActionId::CallFromPhone, ActionId::VideoCall,
    ActionId::ViewProfile, ActionId::EditProfile};

// Contacts manager model of the executives.
constexpr int ExecutivesModel = 0x8000;

constexpr int MinimumWidth = 245;
constexpr int MinimumHeight = 425;
constexpr int MaximumWidth = 400;

int imageWidth(const char* path)
{
    const QImage image(QString::fromLatin1(path));
    return image.isNull() ? 0 : image.width();
}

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

MainWindow::MainWindow(Vorn::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
    Vorn::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* windowManager, bool alwaysOnTop,
    QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_Factory(factory)
    , m_MenuActions(menuActions)
    , m_WindowManager(windowManager)
    , m_Client(client)
{
    // The factory is the session's; the client's current session is the same object.
    m_Session = factory ? factory->getSession() : nullptr;

    createShortcuts();
    setFrameIconMenuEnabled(true);
    restoreSettings();
    setTitle(QCoreApplication::applicationName());
    createCallSettingsToolbar();
    createWebButton();

    createActiveComms();
    connectRelays();
    createContacts();
    createTestCallSource();
    createActionSources();
    createDirectory();
    createHoverCard();
    createHistory(commsDatabase);
    showOfflineContactsTriggered(Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts));

    createBadgeHandler();
    createLeftPane();
    createErrorInfo();
    createRoomsAndRouter();

    connectMenuActions();
    createMenus();
    if (m_MenuActions && m_MenuActions->action(MenuActionId::AlwaysOnTop))
        m_MenuActions->action(MenuActionId::AlwaysOnTop)->setChecked(alwaysOnTop);
    if (configFlag(ConfigId::Executives)) {
        ZU_LOG_INFO << "Creating executives model";
        m_ExecutivesModel = contactsModel(ExecutivesModel);
    }
    createDialpadButtons();
}

void MainWindow::createDialpadButtons()
{
    m_CommsSessionUiHelper = new Utils::CommunicationSessionUiHelper(contacts(), this);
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

QMenu* MainWindow::callAsExecutiveMenu()
{
    auto* menu = new QMenu();
    ZU_CONNECT(menu, &QMenu::triggered, this, &MainWindow::callAsExecutiveMenuTriggered);
    return menu;
}

void MainWindow::callAsExecutiveMenuTriggered(QAction* action)
{
    if (!m_Session) {
        ZU_LOG_ERROR << "m_Session failed. Returning from failed assertion";
        return;
    }
    Vorn::Controllers::ExecutiveHandler* handler = m_Session->getExecutiveHandler();
    if (!handler) {
        ZU_LOG_ERROR << "m_Session->getExecutiveHandler() failed. Returning from failed assertion";
        return;
    }
    Vorn::Contacts::Contacts* manager = contacts();
    Vorn::Contacts::IContact* contact = action && manager ? manager->getContact(action->data().toInt()) : nullptr;
    if (!contact)
        return;
    handler->setExecutiveCallContact(contact);
    emit executiveCallContactChanged();
}

QObject* MainWindow::executiveCallContact() const
{
    Vorn::Controllers::ExecutiveHandler* handler = m_Session ? m_Session->getExecutiveHandler() : nullptr;
    return handler ? handler->getExecutiveCallContact() : nullptr;
}

QString MainWindow::lastDialedNumber() const
{
    Vorn::Controllers::CommsSessionController* controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    return controller ? controller->lastDialedNumber() : QString();
}

MainWindow::~MainWindow()
{
    storeSettings();
    delete m_TestCallContact;
    delete m_HoverCard;
    // The shared engine outlives this window: take the forwarder out of it (it deletes it).
    QQmlEngine* engine = view() ? view()->engine() : nullptr;
    if (engine && m_BadgeImages && engine->imageProvider(BadgeProviderId) == m_BadgeImages)
        engine->removeImageProvider(BadgeProviderId);
}

const Vorn::Configuration::Config* MainWindow::configuration() const
{
    return m_Session ? m_Session->getConfig() : nullptr;
}

Vorn::Contacts::Contacts* MainWindow::contacts() const
{
    return m_Session ? m_Session->contactsManager().data() : nullptr;
}

QAbstractItemModel* MainWindow::contactsModel(int flags) const
{
    Vorn::Contacts::Contacts* manager = contacts();
    return manager ? manager->getModel(flags) : nullptr;
}

bool MainWindow::configFlag(Vorn::Configuration::Id id) const
{
    return Vorn::Configuration::flag(configuration(), id);
}

void MainWindow::createShortcuts()
{
    if (configFlag(ConfigId::XmppChatAndPresence)) {
        m_XmppConsoleShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), this);
        m_XmppConsoleShortcut->setContext(Qt::ApplicationShortcut);
    }
    m_SessionDebugShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this);
    m_SessionDebugShortcut->setContext(Qt::ApplicationShortcut);
    ZU_CONNECT(m_SessionDebugShortcut, &QShortcut::activated, this, &MainWindow::showSessionDebugWindow);
}

void MainWindow::createCallSettingsToolbar()
{
    m_CallSettingsToolbarHelper = new Utils::CallSettingsToolbarHelper(m_Session, this);
    ZU_CONNECT(m_CallSettingsToolbarHelper,
        QOverload<Utils::CallSettingsPage>::of(&Utils::CallSettingsToolbarHelper::openCallSettings), this,
        QOverload<Utils::CallSettingsPage>::of(&MainWindow::openCallSettings));
}

QObject* MainWindow::callSettingsToolbarHelper() const
{
    return m_CallSettingsToolbarHelper;
}

void MainWindow::openCallSettings(Utils::CallSettingsPage page)
{
    // There is no call-settings window to open: the request is logged.
    ZU_LOG_INFO << "Call settings asked for at page " << int(page) << "; no call-settings window";
}

void MainWindow::openCallSettings()
{
    openCallSettings(Utils::NoCallSettingsPage);
}

void MainWindow::restoreSettings()
{
    m_ShowStatus = Vorn::readSetting(SettingsCatalogue::ShowPresenceStatus);
    m_OwnPresenceExpanded
        = configFlag(ConfigId::XmppChatAndPresence) && Vorn::readSetting(SettingsCatalogue::OwnPresenceExpanded);
}

void MainWindow::connectRelays()
{
    if (m_WindowManager)
        ZU_CONNECT(this, &MainWindow::primarySortFieldChanged, m_WindowManager,
            &Utils::CommunicationsWindowManager::primarySortFieldChanged);
    if (m_Client)
        ZU_CONNECT(m_Client, &Vorn::Client::xmppConnectStateChanged, this, &MainWindow::onXmppConnectStateChanged);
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
}

void MainWindow::createDirectory()
{
    m_Directory = new Panes::DirectoryPane(nullptr, configuration(), this);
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
    if (m_Session) {
        ZU_CONNECT(m_Session.data(), &Vorn::Sessions::SessionManagerBase::historyRecordAdded, m_History->timeline(),
            &Vorn::Models::Timeline::addRecord);
        ZU_CONNECT(m_Session.data(), &Vorn::Sessions::SessionManagerBase::historyRecordChanged, m_History->timeline(),
            &Vorn::Models::Timeline::changeRecord);
        ZU_CONNECT(m_Session.data(), &Vorn::Sessions::SessionManagerBase::historyRecordRemoved, m_History->timeline(),
            &Vorn::Models::Timeline::removeRecord);
        ZU_CONNECT(m_Session.data(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished, m_History->timeline(),
            &Vorn::Models::Timeline::reloadFailed);
    }
    m_TimelineTabs = new Models::TimeLineTabsModel(configuration(), this);
    m_TimelineTabsSorted = sortedByOrder(m_TimelineTabs, this);
    restoreTimelineFilter();
    if (configFlag(ConfigId::VisualVoiceMail)) {
        ZU_CONNECT(m_History->timeline(), &Vorn::Models::Timeline::voicemailDeleteFailed, this,
            &MainWindow::deleteVoicemailsFailed);
        ZU_CONNECT(m_History->timeline(), &Vorn::Models::Timeline::voicemailSetReadStatusFailed, this,
            &MainWindow::settingVoicemailsReadStatusFailed);
        m_TimelineUiHelper = new Utils::TimelineUiHelper(this);
    }
}

void MainWindow::deleteVoiceMails()
{
    Dialogs::MessageWindow* box = m_History->askToDeleteSelection(m_Factory && m_Factory->isAlwaysOnTop());
    if (box)
        ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &MainWindow::deleteVoicemailsConfirmed);
}

void MainWindow::deleteVoicemailsConfirmed()
{
    auto* box = qobject_cast<Dialogs::MessageWindow*>(sender());
    if (box)
        m_History->deleteVoiceMails(box->property("entryIds").toStringList());
}

void MainWindow::handleVoicemailDeleteKeyAction(int key)
{
    if (key == Qt::Key_Delete)
        deleteVoiceMails();
}

void MainWindow::deleteVoicemailsFailed()
{
    if (m_TimelineUiHelper)
        m_TimelineUiHelper->showDeleteFailed(m_Factory && m_Factory->isAlwaysOnTop());
}

void MainWindow::settingVoicemailsReadStatusFailed()
{
    if (m_TimelineUiHelper)
        m_TimelineUiHelper->showReadStateFailed(m_Factory && m_Factory->isAlwaysOnTop());
}

void MainWindow::setTimelineFilter(int type)
{
    m_History->setTimelineFilter(type);
    Vorn::writeSetting(SettingsCatalogue::TimelineFilterFlag, m_TimelineTabs->tabName(type));
}

void MainWindow::setFilterForTimelineTab(int index)
{
    setTimelineFilter(m_TimelineTabs->tabTypeAt(index));
}

void MainWindow::restoreTimelineFilter()
{
    const int type = m_TimelineTabs->lastTabType();
    if (type >= Vorn::Models::TimelineFilter::Chat && type <= Vorn::Models::TimelineFilter::VoiceMail)
        setTimelineFilter(type);
}

void MainWindow::createLeftPane()
{
    m_LeftPaneButtons = new Models::LeftPaneButtonsModel(configuration(), this);
    m_LeftPaneButtonsSorted = sortedByOrder(m_LeftPaneButtons, this);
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

void MainWindow::onMessages(const QVariant& voice, const QVariant& /*video*/)
{
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr)
        root->setProperty("voiceMailMessagesCount", voice);
}

void MainWindow::createRoomsAndRouter()
{
    Vorn::Controllers::XmppChatController* chat = m_Session ? m_Session->getXmppChatController() : nullptr;
    m_Rooms = new Panes::RoomsPane(chat ? chat->chatRoomsFilter() : nullptr, this);
    m_Sources->setLists({m_Contacts->selectionHandler(), m_ActiveComms->activeSelectionHandler(),
        m_History->timelineSelectionHandler(), m_Dialpad->dialledNumberContact()});
    m_Router = new Panes::PaneRouter(
        {m_Contacts, m_Directory, m_Rooms, m_Dialpad, m_ActiveComms, m_History, m_Sources}, this);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::searchingChanged, this, &MainWindow::searchingChanged);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::searchTextUpdated, this, &MainWindow::searchTextUpdated);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::hideContactMouseOver, this, &MainWindow::hideContactMouseOver);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::dialpadTextRestored, this, &MainWindow::dialpadText);
    ZU_CONNECT(m_Router, &Panes::PaneRouter::selectActiveSession, this, &MainWindow::selectActiveSession);
}

QString MainWindow::testCallNumber(const QVariant& pairs, const QString& activeLanguage)
{
    // "language=number" pairs joined by ";".
    const QStringList entries = pairs.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString first;
    for (const QString& entry : entries) {
        const int split = entry.indexOf(QLatin1Char('='));
        const QString language = split < 0 ? QString() : entry.left(split).trimmed();
        const QString number = split < 0 ? entry.trimmed() : entry.mid(split + 1).trimmed();
        if (number.isEmpty())
            continue;
        if (language == activeLanguage)
            return number;
        if (first.isEmpty())
            first = number;
    }
    return first;
}

QString MainWindow::configuredTestCallNumber() const
{
    const Vorn::Configuration::Config* config = configuration();
    if (!config)
        return QString();
    return testCallNumber(config->value(ConfigId::TestCallNumbers),
        Vorn::readSetting(SettingsCatalogue::ActiveLanguage, QStringLiteral("en")));
}

void MainWindow::createTestCallSource()
{
    const QString number = configuredTestCallNumber();
    if (number.isEmpty() || !m_Factory)
        return;
    m_TestCallContact = Panes::createTemporaryContact(contacts(), number);
    m_TestCallProvider = m_Factory->createActionsProvider(this, true);
    // Our providers hold only the ids they accept: the two kinds a test call can be.
    m_TestCallProvider->setAcceptedActions({Vorn::Actions::Action::Call, Vorn::Actions::Action::VideoCall}, true);
    m_TestCallProvider->setActionSource(m_TestCallContact);
}

void MainWindow::testCallTriggered()
{
    if (!m_TestCallProvider)
        return;
    const Vorn::Actions::Action* video = m_TestCallProvider->getActionById(Vorn::Actions::Action::VideoCall);
    m_TestCallProvider->trigger(
        video && video->isEnabled() ? Vorn::Actions::Action::VideoCall : Vorn::Actions::Action::Call);
}

void MainWindow::preferencesChanged()
{
    // The number is per language; the language may be the change.
    if (m_TestCallContact)
        m_TestCallContact->setPropertyValue(Panes::kDialledAddressProperty, configuredTestCallNumber());
}

QObject* MainWindow::configXml() const
{
    return m_Factory ? m_Factory->configXml() : nullptr;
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
        // receives the factory's own connection to the provider.
    }
    m_Dialpad = new Panes::DialpadPane(contacts(), this);
}

void MainWindow::createBadgeHandler()
{
    // The session is the message-waiting source; what it counted before this window is taken over.
    m_BadgeHandler = new Utils::BadgeHandler(m_History->timeline(), m_Session.data(), this);
    if (m_Session)
        m_BadgeHandler->onMessages(m_Session->messageWaitingCount(), 0);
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

bool MainWindow::hasMyRoom() const
{
    return m_Session && m_Session->myroomController();
}

void MainWindow::myRoomReady()
{
    m_MyRoomReady = true;
    emit myRoomReadyChanged();
}

Utils::MyRoomHelper* MainWindow::myRoomHelper()
{
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(m_Session, this);
    return m_MyRoomHelper;
}

void MainWindow::copyInvitation()
{
    myRoomHelper()->copyInvitation();
}

void MainWindow::sendInvitation()
{
    myRoomHelper()->sendInvitation();
}

QString MainWindow::getMyRoomToolTip() const
{
    const Vorn::Contacts::Contacts* manager = contacts();
    return Utils::MyRoomHelper::myRoomInfoText(manager ? manager->getContact(0) : nullptr,
        configFlag(ConfigId::ProjectRooms), configFlag(ConfigId::RoomsUseConferenceBridge), false);
}

void MainWindow::clearAndFetchRooms()
{
    auto* filter = qobject_cast<Vorn::Models::ChatRoomsFilter*>(m_Rooms->chatRoomsFilter());
    if (m_CurrentView == Panes::Pane::RoomsView && filter)
        filter->clearAndFetchRooms();
}

void MainWindow::createMenus()
{
    // The rooms list, and so its menu, exists only with the session's XMPP chat controller.
    Vorn::Controllers::XmppChatController* chat = m_Session ? m_Session->getXmppChatController() : nullptr;
    if (chat) {
        // Asks before a room of the rooms list is deleted.
        m_ChatHelper = new Utils::WindowManagerChatHelper(chat, m_Factory && m_Factory->isAlwaysOnTop(), this);
        m_ChatRoomActions
            = new Utils::ChatRoomActions(m_Session->getCommsSessionController(), chat, m_ChatHelper, this);
    }
    m_MenuHandler = new Utils::MenuHandler(m_Session, m_Factory, m_MenuActions, configuration(),
        m_Sources->activeSources(), m_Sources->contactSources(), m_ChatRoomActions, m_WindowManager, this);
    ZU_CONNECT(this, &Window::windowFrameIconClicked, m_MenuHandler, &Utils::MenuHandler::openApplicationMenu);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::openMenu, this, &Window::openMenu);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::commActionTriggered, this, &MainWindow::clearSearchField);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::startMyRoom, this, [this] { emit startMyRoom(); });
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::copyMyRoomInvitation, this, &MainWindow::copyInvitation);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::emailMyRoomInvitation, this, &MainWindow::sendInvitation);
    using Vorn::Models::Timeline;
    Timeline* history = m_History->timeline();
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearMissedHistory, history, &Timeline::clearMissedHistory);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearMissedChats, history, &Timeline::clearMissedChatItems);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearMissedCalls, history, &Timeline::clearMissedCalls);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearUnreadVoiceMails, history, &Timeline::clearUnreadVoiceMails);
    if (Providers::Factory* factory = m_Factory) {
        // The Add menu's "Add Contact": the card of a new contact.
        ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::addContactTriggered, factory,
            [factory] { factory->showContactCard(false, nullptr, false); });
    }
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::removeContactsTriggered, this, &MainWindow::removeContactsTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::addGroupTriggered, this, &MainWindow::displayAddGroup);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::changeAvatarTriggered, this, &MainWindow::changeAvatar);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::clearAvatarTriggered, this, &MainWindow::clearAvatar);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::addContactsToGroup, this, &MainWindow::addContactsToGroupTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::removeContactsFromGroup, this,
        &MainWindow::removeContactsFromGroupTriggered);
    ZU_CONNECT(m_MenuHandler, &Utils::MenuHandler::deleteVoiceMails, this, &MainWindow::deleteVoiceMails);
}

bool MainWindow::activate()
{
    setContextProperties();
    const bool loaded = loadQML(SceneUrl);
    showFirstPane();
    if (m_Session)
        onMessages(m_Session->messageWaitingCount(), 0);
    restoreGeometry();
    return loaded;
}

void MainWindow::setContextProperties()
{
    QQmlContext* context = view() ? view()->viewContext() : nullptr;
    if (!context)
        return;
    // What nothing provides reads as null, so that the scene's bindings to it stay quiet.
    context->setContextProperty(QStringLiteral("guestHelper"), static_cast<QObject*>(nullptr));
    context->setContextProperty(QStringLiteral("mediaVolumeHelper"),
        m_Factory ? static_cast<QObject*>(m_Factory->mediaVolumeHelper()) : nullptr);
    context->setContextProperty(
        QStringLiteral("presenceHelper"), m_Factory ? static_cast<QObject*>(m_Factory->presenceHelper()) : nullptr);
    context->setContextProperty(QStringLiteral("activeCommsDragDropHandler"), m_ActiveCommsDragDrop);
    context->setContextProperty(QStringLiteral("profilePictureHelper"),
        m_Factory ? static_cast<QObject*>(m_Factory->profilePictureHelper()) : nullptr);
    context->setContextProperty(QStringLiteral("chatRoomsFilter"), m_Rooms->chatRoomsFilter());
    context->setContextProperty(QStringLiteral("activeModel"), m_ActiveComms->activeModel());
    context->setContextProperty(QStringLiteral("activeSelectionHandler"), m_ActiveComms->activeSelectionHandler());
    context->setContextProperty(QStringLiteral("contactModel"), m_Contacts->contactModel());
    context->setContextProperty(QStringLiteral("selectionHandler"), m_Contacts->selectionHandler());
    context->setContextProperty(QStringLiteral("timelineSelectionHandler"), m_History->timelineSelectionHandler());
    context->setContextProperty(QStringLiteral("timelineModel"), m_History->timeline());
    context->setContextProperty(QStringLiteral("proxyTimelineModel"), m_History->historyListModel());
    context->setContextProperty(QStringLiteral("favoriteModel"), m_Contacts->favouritesModel());
    context->setContextProperty(QStringLiteral("actionsProvider"), m_ActionsProvider);
    context->setContextProperty(QStringLiteral("badgeHandler"), m_BadgeHandler);
    context->setContextProperty(QStringLiteral("errorInfoModel"), m_ErrorInfo);
    context->setContextProperty(QStringLiteral("menuHandler"), m_MenuHandler);
    if (!m_FocusHelper)
        m_FocusHelper = new FocusHelper(this);
    context->setContextProperty(QStringLiteral("focusHelper"), QVariant::fromValue<QObject*>(m_FocusHelper));

    QQmlEngine* engine = view()->engine();
    if (engine && m_BadgeHandler && !m_BadgeImages) {
        // One "badge" provider at a time on the shared engine; the engine owns it from here.
        engine->removeImageProvider(BadgeProviderId);
        m_BadgeImages = new Utils::BadgeImageProvider(m_BadgeHandler);
        engine->addImageProvider(BadgeProviderId, m_BadgeImages);
    }
}

void MainWindow::showFirstPane()
{
    // Without a scene no pane is shown, and none is reported.
    if (!view() || !view()->rootObject())
        return;
    // The left pane's start view: the one the user had last, where it still exists.
    const Panes::Pane pane
        = Panes::paneFromName(Models::LeftPaneButtonsModel::viewName(m_LeftPaneButtons->lastActiveView()));
    m_CurrentView = pane == Panes::Pane::NoView ? Panes::Pane::ContactsView : pane;
    m_Router->startOn(m_CurrentView);
    emit currentViewChanged();
}

void MainWindow::restoreGeometry()
{
    const int x = Vorn::readSetting(SettingsCatalogue::MainWindowX);
    const int y = Vorn::readSetting(SettingsCatalogue::MainWindowY);
    const int w = Vorn::readSetting(SettingsCatalogue::MainWindowWidth);
    const int h = Vorn::readSetting(SettingsCatalogue::MainWindowHeight);
    ZU_LOG_INFO << "x:" << x << ", y:" << y << ", w:" << w << ", h:" << h;
    Utils::WindowManager::restoreGeometry(this, QRect(x, y, w, h));
}

void MainWindow::storeSettings()
{
    const QPoint position = pos();
    Vorn::writeSetting(SettingsCatalogue::MainWindowX, position.x());
    Vorn::writeSetting(SettingsCatalogue::MainWindowY, position.y());
    Vorn::writeSetting(SettingsCatalogue::MainWindowWidth, width());
    Vorn::writeSetting(SettingsCatalogue::MainWindowHeight, height());
    Vorn::writeSetting(SettingsCatalogue::OwnPresenceExpanded, m_OwnPresenceExpanded);
    // The directory searches are cleared with the search manager.
}

void MainWindow::cbSessionClosed()
{
    ZU_LOG_INFO << "Session closed: deleting the main window";
    delete this;
}

void MainWindow::onXmppConnectStateChanged(bool /*connected*/)
{
    if (!m_Session)
        return;
    emit xmppConnectStateChanged();
    // The service sends the roster with the connection, so it comes and goes with it.
    emit xmppRosterReceivedChanged();
}

void MainWindow::activeViewChanged(const QString& view)
{
    const Panes::Pane pane = Panes::paneFromName(view);
    if (pane == m_CurrentView)
        return; // the scene following the window
    if (pane == Panes::Pane::NoView) {
        ZU_LOG_WARNING << "Unknown pane: " << view;
        return;
    }
    m_CurrentView = pane;
    m_Router->setCurrentPane(pane);
    emit currentViewChanged();
}

void MainWindow::setActiveView(const QString& view)
{
    if (this->view() && this->view()->rootObject())
        activeViewChanged(view);
}

void MainWindow::showContactList()
{
    setActiveView(Panes::paneName(Panes::Pane::ContactsView));
}

void MainWindow::showRoomsList()
{
    setActiveView(Panes::paneName(Panes::Pane::RoomsView));
}

void MainWindow::setDefaultAction(Vorn::Actions::Action::Id defaultAction)
{
    if (m_ActionsProvider)
        m_ActionsProvider->setDefaultAction(defaultAction);
}

void MainWindow::clearSearchField()
{
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    if (root)
        QMetaObject::invokeMethod(root, "clearSearchField");
}

void MainWindow::searchTextChanged(const QString& text, bool clearSelection)
{
    m_Router->searchTextChanged(text, clearSelection);
}

void MainWindow::dialpadTextChanged(const QString& text)
{
    m_Router->dialpadTextChanged(text);
}

void MainWindow::moveSelection(bool up, bool contact, bool timeline)
{
    m_Router->moveSelection(up, contact, timeline);
}

void MainWindow::triggerDefaultAction()
{
    if (m_ActionsProvider)
        m_ActionsProvider->triggerDefaultAction();
}

void MainWindow::triggerDeleteAction(int keyCode)
{
    // Backspace also reaches here from the list, and removes nothing.
    if (keyCode == Qt::Key_Delete)
        removeContactsTriggered();
}

void MainWindow::addContactsToGroupTriggered(int groupId)
{
    changeSelectedContactsGroup(groupId, true);
}

void MainWindow::removeContactsFromGroupTriggered(int groupId)
{
    changeSelectedContactsGroup(groupId, false);
}

void MainWindow::changeSelectedContactsGroup(int groupId, bool member)
{
    Vorn::Contacts::Contacts* manager = contacts();
    if (!manager)
        return;
    for (QObject* object : m_Contacts->selectionHandler()->selection()) {
        if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object))
            manager->requestGroupMembership(contact->getId(), groupId, member);
    }
}

void MainWindow::displayAddGroup()
{
    if (!m_GroupNameDialog) {
        m_GroupNameDialog = new Widgets::GroupNameInput(QString(), m_Factory && m_Factory->isAlwaysOnTop(), nullptr);
        ZU_CONNECT(m_GroupNameDialog, QOverload<const QString&>::of(&Widgets::InputWidget::accepted), this,
            &MainWindow::groupDialogAccepted);
        ZU_CONNECT(this, &QObject::destroyed, m_GroupNameDialog, &QWidget::close);
    }
    m_GroupNameDialog->showAndActivate();
}

void MainWindow::groupDialogAccepted(const QString& text)
{
    addNewGroup(text);
}

void MainWindow::addNewGroup(const QString& text)
{
    if (Vorn::Contacts::Contacts* manager = contacts())
        manager->requestAddGroup(text);
}

void MainWindow::removeContactsTriggered()
{
    m_Contacts->askToRemoveSelection(m_Factory && m_Factory->isAlwaysOnTop());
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

Vorn::Presence::PresenceData* MainWindow::ownPresence() const
{
    Vorn::Contacts::Contacts* manager = contacts();
    Vorn::Contacts::IContact* own = manager ? manager->getContact(0) : nullptr;
    return own ? own->getPresence() : nullptr;
}

void MainWindow::changeAvatar()
{
    ZU_LOG_INFO << "Change profile photo";
    Vorn::Presence::PresenceData* presence = ownPresence();
    if (!presence)
        return;
    ZU_LOG_INFO << "Contact obj ok.";
    auto* dialog = new Dialogs::FileDialog(this, Dialogs::FileDialog::OpenImage, QString());
    // A guarded receiver: the presence may be gone when the choice arrives.
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, presence,
        [presence](const QString& path) { presence->setAvatarPath(path); });
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, dialog, &QObject::deleteLater);
    dialog->open();
}

void MainWindow::clearAvatar()
{
    ZU_LOG_INFO << "Clear profile photo";
    Vorn::Presence::PresenceData* presence = ownPresence();
    if (!presence)
        return;
    ZU_LOG_INFO << "Contact obj ok.";
    presence->setAvatarPath(QString());
}

void MainWindow::popupAvailabilityMenu(const QPointF& scenePos)
{
    Utils::PresenceHelper* helper = m_Factory ? m_Factory->presenceHelper() : nullptr;
    if (helper && helper->menu() && view())
        helper->menu()->popup(view()->mapToGlobal(scenePos.toPoint()));
}

QObject* MainWindow::webButtonHandler() const
{
    return m_WebButtonHandler;
}

QObject* MainWindow::webButtonUiHelper() const
{
    return m_WebButtonUiHelper;
}

ContactMouseOver* MainWindow::hoverCard() const
{
    return m_HoverCard;
}

void MainWindow::createHoverCard()
{
    m_HoverCard = new ContactMouseOver(m_Factory);
    m_HoverCard->activate();
}

void MainWindow::createErrorInfo()
{
    m_ErrorInfo = new Models::ErrorInfoModel(m_Session, m_Factory ? m_Factory->getWebcollabEnabler() : nullptr, this);
    if (auto* watcher = m_Factory ? m_Factory->getCommsSessionWatcherEnabler() : nullptr)
        ZU_CONNECT(watcher, &Vorn::Actions::Enabler::enable, m_ErrorInfo,
            &Models::ErrorInfoModel::allowedToStartNewCommsSessionChanged);
}

void MainWindow::showContactMouseOver(const QVariant& contact)
{
    if (!m_HoverCard || !isActiveWindow())
        return;
    QObject* object = contact.value<QObject*>();
    if (!object)
        return;
    auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(object);
    m_HoverCard->setTimelineEntry(entry);
    m_HoverCard->setContact(entry ? static_cast<QObject*>(entry->getContact()) : object);
    m_HoverCard->setExtended(QApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1920, 1080));
    m_HoverCard->resize(m_HoverCard->sizeHint());
    m_HoverCard->move(ContactMouseOver::placement(cursor, area, m_HoverCard->size()));
    m_HoverCard->show();
}

void MainWindow::hideContactMouseOver()
{
    if (m_HoverCard)
        m_HoverCard->hide();
}

void MainWindow::contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    m_Sources->contactSelectionChanged(selected, deselected);
}

void MainWindow::activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    m_Sources->activeSelectionChanged(selected, deselected);
}

void MainWindow::timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    m_Sources->timelineSelectionChanged(selected, deselected);
}

void MainWindow::roomsSelectionChanged(int selectedIndex)
{
    m_Sources->roomsSelectionChanged(selectedIndex);
}

void MainWindow::showOfflineContactsTriggered(bool checked)
{
    m_Contacts->setShowOfflineContacts(checked);
    Vorn::writeSetting(SettingsCatalogue::ShowOfflineContacts, checked);
    m_ShowOfflineContacts = checked;
    emit showOfflineContactsChanged();
}

void MainWindow::alwaysOnTopTriggered()
{
    const bool onTop = !Vorn::readSetting(SettingsCatalogue::AlwaysOnTop);
    setAlwaysOnTop(onTop);
    if (m_Factory)
        m_Factory->setAlwaysOnTop(onTop);
    Vorn::writeSetting(SettingsCatalogue::AlwaysOnTop, onTop);
    if (QAction* action = m_MenuActions ? m_MenuActions->action(MenuActionId::AlwaysOnTop) : nullptr)
        action->setChecked(onTop);
}

void MainWindow::contactSortByFirstNameTriggered()
{
    setPrimarySortField(true);
}

void MainWindow::contactSortByLastNameTriggered()
{
    setPrimarySortField(false);
}

void MainWindow::setPrimarySortField(bool byFirstName)
{
    Vorn::writeSetting(
        SettingsCatalogue::ContactListSort, byFirstName ? QStringLiteral("first name") : QStringLiteral("last name"));
    m_Router->sortListsOf(m_CurrentView);
    if (m_MenuActions) {
        if (QAction* action = m_MenuActions->action(MenuActionId::SortByFirstName))
            action->setChecked(byFirstName);
        if (QAction* action = m_MenuActions->action(MenuActionId::SortByLastName))
            action->setChecked(!byFirstName);
    }
    // The busy-lamp window and the executive selector follow with their own parts.
    emit primarySortFieldChanged();
}

void MainWindow::showStatusTriggered(bool checked)
{
    m_ShowStatus = checked;
    Vorn::writeSetting(SettingsCatalogue::ShowPresenceStatus, checked);
    emit showStatusChanged();
}

void MainWindow::setOwnPresenceExpanded(bool expanded)
{
    if (expanded == m_OwnPresenceExpanded)
        return;
    m_OwnPresenceExpanded = expanded;
    emit ownPresenceExpandedChanged();
}

QObject* MainWindow::ownContact() const
{
    Vorn::Contacts::Contacts* manager = contacts();
    return manager ? manager->getOwnContact() : nullptr;
}

bool MainWindow::xmppConnected() const
{
    return m_Client && m_Client->isXmppConnected();
}

bool MainWindow::xmppEnabled() const
{
    if (!m_Session || !configFlag(ConfigId::XmppChatAndPresence))
        return false;
    const Vorn::Sessions::SubSession* xmpp = m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP);
    return xmpp && xmpp->isEnabled();
}

bool MainWindow::xmppError() const
{
    // Without XMPP there is no XMPP connection to miss.
    if (!xmppEnabled())
        return false;
    return m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP)->getState()
        != Vorn::Sessions::SubSession::Connected;
}

bool MainWindow::rosterReceived() const
{
    if (!m_Session)
        return false;
    if (!xmppEnabled() || m_OfflineMode)
        return true;
    // The roster is the contact list, which the session has once the service accepted the user.
    return xmppConnected() && contacts();
}

bool MainWindow::hasGroups() const
{
    Vorn::Contacts::Contacts* manager = contacts();
    return manager && manager->getGroups().size() > 1;
}

bool MainWindow::isPinnedToTaskbar() const
{
    const QDir pinned(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
        + QStringLiteral("/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/User Pinned/TaskBar"));
    if (!pinned.exists())
        return false;
    const QStringList arguments = QCoreApplication::arguments();
    QByteArray pattern = arguments.isEmpty() ? QByteArray() : arguments.first().toLatin1();
    if (pattern.isEmpty())
        return false;
    pattern[0] = QChar::fromLatin1(pattern.at(0)).toUpper().toLatin1();
    QDirIterator files(pinned.path(), QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(pattern))
            return true;
    }
    return false;
}

bool MainWindow::canClose()
{
    if (isPinnedToTaskbar())
        showMinimized();
    else
        hide();
    return false;
}

QSize MainWindow::minimumWindowSize() const
{
    int width = MinimumWidth;
    if (configFlag(ConfigId::TransferCallButton))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_transfer_normal.png");
    if (configFlag(ConfigId::AddParticipantsButton))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_conference_normal.png");
    if (configFlag(ConfigId::CallParkButton))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_park_normal.png");
    int height = MinimumHeight;
    const Vorn::Configuration::Config* config = configuration();
    if (config && config->flag(ConfigId::Banner))
        height += config->number(ConfigId::BannerHeight);
    return QSize(width, height);
}

QSize MainWindow::maximumWindowSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return QSize(MaximumWidth, screen ? screen->geometry().height() : QWIDGETSIZE_MAX);
}

QString MainWindow::helpContext() const
{
    return currentView();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    if (root && root->metaObject()->indexOfMethod("windowResized()") != -1)
        QMetaObject::invokeMethod(root, "windowResized");
    Window::resizeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_Contacts->retranslate();
        m_Directory->retranslate();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        hideContactMouseOver();
    }
    Window::changeEvent(event);
}

} // namespace QML
