#include "libqml/components/main_window.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/active_selection_handler.h"
#include "Utils/badge_handler.h"
#include "Utils/badge_image_provider.h"
#include "Utils/communications_window_manager.h"
#include "Utils/contact_selection_handler.h"
#include "Utils/timeline_selection_handler.h"
#include "Utils/window_manager.h"
#include "libqml/components/main_window_panes.h"
#include "libqml/items/focus_helper.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/properties.h"
#include "vorn/models/active_comms_filter.h"
#include "vorn/models/active_comms_model.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/search_groups.h"
#include "vorn/models/selection_handler.h"
#include "vorn/models/timeline.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>

namespace QML {

namespace {

const QString SceneUrl = QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml");
const QString BadgeProviderId = QStringLiteral("badge");
const QString PositionXKey = QStringLiteral("mainwindowpos/x");
const QString PositionYKey = QStringLiteral("mainwindowpos/y");
const QString WidthKey = QStringLiteral("mainwindowsize/w");
const QString HeightKey = QStringLiteral("mainwindowsize/h");
const QString OwnPresenceExpandedKey = QStringLiteral("mainWindow/ownPresenceExpanded");
const QString ShowPresenceStatusKey = QStringLiteral("contactlist/showPresenceStatus");
const QString ShowOfflineContactsKey = QStringLiteral("contactlist/showOfflineContacts");
const QString ActiveLanguageKey = QStringLiteral("settings/language/active");
const QString AlwaysOnTopKey = QStringLiteral("mainWindow/alwaysontop");
const QString SortKey = QStringLiteral("contactlist/sort");
const QString ContactsView = QStringLiteral("contactsView");
const QString DirectoryView = QStringLiteral("directoryView");
const QString DialpadView = QStringLiteral("dialpadView");
const QString HistoryView = QStringLiteral("historyView");

// Accepted by the main actions provider: Chat, Call, Call from Phone, Video Call, View Profile,
// Edit Profile.
const QList<int> MainActionIds = {3, 4, 5, 6, 15, 16};

// Contacts manager models: the user's contacts, the online ones, the favourites, the executives;
// groups model 1 is the user's list by groups.
constexpr int OwnContactsModel = 3;
constexpr int OnlineContactsModel = 17;
constexpr int FavouritesModel = 4099;
constexpr int ExecutivesModel = 0x8000;
constexpr int ContactListGroups = 1;

// SelectionHandler item types.
constexpr int ContactItems = 1;
constexpr int ActiveItems = 2;
constexpr int HistoryItems = 4;

// The history filter that shows the calls.
constexpr int CallsFilter = 1;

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
    Vorn::Databases::Comms* /*commsDatabase*/, Utils::CommunicationsWindowManager* windowManager, bool alwaysOnTop,
    QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_Factory(factory)
    , m_MenuActions(menuActions)
    , m_WindowManager(windowManager)
    , m_Client(client)
{
    // The factory is the session's; the client's current session is the same object.
    m_Session = factory ? factory->getSession() : nullptr;
    // The communications-session UI helper comes with the communications windows.

    createShortcuts();
    setFrameIconMenuEnabled(true);
    restoreSettings();
    setTitle(QCoreApplication::applicationName());
    // The call-settings toolbar helper and the web buttons (configuration id 411) come with the
    // call settings and the web links.

    createActiveComms();
    connectRelays();
    createContactModels();
    createTestCallSource();
    createActionSources();

    // The directory search (its enterprise source, the directory groups and proxy) and the hover
    // card come with the directory and the hover card.
    createHistory();
    showOfflineContactsTriggered(Vorn::Settings(Vorn::Settings::User).value(ShowOfflineContactsKey, true).toBool());
    createHistorySelection();
    m_FavouritesModel = contactsModel(FavouritesModel);
    createPanes();

    createBadgeHandler();
    // The error banner and the left-pane buttons come with their panes; the directory is restored
    // as the last view only where the directory groups exist.

    connectMenuActions();
    if (m_MenuActions && m_MenuActions->action(18))
        m_MenuActions->action(18)->setChecked(alwaysOnTop);
    // The menu handler comes with the menus.
    if (configFlag(426)) {
        ZU_LOG_INFO << "Creating executives model";
        m_ExecutivesModel = contactsModel(ExecutivesModel);
    }
    // The background activation (configuration id 81) and drops on a communication come with the
    // communications-session controller.

    // The dial pad's buttons come with the dial pad.
}

MainWindow::~MainWindow()
{
    storeSettings();
    delete m_DialledNumberContact;
    delete m_TestCallContact;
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

Vorn::Contacts::IContact* MainWindow::createTemporaryContact(const QString& number) const
{
    Vorn::Contacts::Contacts* manager = contacts();
    if (!manager)
        return nullptr;
    Vorn::Contacts::IContact* contact = manager->createContact(-1);
    contact->setTemporary(true);
    contact->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, number);
    return contact;
}

bool MainWindow::configFlag(int id) const
{
    const Vorn::Configuration::Config* config = configuration();
    return config && config->value(id).toBool();
}

void MainWindow::createShortcuts()
{
    if (configFlag(361)) {
        m_XmppConsoleShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), this);
        m_XmppConsoleShortcut->setContext(Qt::ApplicationShortcut);
        // It opens the XMPP debug console, which comes with the window's commands; with id 15 the
        // XMPP sub-session's presence rules come with the presence rules window.
    }
    m_SessionDebugShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this);
    m_SessionDebugShortcut->setContext(Qt::ApplicationShortcut);
    ZU_CONNECT(m_SessionDebugShortcut, &QShortcut::activated, this, &MainWindow::showSessionDebugWindow);
}

