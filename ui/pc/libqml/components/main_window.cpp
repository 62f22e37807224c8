/*
 * Builds the main window's parts in the order they depend on each other, joins their signals to
 * the window's own and carries out commands that touch several parts at once. Construction needs
 * no scene; activate() then publishes the context objects, loads the QML, starts the pane shown
 * and restores the geometry. Until the scene's root exists, what is meant for it is skipped. The
 * session is held by a guarded pointer and, like the factory, may be null, so most access to
 * either is checked first. When the session closes, the window deletes itself, and its destructor
 * stores the geometry and the list options.
 */
#include "libqml/components/main_window.h"

#include "Models/error_info_model.h"
#include "Models/left_pane_buttons_model.h"
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Providers/media_volume_helper.h"
#include "Providers/menu_action_provider.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/call_settings/call_settings_toolbar_helper.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/history/badge_handler.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/search/search_manager.h"
#include "Utils/web_services/web_button_ui_helper.h"
#include "Utils/windowing/quiet_show.h"
#include "Utils/windowing/system_tray.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/main_window_geometry.h"
#include "libqml/items/focus_helper.h"
#include "os/taskbar_pin.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/my_room/guest_helper.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QShortcut>

// The window's construction and wiring of its parts, its scene and context, and the commands that
// span its parts.

namespace QML {

namespace {

const QString SceneUrl = QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml");

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;
using ConfigId = Vorn::Configuration::Id;

// An application-wide Ctrl+Shift shortcut of the window.
QShortcut* applicationShortcut(Qt::Key key, QWidget* window)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key), window);
    // The default context would fire only while this window is active; this one works from the
    // application's other windows too.
    shortcut->setContext(Qt::ApplicationShortcut);
    return shortcut;
}

} // namespace

// The order of the steps matters: several parts take earlier ones as arguments, and the inline
// accessors read straight through the member pointers without a null check.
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

    // Calls into m_ToolWindows and reads the configuration through m_Session, so both must be set
    // by now.
    createShortcuts();
    setFrameIconMenuEnabled(true);
    setTitle(QCoreApplication::applicationName());
    m_WebButton = new WebButtonPage(m_Session, configuration(), contacts(), this);
    ZU_CONNECT(m_WebButton, &WebButtonPage::zarnLinkClicked, this, &MainWindow::zarnLinkClicked);
    m_Status = new SessionStatus(m_Client, m_Session, m_Factory, this);
    m_HoverCard = new HoverCard(m_Factory, this);

    // contactsPane(), historyPane(), paneRouter() and the other pane accessors read through
    // m_Panes, so whatever uses them has to come after this.
    m_Panes = new MainWindowPanes({m_Session, configuration(), contacts(), m_Factory, commsDatabase}, this);
    ZU_CONNECT(
        m_Status, &SessionStatus::serviceReachableChanged, contactsPane(), &Panes::ContactsPane::setServiceReachable);
    ZU_CONNECT(m_Status, &SessionStatus::offlineModeChanged, this, &MainWindow::offlineModeChanged);
    ZU_CONNECT(m_Status, &SessionStatus::xmppConnectStateChanged, this, &MainWindow::xmppConnectStateChanged);
    ZU_CONNECT(m_Status, &SessionStatus::rosterReceivedChanged, this, &MainWindow::xmppRosterReceivedChanged);
    connectRelays();
    connectPanes();
    // Takes the contacts pane, so it follows the panes; the relays below it are connected before
    // the stored option is applied further down.
    m_Options = new ListOptions(configuration(), m_MenuActions, contactsPane(), this);
    ZU_CONNECT(m_Options, &ListOptions::showOfflineContactsChanged, this, &MainWindow::showOfflineContactsChanged);
    ZU_CONNECT(m_Options, &ListOptions::showStatusChanged, this, &MainWindow::showStatusChanged);
    ZU_CONNECT(m_Options, &ListOptions::ownPresenceExpandedChanged, this, &MainWindow::ownPresenceExpandedChanged);
    m_Shown = new ShownPane(paneRouter(), this);
    ZU_CONNECT(m_Shown, &ShownPane::changed, this, &MainWindow::currentViewChanged);
    m_TestCall = new TestCall(m_Factory, contacts(), configuration(), this);
    m_ExecutiveCalls = new ExecutiveCallMenu(m_Session, this);
    ZU_CONNECT(m_ExecutiveCalls, &ExecutiveCallMenu::executiveCallContactChanged, this,
        &MainWindow::executiveCallContactChanged);
    m_Actions = new MainActions(m_Factory, selectionSources()->contactSources(), this);
    // The actions tell of a started communication only after the request has taken the typed
    // address, so clearing the field here cannot empty it too early.
    ZU_CONNECT(m_Actions, &MainActions::communicationStarted, this, &MainWindow::clearSearchField);
    m_HistoryTabs = new HistoryTabs(configuration(), historyPane(), this);
    // The stored choice enters through the same slot as a user's click, once m_Options exists and
    // its change signal is relayed.
    showOfflineContactsTriggered(Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts));

    m_LeftPane = new LeftPane(m_Session, m_MenuActions, historyPane()->timeline(), this);
    // openCallSettings() has a version with a page and one without; the overload has to be named,
    // or taking its address would be ambiguous.
    ZU_CONNECT(m_LeftPane, &LeftPane::openCallSettings, this,
        QOverload<Utils::CallSettingsPage>::of(&MainWindow::openCallSettings));
    // The window opens on the directory when the user left it there.
    if (m_LeftPane->buttons()->lastActiveView() == Models::LeftPaneButtonsModel::DirectoryButton
        && directoryPane()->directoryGroups())
        contactsPane()->showList(directoryPane()->directoryGroups());
    // Built last, because it receives the window itself and its panes when the parts above are in
    // place. menuHandler() may be used only from here on.
    m_Menus = new MainWindowMenus(this, m_Session, m_Factory, m_MenuActions, m_WindowManager, *m_Panes, alwaysOnTop);
}

