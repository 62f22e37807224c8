#include "libqml/components/main_window.h"

#include "Models/error_info_model.h"
#include "Models/left_pane_buttons_model.h"
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Providers/media_volume_helper.h"
#include "Providers/menu_action_provider.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/drag_drop/active_comms_drag_drop_handler.h"
#include "Utils/history/badge_handler.h"
#include "Utils/history/badge_image_provider.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/search/search_manager.h"
#include "Utils/windowing/system_tray.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/items/focus_helper.h"
#include "os/taskbar_pin.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QShortcut>

// The window's construction, its scene and context, the pane shown, its state properties, geometry
// and settings.

namespace QML {

namespace {

const QString SceneUrl = QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml");
const QString BadgeProviderId = QStringLiteral("badge");

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;
using ConfigId = Vorn::Configuration::Id;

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
    m_ToolWindows = new ToolWindows(m_Session, m_Client, m_Factory, m_WindowManager, this);

    createShortcuts();
    setFrameIconMenuEnabled(true);
    restoreSettings();
    setTitle(QCoreApplication::applicationName());
    createCallSettingsToolbar();
    createWebButton();

    createActiveComms();
    connectRelays();
    createContacts();
    m_TestCall = new TestCall(m_Factory, contacts(), configuration(), this);
    m_ExecutiveCalls = new ExecutiveCallMenu(m_Session, this);
    ZU_CONNECT(m_ExecutiveCalls, &ExecutiveCallMenu::executiveCallContactChanged, this,
        &MainWindow::executiveCallContactChanged);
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
    // A check mark shows the state in every menu that holds the command.
    m_MenuHandler->setMenuActionChecked(MenuActionId::AlwaysOnTop, alwaysOnTop);
    if (configFlag(ConfigId::Executives)) {
        ZU_LOG_INFO << "Creating executives model";
        m_ExecutivesModel = contactsModel(ExecutivesModel);
    }
    createDialpadButtons();
}

MainWindow::~MainWindow()
{
    storeSettings();
    m_SearchManager->clearSearches();
    // Before the menus the busy lamp uses.
    delete m_ToolWindows;
    delete m_TestCall;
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

bool MainWindow::alwaysOnTopWindows() const
{
    return m_Factory && m_Factory->isAlwaysOnTop();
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
        ZU_CONNECT(m_XmppConsoleShortcut, &QShortcut::activated, this, &MainWindow::showXmppDebugConsole);
    }
    Vorn::Sessions::SubSession* xmpp = m_Session ? m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    if (xmpp && configFlag(ConfigId::XmppChatAndPresence) && configFlag(ConfigId::PresenceRules)) {
        ZU_CONNECT(xmpp, &Vorn::Sessions::SubSession::presenceRulesEnabled, this, &MainWindow::presenceRulesEnabled);
        // The sub-session may have told it before this window existed.
        if (xmpp->hasPresenceRules())
            QMetaObject::invokeMethod(this, &MainWindow::presenceRulesEnabled, Qt::QueuedConnection);
    }
    // Exit's key (Ctrl+Q) is a window shortcut: it works in the windows that hold the action.
    if (QAction* exit = m_MenuActions ? m_MenuActions->action(MenuActionId::Exit) : nullptr)
        addAction(exit);
    m_SessionDebugShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this);
    m_SessionDebugShortcut->setContext(Qt::ApplicationShortcut);
    ZU_CONNECT(m_SessionDebugShortcut, &QShortcut::activated, this, &MainWindow::showSessionDebugWindow);
}

void MainWindow::restoreSettings()
{
    m_ShowStatus = Vorn::readSetting(SettingsCatalogue::ShowPresenceStatus);
    m_OwnPresenceExpanded
        = configFlag(ConfigId::XmppChatAndPresence) && Vorn::readSetting(SettingsCatalogue::OwnPresenceExpanded);
}

void MainWindow::connectRelays()
{
    if (m_WindowManager) {
        ZU_CONNECT(this, &MainWindow::primarySortFieldChanged, m_WindowManager,
            &Utils::CommunicationsWindowManager::primarySortFieldChanged);
        ZU_CONNECT(
            this, &MainWindow::checkVoiceMails, m_WindowManager, &Utils::CommunicationsWindowManager::checkVoiceMails);
    }
    if (m_Client)
        ZU_CONNECT(m_Client, &Vorn::Client::xmppConnectStateChanged, this, &MainWindow::onXmppConnectStateChanged);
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
    // Later: the signal that got here may still be running through this window's own objects.
    deleteLater();
}

void MainWindow::onXmppConnectStateChanged(bool connected)
{
    if (!m_Session)
        return;
    // The offline mode would come from the presence controller, which the platform does not have:
    // it stays off.
    m_Contacts->setServiceReachable(connected);
    emit xmppConnectStateChanged();
    // The service sends the roster with the connection, so it comes and goes with it.
    emit xmppRosterReceivedChanged();
}

void MainWindow::onMessages(const QVariant& voice, const QVariant& /*video*/)
{
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr)
        root->setProperty("voiceMailMessagesCount", voice);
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

void MainWindow::commActionTriggered(Vorn::Actions::ActionData& data)
{
    if (Vorn::Actions::Action::isCommunicationAction(data.getId()))
        clearSearchField();
}

void MainWindow::clearSearchField()
{
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    if (root)
        QMetaObject::invokeMethod(root, "clearSearchField");
    emit dialpadText(QString());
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

QObject* MainWindow::configXml() const
{
    return m_Factory ? m_Factory->configXml() : nullptr;
}

bool MainWindow::canClose()
{
    // Hidden without a tray icon, the window could not be found again.
    if (Os::TaskbarPin::isPinned() || !Utils::SystemTray::isAvailable())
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
        m_SearchManager->retranslate();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        hideContactMouseOver();
    }
    Window::changeEvent(event);
}

} // namespace QML