void MainWindow::restoreSettings()
{
    const Vorn::Settings user(Vorn::Settings::User);
    m_ShowStatus = user.value(ShowPresenceStatusKey, false).toBool();
    m_OwnPresenceExpanded = configFlag(361) && user.value(OwnPresenceExpandedKey, false).toBool();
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
    // The communications-session controller fills the model once it exists.
    m_ActiveCommsModel = new Vorn::Models::ActiveCommsModel(this);
    m_ActiveCommsFilter = new Vorn::Models::ActiveCommsFilter(this);
    m_ActiveCommsFilter->setSourceModel(m_ActiveCommsModel);
    m_ActiveCommsFilter->sort(0, Qt::AscendingOrder);
    m_ActiveCommsOpen = m_ActiveCommsFilter->getOpen();
    m_ActiveListModel = new Vorn::Models::SelectionHandler(m_ActiveCommsFilter, ActiveItems, this);
    auto* selection = new QItemSelectionModel(m_ActiveListModel, m_ActiveListModel);
    m_ActiveSelection = new Utils::ActiveSelectionHandler(m_ActiveListModel, selection, this);
    ZU_CONNECT(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::activeSelectionChanged);
    m_ActiveListModel->setSelectionModel(selection);
    ZU_CONNECT(m_ActiveCommsModel, &Vorn::Models::ActiveCommsModel::selectActiveSession, m_ActiveSelection,
        &Utils::ActiveSelectionHandler::activeSelectionSessionLookup);
    ZU_CONNECT(this, &MainWindow::selectActiveSession, m_ActiveSelection,
        &Utils::ActiveSelectionHandler::activeSelectionSessionLookup);
}