// The explicit deletes run while this is still a whole MainWindow. Qt deletes child objects only
// later, from the base destructors, when this class's own members are already gone.
MainWindow::~MainWindow()
{
    // Has to happen here, while the widget and its geometry still exist.
    MainWindowGeometry::store(this);
    m_Options->store();
    // The directory searches go with the search manager.
    m_Panes->searchManager()->clearSearches();
    // Before the menus the busy lamp uses.
    delete m_ToolWindows;
    delete m_TestCall;
    delete m_HoverCard;
}

const Vorn::Configuration::Config* MainWindow::configuration() const
{
    // m_Session turns null by itself when the session is destroyed, so this and contacts() then
    // return null instead of a dangling pointer.
    return m_Session ? m_Session->getConfig() : nullptr;
}

Vorn::Contacts::Contacts* MainWindow::contacts() const
{
    // data() gives a plain pointer that passes no ownership to the caller.
    return m_Session ? m_Session->contactsManager().data() : nullptr;
}

bool MainWindow::alwaysOnTopWindows() const
{
    return m_Factory && m_Factory->isAlwaysOnTop();
}

void MainWindow::createShortcuts()
{
    // Read once, at construction: without the flag the shortcut is never made, and turning the
    // flag on later does not add it.
    if (Vorn::Configuration::flag(configuration(), ConfigId::XmppChatAndPresence))
        ZU_CONNECT(
            applicationShortcut(Qt::Key_X, this), &QShortcut::activated, this, &MainWindow::showXmppDebugConsole);
    m_ToolWindows->followPresenceRules();
    // Exit's key (Ctrl+Q) is a window shortcut: it works in the windows that hold the action.
    if (QAction* exit = m_MenuActions ? m_MenuActions->action(MenuActionId::Exit) : nullptr)
        addAction(exit);
    // Signal to signal: the window opens nothing itself and leaves the debug window to whoever
    // listens.
    ZU_CONNECT(applicationShortcut(Qt::Key_N, this), &QShortcut::activated, this, &MainWindow::showSessionDebugWindow);
}

