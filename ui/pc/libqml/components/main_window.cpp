#include "libqml/components/main_window.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/badge_handler.h"
#include "Utils/badge_image_provider.h"
#include "Utils/communications_window_manager.h"
#include "Utils/window_manager.h"
#include "libqml/items/focus_helper.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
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

// Accepted by the main actions provider: Chat, Call, Call from Phone, Video Call, View Profile,
// Edit Profile.
const QList<int> MainActionIds = {3, 4, 5, 6, 15, 16};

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

    // Active communications: the model, its filter and selection come with the panes.
    connectRelays();

    // Own contacts, search groups and the grouped contact list come with the contacts manager.

    createTestCallSource();
    createActionSources();

    // The directory search, the hover card, the history and its tabs come with their panes.
    showOfflineContactsTriggered(Vorn::Settings(Vorn::Settings::User).value(ShowOfflineContactsKey, true).toBool());

    createBadgeHandler();
    // The error banner and the left-pane buttons come with their panes; the directory is restored
    // as the last view only where the directory groups exist.

    connectMenuActions();
    if (m_MenuActions && m_MenuActions->action(18))
        m_MenuActions->action(18)->setChecked(alwaysOnTop);
    // The menu handler, the executives model (configuration id 426) and the background activation
    // (configuration id 81) come with the menus and the communications-session controller.

    // The dial pad's buttons come with the dial pad.
}

MainWindow::~MainWindow()
{
    storeSettings();
    // The shared engine outlives this window: take the forwarder out of it (it deletes it).
    QQmlEngine* engine = view() ? view()->engine() : nullptr;
    if (engine && m_BadgeImages && engine->imageProvider(BadgeProviderId) == m_BadgeImages)
        engine->removeImageProvider(BadgeProviderId);
}

const Vorn::Configuration::Config* MainWindow::configuration() const
{
    return m_Session ? m_Session->getConfig() : nullptr;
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
        // Opens the XMPP debug console, which comes with the window's commands.
        if (configFlag(15)) {
            // The XMPP sub-session's presence rules come with the presence rules window.
        }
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
    // Its temporary contact, the action source, comes with the contacts manager.
    m_TestCallProvider = m_Factory->createActionsProvider(this, true);
}

void MainWindow::createActionSources()
{
    // The active-communications and contact source composites come with the selections.
    createActionsProvider();
}

void MainWindow::createActionsProvider()
{
    if (!m_Factory)
        return;
    m_ActionsProvider = m_Factory->createActionsProvider(this, true);
    m_ActionsProvider->setAcceptedActions(MainActionIds, true);
}

void MainWindow::createBadgeHandler()
{
    m_BadgeHandler = new Utils::BadgeHandler(nullptr, nullptr, this);
}

void MainWindow::connectMenuActions()
{
    if (!m_MenuActions)
        return;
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
    // Models and helpers of the panes not built yet are null until they are.
    for (const char* name :
        {"activeModel", "activeSelectionHandler", "contactModel", "selectionHandler", "timelineSelectionHandler",
            "timelineModel", "proxyTimelineModel", "errorInfoModel", "chatRoomsFilter", "menuHandler", "favoriteModel",
            "profilePictureHelper", "mediaVolumeHelper", "guestHelper", "activeCommsDragDropHandler", "presenceHelper"})
        context->setContextProperty(QString::fromLatin1(name), static_cast<QObject*>(nullptr));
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
}

void MainWindow::showOfflineContactsTriggered(bool checked)
{
    Vorn::Settings(Vorn::Settings::User).setValue(ShowOfflineContactsKey, checked);
    m_ShowOfflineContacts = checked;
    emit showOfflineContactsChanged();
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
    return nullptr;
}

bool MainWindow::searching() const
{
    return false;
}

bool MainWindow::hasMyRoom() const
{
    // No session here offers a My Room controller yet.
    return false;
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
    return xmppConnected();
}

bool MainWindow::hasGroups() const
{
    return false;
}

QString MainWindow::lastDialedNumber() const
{
    // Without a communications-session controller there is no dialled number.
    return QString();
}

QObject* MainWindow::executiveCallContact() const
{
    return nullptr;
}

int MainWindow::onlineContactsCount() const
{
    return 0;
}

QAbstractItemModel* MainWindow::activeCommsModel() const
{
    return nullptr;
}

QAbstractItemModel* MainWindow::activeCommsFilter() const
{
    return nullptr;
}

QAbstractItemModel* MainWindow::leftpaneButtonsSorted() const
{
    return nullptr;
}

QAbstractItemModel* MainWindow::leftpaneButtonsModel() const
{
    return nullptr;
}

QAbstractItemModel* MainWindow::timelinetabsSorted() const
{
    return nullptr;
}

QAbstractItemModel* MainWindow::timelinetabsModel() const
{
    return nullptr;
}

QAbstractItemModel* MainWindow::dialpadButtonsModel() const
{
    return nullptr;
}

QObject* MainWindow::callSettingsToolbarHelper() const
{
    return nullptr;
}

QObject* MainWindow::webButtonHandler() const
{
    return nullptr;
}

QObject* MainWindow::webButtonUiHelper() const
{
    return nullptr;
}

QObject* MainWindow::commsSessionUiHelper() const
{
    return nullptr;
}

QObject* MainWindow::configXml() const
{
    return nullptr;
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
    // The own-contacts and directory group names and the hover card come with their panes.
    Window::changeEvent(event);
}

} // namespace QML