void MainWindow::createContactModels()
{
    Vorn::Contacts::Contacts* manager = contacts();
    const Vorn::Configuration::Config* config = configuration();
    m_OwnContactsFilter = new Vorn::Models::SearchFilter(contactsModel(OwnContactsModel), true, this);
    m_OwnContactsFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_OwnSearchGroups = new Vorn::Models::SearchGroups(config, this);
    m_OwnContactsGroup = m_OwnSearchGroups->addSearchModel(m_OwnContactsFilter);
    if (m_OwnContactsGroup)
        m_OwnContactsGroup->setName(tr("Own Contacts"));

    // The lists start in the order the user chose, before their first sort.
    m_OwnSearchProxy = new Vorn::Models::ContactGroupSortProxy(this);
    m_OwnSearchProxy->updatePrimarySortField();
    m_OwnSearchProxy->setSourceModel(m_OwnSearchGroups);
    m_OwnSearchProxy->sort(0, Qt::AscendingOrder);
    m_ContactsProxy = new Vorn::Models::ContactGroupSortProxy(this);
    m_ContactsProxy->updatePrimarySortField();
    m_ContactsProxy->setSourceModel(manager ? manager->getGroupsModel(ContactListGroups) : nullptr);
    m_ContactsProxy->sort(0, Qt::AscendingOrder);

    if (QAbstractItemModel* online = contactsModel(OnlineContactsModel)) {
        ZU_CONNECT(online, &QAbstractItemModel::rowsInserted, this, &MainWindow::onlineContactsCountChanged);
        ZU_CONNECT(online, &QAbstractItemModel::rowsRemoved, this, &MainWindow::onlineContactsCountChanged);
    }

    m_ContactListModel = new Vorn::Models::SelectionHandler(m_ContactsProxy, ContactItems, this);
    auto* selection = new QItemSelectionModel(m_ContactListModel, m_ContactListModel);
    m_ContactSelection = new Utils::ContactSelectionHandler(m_ContactListModel, selection, manager, this);
    ZU_CONNECT(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::contactSelectionChanged);
    m_ContactListModel->setSelectionModel(selection);
}

void MainWindow::createHistory()
{
    Vorn::Contacts::Contacts* manager = contacts();
    m_Timeline = new Vorn::Models::Timeline(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(manager),
        m_Session ? m_Session->historyRecords() : QList<Vorn::History::Record>(), this);
    ZU_CONNECT(this, &MainWindow::fetchCallLogs, m_Timeline, &Vorn::Models::Timeline::fetchCallLogs);
    if (m_Session) {
        ZU_CONNECT(m_Session.data(), &Vorn::Sessions::SessionManagerBase::historyRecordAdded, m_Timeline,
            &Vorn::Models::Timeline::addRecord);
    }
    // The media volume, the call controller and the voice-mail failure boxes come with calls and
    // voice mail; the history tabs with the left pane.
    applyTimelineFilter(m_HistoryFilterType);
}

void MainWindow::applyTimelineFilter(int type)
{
    if (!m_HistoryFilter)
        m_HistoryFilter = new Vorn::Models::TimelineFilter(this);
    m_HistoryFilter->resetFilter(type);
    m_HistoryFilter->setSourceModel(m_Timeline);
}

void MainWindow::setTimelineFilter(int type)
{
    if (type == CallsFilter)
        emit fetchCallLogs();
    else if (m_HistoryFilterType == CallsFilter)
        markCallLogsVisited();
    m_HistoryFilterType = type;
    emit timelineFilterFlagChanged();
    applyTimelineFilter(type);
    // The tab is stored by its name, which the history tabs know; they come with the left pane.
}

void MainWindow::markCallLogsVisited()
{
    if (!m_Timeline)
        return;
    m_Timeline->setLastCallLogsVisitedTime(QDateTime::currentDateTime());
    m_Timeline->clearMissedCalls();
}