void MainWindow::connectRelays()
{
    // The window's signals are passed on to the window manager, so the code that emits them need
    // not know it.
    if (m_WindowManager) {
        ZU_CONNECT(this, &MainWindow::primarySortFieldChanged, m_WindowManager,
            &Utils::CommunicationsWindowManager::primarySortFieldChanged);
        ZU_CONNECT(
            this, &MainWindow::checkVoiceMails, m_WindowManager, &Utils::CommunicationsWindowManager::checkVoiceMails);
    }
    Vorn::Controllers::CommsSessionController* communications
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    // Only with ShowOutgoingCommsWindow off does the main window listen for background activation;
    // with it on, this connection is left out.
    if (communications && !Vorn::Configuration::flag(configuration(), ConfigId::ShowOutgoingCommsWindow)) {
        ZU_LOG_TRACE << "Connect signaling for background activation.";
        ZU_CONNECT(communications, &Vorn::Controllers::CommsSessionController::handleBackgroundActivationChange, this,
            &MainWindow::handleBackgroundActivation);
    }
}

void MainWindow::connectPanes()
{
    // The last link of a chain: the router's selectActiveSession, connected below, raises the
    // window's signal of that name, which ends in this pane.
    ZU_CONNECT(this, &MainWindow::selectActiveSession, activeCommsPane(), &Panes::ActiveCommsPane::selectActiveSession);
    ZU_CONNECT(contactsPane(), &Panes::ContactsPane::onlineContactsCountChanged, this,
        &MainWindow::onlineContactsCountChanged);
    Panes::HistoryPane* history = historyPane();
    // A fetch takes two hops: the history pane's request raises the window's own signal, and that
    // reaches the timeline. Anyone emitting the window's signal gets the same fetch.
    ZU_CONNECT(this, &MainWindow::fetchCallLogs, history->timeline(), &Vorn::Models::Timeline::fetchCallLogs);
    ZU_CONNECT(history, &Panes::HistoryPane::fetchCallLogs, this, &MainWindow::fetchCallLogs);
    ZU_CONNECT(history, &Panes::HistoryPane::filterTypeChanged, this, &MainWindow::timelineFilterFlagChanged);
    // Without visual voice mail the two failure signals stay unconnected, so the timeline raises
    // no failure messages through the window.
    if (Vorn::Configuration::flag(configuration(), ConfigId::VisualVoiceMail)) {
        ZU_CONNECT(history->timeline(), &Vorn::Models::Timeline::voicemailDeleteFailed, this,
            &MainWindow::deleteVoicemailsFailed);
        ZU_CONNECT(history->timeline(), &Vorn::Models::Timeline::voicemailSetReadStatusFailed, this,
            &MainWindow::settingVoicemailsReadStatusFailed);
    }
    ZU_CONNECT(roomsPane(), &Panes::RoomsPane::myRoomReadyChanged, this, &MainWindow::myRoomReadyChanged);
    Panes::PaneRouter* router = paneRouter();
    ZU_CONNECT(router, &Panes::PaneRouter::searchingChanged, this, &MainWindow::searchingChanged);
    ZU_CONNECT(router, &Panes::PaneRouter::searchTextUpdated, this, &MainWindow::searchTextUpdated);
    ZU_CONNECT(router, &Panes::PaneRouter::hideContactMouseOver, this, &MainWindow::hideContactMouseOver);
    // Restored text leaves through the same signal that clearSearchField() emits with an empty
    // string.
    ZU_CONNECT(router, &Panes::PaneRouter::dialpadTextRestored, this, &MainWindow::dialpadText);
    ZU_CONNECT(router, &Panes::PaneRouter::selectActiveSession, this, &MainWindow::selectActiveSession);
}

QAbstractItemModel* MainWindow::leftpaneButtonsModel() const
{
    return m_LeftPane->buttons();
}

QObject* MainWindow::callSettingsToolbarHelper() const
{
    return m_LeftPane->callSettingsHelper();
}

QObject* MainWindow::commsSessionUiHelper() const
{
    return m_Panes->commsSessionUiHelper();
}

QObject* MainWindow::webButtonHandler() const
{
    return m_WebButton->handler();
}

QObject* MainWindow::webButtonUiHelper() const
{
    return m_WebButton->uiHelper();
}