void MainWindow::createHistorySelection()
{
    m_HistoryListModel = new Vorn::Models::SelectionHandler(m_HistoryFilter, HistoryItems, this);
    auto* selection = new QItemSelectionModel(m_HistoryListModel, m_HistoryListModel);
    m_TimelineSelection = new Utils::TimelineSelectionHandler(m_HistoryListModel, selection, this);
    ZU_CONNECT(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::timelineSelectionChanged);
    m_HistoryListModel->setSelectionModel(selection);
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

void MainWindow::createTestCallSource()
{
    const Vorn::Configuration::Config* config = configuration();
    if (!config || !m_Factory)
        return;
    const QString number = testCallNumber(config->value(72),
        Vorn::Settings(Vorn::Settings::Data).value(ActiveLanguageKey, QStringLiteral("en")).toString());
    if (number.isEmpty())
        return;
    m_TestCallContact = createTemporaryContact(number);
    m_TestCallProvider = m_Factory->createActionsProvider(this, true);
    m_TestCallProvider->setActionSource(m_TestCallContact);
}

void MainWindow::createActionSources()
{
    Vorn::Contacts::Contacts* manager = contacts();
    const Vorn::Contacts::IContact* own = manager ? manager->getOwnContact() : nullptr;
    m_ActiveSources
        = new Vorn::Actions::ActiveCommsSourceComposite(configuration(), own ? own->getUiName() : QString(), this);
    m_ContactSources = new Vorn::Actions::ContactSourceComposite(configuration(), this);
    createActionsProvider();
}

void MainWindow::createActionsProvider()
{
    if (m_Factory) {
        m_ActionsProvider = m_Factory->createActionsProvider(this, true);
        m_ActionsProvider->setAcceptedActions(MainActionIds, true);
        m_ActionsProvider->setActionSource(m_ContactSources);
        // What a triggered action starts belongs to the communications-session controller, which
        // receives the factory's own connection to the provider.
    }
    m_DialledNumberContact = createTemporaryContact(QString());
}

void MainWindow::createPanes()
{
    MainWindowPanes::Models models;
    models.contactListModel = m_ContactListModel;
    models.contactsProxy = m_ContactsProxy;
    models.ownSearchProxy = m_OwnSearchProxy;
    models.ownContactsFilter = m_OwnContactsFilter;
    models.directoryProxy = m_DirectoryProxy;
    models.directoryGroups = m_DirectoryGroups;
    models.contactSelection = m_ContactSelection;
    models.activeSelection = m_ActiveSelection;
    models.timelineSelection = m_TimelineSelection;
    models.dialledNumberContact = m_DialledNumberContact;
    models.contactSources = m_ContactSources;
    models.activeSources = m_ActiveSources;
    m_Panes = new MainWindowPanes(models, this);
    ZU_CONNECT(m_Panes, &MainWindowPanes::searchingChanged, this, &MainWindow::searchingChanged);
    ZU_CONNECT(m_Panes, &MainWindowPanes::hideContactMouseOver, this, &MainWindow::hideContactMouseOver);
    ZU_CONNECT(m_Panes, &MainWindowPanes::dialpadTextRestored, this, &MainWindow::dialpadText);
}

void MainWindow::createBadgeHandler()
{
    // The session has no message-waiting source yet.
    m_BadgeHandler = new Utils::BadgeHandler(m_Timeline, nullptr, this);
}

void MainWindow::connectMenuActions()
{
    if (!m_MenuActions)
        return;
    if (QAction* action = m_MenuActions->action(18))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::alwaysOnTopTriggered);
    if (QAction* action = m_MenuActions->action(9))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::contactSortByFirstNameTriggered);
    if (QAction* action = m_MenuActions->action(10))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::contactSortByLastNameTriggered);
    if (configFlag(361)) {
        if (QAction* action = m_MenuActions->action(11))
            ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::showOfflineContactsTriggered);
        if (QAction* action = m_MenuActions->action(13))
            ZU_CONNECT(action, &QAction::triggered, this, &MainWindow::showStatusTriggered);
    }
}

bool MainWindow::activate()
{
    setContextProperties();
    const bool loaded = loadQML(SceneUrl);
    connectActiveView();
    restoreGeometry();
    return loaded;
}