bool MainWindow::activate()
{
    // Must precede the load: the scene's bindings look these names up as soon as they are
    // evaluated.
    setContextProperties();
    // The result is kept and returned at the end, so the geometry is restored even when the scene
    // did not load.
    const bool loaded = loadQML(SceneUrl);
    // Without a scene no pane is shown, and none is reported.
    if (view() && view()->rootObject())
        m_Shown->start(m_LeftPane->lastPane());
    // The count may have been announced before there was a scene to show it, so the session's
    // current value is fetched now. The root must exist, hence after loadQML().
    if (m_Session)
        onMessages(m_Session->messageWaitingCount(), 0);
    MainWindowGeometry::restore(this);
    return loaded;
}

void MainWindow::setContextProperties()
{
    QQmlContext* context = view() ? view()->viewContext() : nullptr;
    if (!context)
        return;
    // What the session lacks reads as null, so that the scene's bindings stay quiet.
    QList<QPair<QString, QObject*>> objects
        = {{QStringLiteral("guestHelper"), m_Session ? m_Session->guestHelper() : nullptr},
            {QStringLiteral("mediaVolumeHelper"), m_Factory ? m_Factory->mediaVolumeHelper() : nullptr},
            {QStringLiteral("presenceHelper"), m_Factory ? m_Factory->presenceHelper() : nullptr},
            {QStringLiteral("profilePictureHelper"), m_Factory ? m_Factory->profilePictureHelper() : nullptr},
            {QStringLiteral("actionsProvider"), actionsProvider()}, {QStringLiteral("badgeHandler"), badgeHandler()},
            {QStringLiteral("errorInfoModel"), errorInfoModel()}, {QStringLiteral("menuHandler"), menuHandler()}};
    // The loop sets names in list order, so a name the panes repeat would replace the entry above.
    objects += m_Panes->contextObjects();
    for (const auto& object : objects)
        context->setContextProperty(object.first, object.second);
    // Made once and kept, so a second call publishes the same helper instead of adding another.
    if (!m_FocusHelper)
        m_FocusHelper = new FocusHelper(this);
    context->setContextProperty(QStringLiteral("focusHelper"), QVariant::fromValue<QObject*>(m_FocusHelper));
    m_LeftPane->addBadgeImages(view()->engine());
}

// The destructor, and with it the storing of geometry and options, runs once control is back in
// the event loop.
void MainWindow::cbSessionClosed()
{
    ZU_LOG_INFO << "Session closed: deleting the main window";
    // Later: the signal that got here may still be running through this window's own objects.
    deleteLater();
}

void MainWindow::handleBackgroundActivation()
{
    ZU_LOG_TRACE << "handleBackgroundActivation";
    Utils::showWithoutKeyboard(this);
}

void MainWindow::onMessages(const QVariant& voice, const QVariant& /*video*/)
{
    // Before the scene is loaded the count is dropped; activate() makes up for it by asking the
    // session again.
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr)
        root->setProperty("voiceMailMessagesCount", voice);
}

void MainWindow::setActiveView(const QString& view)
{
    // The parameter hides the method view(), hence the explicit this. activeViewChanged() needs no
    // such check, since the scene itself reports through it.
    if (this->view() && this->view()->rootObject())
        m_Shown->show(view);
}

void MainWindow::showContactList()
{
    setActiveView(Panes::paneName(Panes::Pane::ContactsView));
}

void MainWindow::showRoomsList()
{
    setActiveView(Panes::paneName(Panes::Pane::RoomsView));
}

void MainWindow::commActionTriggered(Vorn::Actions::ActionData& data)
{
    // Triggers of other kinds leave the typed text alone. MainActions applies the same test before
    // it emits communicationStarted().
    if (Vorn::Actions::Action::isCommunicationAction(data.getId()))
        clearSearchField();
}

void MainWindow::clearSearchField()
{
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    // The scene's function is found by name at run time, so renaming it in the QML breaks this
    // call without a compile error.
    if (root)
        QMetaObject::invokeMethod(root, "clearSearchField");
    // Sent even without a scene, so that listeners outside it empty their text as well.
    emit dialpadText(QString());
}