void MainWindow::setContextProperties()
{
    QQmlContext* context = view() ? view()->viewContext() : nullptr;
    if (!context)
        return;
    // Helpers of the panes not built yet are null until they are.
    for (const char* name : {"errorInfoModel", "chatRoomsFilter", "menuHandler", "profilePictureHelper",
             "mediaVolumeHelper", "guestHelper", "activeCommsDragDropHandler", "presenceHelper"})
        context->setContextProperty(QString::fromLatin1(name), static_cast<QObject*>(nullptr));
    context->setContextProperty(QStringLiteral("activeModel"), m_ActiveListModel);
    context->setContextProperty(QStringLiteral("activeSelectionHandler"), m_ActiveSelection);
    context->setContextProperty(QStringLiteral("contactModel"), m_ContactListModel);
    context->setContextProperty(QStringLiteral("selectionHandler"), m_ContactSelection);
    context->setContextProperty(QStringLiteral("timelineSelectionHandler"), m_TimelineSelection);
    context->setContextProperty(QStringLiteral("timelineModel"), m_Timeline);
    context->setContextProperty(QStringLiteral("proxyTimelineModel"), m_HistoryListModel);
    context->setContextProperty(QStringLiteral("favoriteModel"), m_FavouritesModel);
    context->setContextProperty(QStringLiteral("actionsProvider"), m_ActionsProvider);
    context->setContextProperty(QStringLiteral("badgeHandler"), m_BadgeHandler);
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

void MainWindow::connectActiveView()
{
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    QQuickItem* activeView = root ? root->findChild<QQuickItem*>(QStringLiteral("activeView")) : nullptr;
    if (!activeView)
        return;
    m_CurrentView = activeView->state();
    ZU_CONNECT(activeView, &QQuickItem::stateChanged, this, &MainWindow::activeViewChanged);
}

void MainWindow::restoreGeometry()
{
    const Vorn::Settings data(Vorn::Settings::Data);
    const int x = data.value(PositionXKey, 0).toInt();
    const int y = data.value(PositionYKey, 0).toInt();
    const int w = data.value(WidthKey, 0).toInt();
    const int h = data.value(HeightKey, 0).toInt();
    ZU_LOG_INFO << "x:" << x << ", y:" << y << ", w:" << w << ", h:" << h;
    Utils::WindowManager::restoreGeometry(this, QRect(x, y, w, h));
}

void MainWindow::storeSettings()
{
    Vorn::Settings data(Vorn::Settings::Data);
    const QPoint position = pos();
    data.setValue(PositionXKey, position.x());
    data.setValue(PositionYKey, position.y());
    data.setValue(WidthKey, width());
    data.setValue(HeightKey, height());
    Vorn::Settings(Vorn::Settings::User).setValue(OwnPresenceExpandedKey, m_OwnPresenceExpanded);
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
    // The offline mode follows the presence controller, which comes with own presence.
    emit xmppConnectStateChanged();
}

void MainWindow::activeViewChanged(const QString& view)
{
    m_CurrentView = view;
    if (m_Panes)
        m_Panes->setCurrentView(view);
    // The dial pad takes the room of the active communications.
    m_ActiveCommsFilter->setOpen(view == DialpadView ? false : m_ActiveCommsOpen);
    if (view != HistoryView && m_HistoryFilterType == CallsFilter)
        markCallLogsVisited();
    emit selectActiveSession();
}

void MainWindow::setActiveView(const QString& view)
{
    QQuickItem* root = view.isEmpty() || !this->view() ? nullptr : this->view()->rootObject();
    if (QQuickItem* activeView = root ? root->findChild<QQuickItem*>(QStringLiteral("activeView")) : nullptr)
        activeView->setState(view);
}

void MainWindow::showContactList()
{
    setActiveView(QStringLiteral("contactsView"));
}

void MainWindow::showRoomsList()
{
    setActiveView(QStringLiteral("roomsView"));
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
    if (m_Panes)
        m_Panes->searchTextChanged(text, clearSelection);
}

void MainWindow::dialpadTextChanged(const QString& text)
{
    if (m_Panes)
        m_Panes->dialpadTextChanged(text);
}

void MainWindow::moveSelection(bool up, bool contact, bool timeline)
{
    if (m_Panes)
        m_Panes->moveSelection(up, contact, timeline);
}

void MainWindow::triggerDefaultAction()
{
    if (m_ActionsProvider)
        m_ActionsProvider->triggerDefaultAction();
}

void MainWindow::triggerDeleteAction(int /*keyCode*/)
{
    // Delete removes the selected contacts: that command comes with the contact menu.
}

void MainWindow::showContactMouseOver(const QVariant& /*contact*/)
{
    // The hover card comes with the contact card.
}

void MainWindow::hideContactMouseOver() { }

void MainWindow::contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_Panes)
        m_Panes->contactSelectionChanged(selected, deselected);
}

void MainWindow::activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_Panes)
        m_Panes->activeSelectionChanged(selected, deselected);
}

void MainWindow::timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_Panes)
        m_Panes->timelineSelectionChanged(selected, deselected);
}

void MainWindow::roomsSelectionChanged(int selectedIndex)
{
    if (m_Panes)
        m_Panes->roomsSelectionChanged(selectedIndex);
}

void MainWindow::showOfflineContactsTriggered(bool checked)
{
    if (m_ContactListModel && m_ContactListModel->selectionModel())
        m_ContactListModel->selectionModel()->clearSelection();
    if (Vorn::Contacts::Contacts* manager = contacts())
        manager->getGroupsModel(ContactListGroups)->setFilter(checked ? 0 : 16);
    Vorn::Settings(Vorn::Settings::User).setValue(ShowOfflineContactsKey, checked);
    m_ShowOfflineContacts = checked;
    emit showOfflineContactsChanged();
}

void MainWindow::alwaysOnTopTriggered()
{
    Vorn::Settings user(Vorn::Settings::User);
    const bool onTop = !user.value(AlwaysOnTopKey, false).toBool();
    setAlwaysOnTop(onTop);
    user.setValue(AlwaysOnTopKey, onTop);
    if (QAction* action = m_MenuActions ? m_MenuActions->action(18) : nullptr)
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
    Vorn::Settings(Vorn::Settings::User)
        .setValue(SortKey, byFirstName ? QStringLiteral("first name") : QStringLiteral("last name"));
    if (m_CurrentView == ContactsView) {
        m_OwnSearchProxy->updatePrimarySortField();
        m_ContactsProxy->updatePrimarySortField();
    } else if (m_CurrentView == DirectoryView && m_DirectoryProxy) {
        m_DirectoryProxy->updatePrimarySortField();
    }
    if (m_MenuActions) {
        if (QAction* action = m_MenuActions->action(9))
            action->setChecked(byFirstName);
        if (QAction* action = m_MenuActions->action(10))
            action->setChecked(!byFirstName);
    }
    // The busy-lamp window and the executive selector follow with their own parts.
    emit primarySortFieldChanged();
}

void MainWindow::showStatusTriggered(bool checked)
{
    m_ShowStatus = checked;
    Vorn::Settings(Vorn::Settings::User).setValue(ShowPresenceStatusKey, checked);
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

bool MainWindow::searching() const
{
    return m_Panes && m_Panes->isSearching();
}

QString MainWindow::searchText() const
{
    return m_Panes ? m_Panes->searchText() : QString();
}

bool MainWindow::xmppConnected() const
{
    return m_Client && m_Client->isXmppConnected();
}

bool MainWindow::xmppError() const
{
    if (!m_Session || !configFlag(361))
        return false;
    const Vorn::Sessions::SubSession* xmpp = m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP);
    return !xmpp || !xmpp->isEnabled() || xmpp->getState() != Vorn::Sessions::SubSession::Connected;
}

bool MainWindow::rosterReceived() const
{
    if (!m_Session)
        return false;
    if (!configFlag(361) || m_OfflineMode)
        return true;
    // The roster is the contact list, which the session has once the service accepted the user.
    return xmppConnected() && contacts();
}

bool MainWindow::hasGroups() const
{
    Vorn::Contacts::Contacts* manager = contacts();
    return manager && manager->getGroups().size() > 1;
}

int MainWindow::onlineContactsCount() const
{
    const QAbstractItemModel* online = contactsModel(OnlineContactsModel);
    return online ? online->rowCount() : 0;
}

QAbstractItemModel* MainWindow::activeCommsModel() const
{
    return m_ActiveCommsModel;
}

QAbstractItemModel* MainWindow::activeCommsFilter() const
{
    return m_ActiveCommsFilter;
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
    if (configFlag(156))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_transfer_normal.png");
    if (configFlag(157))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_conference_normal.png");
    if (configFlag(158))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_park_normal.png");
    int height = MinimumHeight;
    const Vorn::Configuration::Config* config = configuration();
    if (config && config->value(392).toBool())
        height += config->value(394).toInt();
    return QSize(width, height);
}

QSize MainWindow::maximumWindowSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return QSize(MaximumWidth, screen ? screen->geometry().height() : QWIDGETSIZE_MAX);
}

QString MainWindow::helpContext() const
{
    return m_CurrentView;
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
        if (m_OwnContactsGroup)
            m_OwnContactsGroup->setName(tr("Own Contacts"));
        if (m_DirectoryGroup)
            m_DirectoryGroup->setName(tr("Directory"));
        // The directory searches retranslate with the search manager.
    }
    // Leaving the window hides the hover card, which comes with the contact list.
    Window::changeEvent(event);
}

} // namespace QML