QObject* MainWindow::configXml() const
{
    return m_Factory ? m_Factory->configXml() : nullptr;
}

void MainWindow::popupAvailabilityMenu(const QPointF& scenePos)
{
    Utils::PresenceHelper* helper = m_Factory ? m_Factory->presenceHelper() : nullptr;
    // mapToGlobal() works on whole pixels here, and toPoint() rounds to the nearest: (10.6, 20.2)
    // becomes (11, 20) in the view before it is moved to screen coordinates.
    if (helper && helper->menu() && view())
        helper->menu()->popup(view()->mapToGlobal(scenePos.toPoint()));
}

void MainWindow::clearAndFetchRooms()
{
    // With another pane in front the call does nothing, and the request is not kept for later.
    if (m_Shown->pane() == Panes::Pane::RoomsView)
        roomsPane()->clearAndFetchRooms();
}

void MainWindow::preferencesChanged()
{
    // The test number is per language; the language may be the change.
    m_TestCall->followLanguage();
    m_WebButton->followLanguage();
    m_Panes->searchManager()->preferencesChanged();
    m_ToolWindows->placeBlfWindow();
}

void MainWindow::setPrimarySortField(bool byFirstName)
{
    // Set before anything is sorted, because sortListsOf() and sortOrderChanged() below are not
    // told the order.
    m_Options->setSortByFirstName(byFirstName);
    // Sorts just the lists of the pane now shown; panes out of view are not touched by this call.
    paneRouter()->sortListsOf(m_Shown->pane());
    m_ToolWindows->sortBlfWindow(byFirstName);
    m_ExecutiveCalls->sortOrderChanged();
    // Comes last, so that listeners, the window manager among them, hear of the change when this
    // window's own lists have been dealt with.
    emit primarySortFieldChanged();
}

bool MainWindow::canClose()
{
    // Hidden without a tray icon, the window could not be found again.
    if (Os::TaskbarPin::isPinned() || !Utils::SystemTray::isAvailable())
        showMinimized();
    else
        hide();
    // Refused in both cases, so a user's close never destroys the window. A pinned window is
    // minimized even when there is a tray; an unpinned one is hidden when a tray is available.
    // Deletion comes through cbSessionClosed().
    return false;
}

QSize MainWindow::minimumWindowSize() const
{
    return MainWindowGeometry::minimumSize(configuration());
}

QSize MainWindow::maximumWindowSize() const
{
    return MainWindowGeometry::maximumSize();
}

QString MainWindow::helpContext() const
{
    return currentView();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    // The function is optional in the scene. The lookup wants the full signature with parentheses
    // and gives -1 when there is none, which spares a failed invocation at every resize.
    if (root && root->metaObject()->indexOfMethod("windowResized()") != -1)
        QMetaObject::invokeMethod(root, "windowResized");
    Window::resizeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    // Qt sends this when a translator is installed or removed. The test call and the web button
    // are not handled here; they follow the language in preferencesChanged().
    if (event->type() == QEvent::LanguageChange) {
        contactsPane()->retranslate();
        directoryPane()->retranslate();
        m_Panes->searchManager()->retranslate();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // The counterpart of showContactMouseOver(), which shows the card only while the window is
        // active: a card left open would otherwise stay when the user switches away.
        hideContactMouseOver();
    }
    Window::changeEvent(event);
}

void MainWindow::triggerSearchFieldAction()
{
    // A name typed to find someone is no address: with one match shown, Enter means that match.
    Utils::ContactSelectionHandler* selection = contactsPane()->selectionHandler();
    // -1 stands for no match to take, also when no search is running or the pane has no selection
    // handler. If the search leaves only row 0 selectable, match is 0 and that row gets selected.
    const int match = searching() && selection ? selection->onlySelectableRow() : -1;
    if (match >= 0)
        selection->select(match, Qt::NoModifier);
    // Runs after the selection, because the default action works on the selected contacts. Without
    // a match the selection stays as it was and the action is still triggered.
    triggerDefaultAction();
}

} // namespace QML
