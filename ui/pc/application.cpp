#include "application.h"

#include "Dialogs/preferences_window.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "Utils/settings/preferences_watcher.h"
#include "Utils/text/qobject_language_change.h"
#include "Utils/web_services/external_service_verification.h"
#include "Utils/windowing/help_interface.h"
#include "emergency_address.h"
#include "libqml/components/about.h"
#include "libqml/components/call_settings.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/connector_notification.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/presence_request_dialog.h"
#include "libqml/components/session_debug_window.h"
#include "libqml/qml_types.h"
#include "libqml/window/qml_engine.h"
#include "notification_manager.h"
#include "service_prompts.h"
#include "session_scope.h"
#include "tray.h"
#include "vorn/api_provider/controller.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/demo_addins.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QEvent>
#include <QScreen>

namespace {

const QLatin1String CalltoPrefix("--callto:");
const QLatin1String ZarnPrefix("--zarn:");

// Cuts a message at every "--"; text before the first "--" is a segment of its own.
QStringList splitSegments(const QString& message)
{
    const QLatin1String separator("--");
    QStringList segments;
    int start = message.indexOf(separator);
    if (start != 0)
        segments.append(message.left(start));
    while (start != -1) {
        const int next = message.indexOf(separator, start + separator.size());
        segments.append(message.mid(start, next == -1 ? -1 : next - start));
        start = next;
    }
    return segments;
}

} // namespace

const char* const Application::ApplicationId = "ZARN";
const char* const Application::Version = ZARN_VERSION;
const char* const Application::ActivateMessage = "activate!";

Application::Application(int& argc, char** argv)
    : QtSingleApplication(QString::fromLatin1(ApplicationId), argc, argv)
    , m_SharedEngine(&QML::Engine::destroy)
    , m_LanguageChangeRelay(&Utils::QObjectLanguageChange::destroy)
    , m_SessionEndNotices([this] { return session() != nullptr; }, [this] { return isAlwaysOnTop(); })
{
    createMenuProviderAndActions();

    // The first start compares its own command line case-sensitively; "--callto:" is accepted and ignored.
    const QStringList arguments = QCoreApplication::arguments();
    for (const QString& argument : arguments) {
        if (argument.startsWith(ZarnPrefix))
            handleZarnLink(argument.mid(ZarnPrefix.size()).trimmed(), true);
    }

    setApplicationVersion(QString::fromLatin1(Version));
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase*>();
    // Before the first scene: every scene imports the program's modules.
    QML::registerQmlTypes();

    // Windows reach the registry, and whether they start on top, without knowing the application.
    m_WindowManager.setAlwaysOnTopQuery([this] { return isAlwaysOnTop(); });
    Utils::WindowManager::setInstance(&m_WindowManager);
}

// The members end after this, in the reverse of their declaration.
Application::~Application()
{
    ZU_LOG_DEBUG << "Application destroyed, client " << (m_Client ? "exists" : "does not exist");
    // Its end would sign out through an application that is going.
    if (QML::CallSettings* window = m_CallSettingsOnlyWindow.get())
        disconnect(window, &QObject::destroyed, nullptr, nullptr);
    for (const QPointer<QTranslator>& translator : qAsConst(m_Translators)) {
        if (translator)
            removeTranslator(translator);
    }
}

QStringList Application::restartArguments(const QStringList& arguments)
{
    QStringList kept;
    for (const QString& argument : arguments) {
        const QString lower = argument.trimmed().toLower();
        if (!lower.startsWith(ZarnPrefix) && !lower.startsWith(CalltoPrefix))
            kept << argument;
    }
    return kept;
}

void Application::createTray()
{
    using Providers::MenuActionId;
    // The tray shows the actions before any session or language change has named them.
    m_MenuActionProvider->retranslateActions();
    m_Tray = std::make_unique<Tray>(menuAction(MenuActionId::SignOut), menuAction(MenuActionId::Exit),
        menuAction(MenuActionId::About), menuAction(MenuActionId::OpenApplication), this);
}

QString Application::instanceMessage(int argc, char** argv)
{
    if (argc <= 1)
        return QString::fromLatin1(ActivateMessage);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments.join(QLatin1Char(' '));
}

Vorn::Configuration::Config* Application::getConfig() const
{
    return m_Client ? m_Client->getConfig() : nullptr;
}

bool Application::isAlwaysOnTop() const
{
    const Providers::Factory* sessionFactory = factory();
    return sessionFactory && sessionFactory->isAlwaysOnTop();
}

Utils::ZarnUrlHandler* Application::zarnUrlHandler() const
{
    // Between the session's start and its set-up step the earlier handler still waits here.
    if (m_SessionScope && m_SessionScope->zarnUrlHandler())
        return m_SessionScope->zarnUrlHandler();
    return m_ZarnUrlHandler.get();
}

bool Application::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        if (m_MenuActionProvider)
            m_MenuActionProvider->retranslateActions();
        if (Providers::DefaultCallActionProvider* defaultCallAction = defaultCallActionProvider())
            defaultCallAction->retranslate();
        if (m_Tray)
            m_Tray->updateToolTip();
    } else if (e->type() == QEvent::StyleChange && m_Tray) {
        m_Tray->updateIcon();
    }
    return QtSingleApplication::event(e);
}

void Application::onMessageReceived(const QString& message)
{
    if (message.isEmpty())
        return;
    if (message.toLower().startsWith(QLatin1String(ActivateMessage))) {
        if (QML::MainWindow* window = mainWindow())
            window->showAndActivate();
        else if (m_LoginWindow)
            m_LoginWindow->showAndActivate();
        return;
    }
    const QStringList segments = splitSegments(message);
    for (const QString& segment : segments) {
        const QString lower = segment.toLower();
        if (lower.startsWith(CalltoPrefix))
            continue;
        if (lower.startsWith(ZarnPrefix))
            handleZarnLink(segment.mid(ZarnPrefix.size()).trimmed(), true);
    }
}

void Application::cbQuit()
{
    QCoreApplication::quit();
}

void Application::createMenuProviderAndActions()
{
    m_MenuActionProvider = Providers::MenuActionProvider::create(this);
    m_EmergencyAddress = new EmergencyAddress(menuAction(Providers::MenuActionId::SignOut), this);
    // The first receivers of these actions: the window registry, the notification popups and the
    // login window hear of them afterwards.
    ZU_CONNECT(menuAction(Providers::MenuActionId::Help), &QAction::triggered, this, &Application::cbActionHelp,
        Qt::QueuedConnection);
    ZU_CONNECT(
        menuAction(Providers::MenuActionId::AddContact), &QAction::triggered, this, &Application::cbActionAddContact);
    ZU_CONNECT(menuAction(Providers::MenuActionId::SignOut), &QAction::triggered, this, &Application::startingLogout);
    ZU_CONNECT(menuAction(Providers::MenuActionId::Exit), &QAction::triggered, this, &Application::startingLogout);
    ZU_CONNECT(menuAction(Providers::MenuActionId::UpdateEmergencyAddress), &QAction::triggered, this,
        &Application::cbActionUpdateEmergencyAddress, Qt::QueuedConnection);
    ZU_CONNECT(menuAction(Providers::MenuActionId::About), &QAction::triggered, this, &Application::cbActionAbout);
    ZU_CONNECT(
        menuAction(Providers::MenuActionId::Preferences), &QAction::triggered, this, &Application::cbActionPreferences);
}

void Application::cbActionUpdateEmergencyAddress()
{
    const Vorn::Sessions::SessionManagerBase* current = session();
    if (!current)
        return;
    m_EmergencyAddress->update(m_SessionScope->externalServiceVerification(), current->getConfig());
}

void Application::cbUpdateEmergencyAddressFailed()
{
    m_EmergencyAddress->verificationFailed();
}

void Application::cbActionAddContact()
{
    if (Providers::Factory* sessionFactory = factory())
        sessionFactory->showContactCard(false, nullptr, false);
}

void Application::cbAlwaysOnTop()
{
    // The main window heard the action first and stored the choice; the session's other windows follow it.
    const bool onTop = isAlwaysOnTop();
    if (QML::PresenceRequestDialog* requests = m_SessionScope ? m_SessionScope->presenceRequestDialog() : nullptr)
        requests->setAlwaysOnTop(onTop);
    if (Providers::Factory* sessionFactory = factory())
        sessionFactory->setAlwaysOnTop(onTop);
}

void Application::cbActionAbout()
{
    if (!m_AboutWindow)
        m_AboutWindow.reset(new QML::About(isAlwaysOnTop()));
    m_AboutWindow->show();
    m_AboutWindow->raise();
}

void Application::cbActionPreferences()
{
    int tab = 0;
    if (QObject* action = sender()) {
        tab = action->property("tab").toInt();
        action->setProperty("tab", QVariant());
    }
    if (!m_PreferencesWindow) {
        QAbstractItemModel* addins
            = m_AddinsController ? m_AddinsController->getModel(Vorn::ApiProvider::Controller::AllConnectors) : nullptr;
        m_PreferencesWindow.reset(Dialogs::PreferencesWindow::create(
            m_PreferencesWatcher, session(), m_Translators, tab, addins, isAlwaysOnTop(), nullptr));
        // Signing in ends what the window was opened for: it closes as if cancelled. The login
        // window only ever emits the form with the service address.
        if (m_LoginWindow) {
            ZU_CONNECT(m_LoginWindow.get(),
                QOverload<const QString&, const QString&, const Vorn::Configuration::Config*, const QString&>::of(
                    &QML::LoginWindow::signin),
                m_PreferencesWindow.get(), &QWidget::close);
        }
    }
    m_PreferencesWindow->showNormal();
    m_PreferencesWindow->activateWindow();
    m_PreferencesWindow->raise();
}

Dialogs::PreferencesWindow* Application::preferencesWindow() const
{
    return m_PreferencesWindow.get();
}

void Application::createAddinsController()
{
    m_AddinsController = new Vorn::ApiProvider::Controller(this);
    m_AddinsController->InitializeController();
    // Before the notification: the demo's add-ins are decided already and never wait.
    Vorn::Sim::DemoAddins::addFromDemo(QCoreApplication::applicationDirPath(), *m_AddinsController);
    if (m_PreferencesWatcher) {
        ZU_CONNECT(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, m_AddinsController,
            &Vorn::ApiProvider::Controller::preferencesChanged);
    }
    createConnectorNotification();
}

void Application::createConnectorNotification()
{
    if (!m_AddinsController || m_ConnectorNotification)
        return;
    if (QAbstractItemModel* waiting = m_AddinsController->getModel(Vorn::ApiProvider::Controller::WaitingConnectors))
        m_ConnectorNotification.reset(new QML::ConnectorNotification(waiting));
}

QML::ConnectorNotification* Application::connectorNotification() const
{
    return m_ConnectorNotification.get();
}

QML::About* Application::aboutWindow() const
{
    return m_AboutWindow.get();
}

void Application::cbActionHelp()
{
    if (auto* window = qobject_cast<Utils::HelpInterface*>(QApplication::activeWindow()))
        Utils::HelpInterface::showHelp(window->helpContext());
}

void Application::cbZarnLinkClicked(const QString& payload)
{
    // Like a "--zarn:" argument, but only while signed in with the user's own My Room ready.
    const Vorn::Sessions::SessionManagerBase* current = session();
    const Vorn::MyRoom::Controller* myRoom = current ? current->myroomController() : nullptr;
    if (!myRoom || !myRoom->isReady())
        return;
    handleZarnLink(payload, false);
}

void Application::screenResized(int /*n*/)
{
    tellScreenSize();
}

void Application::tellScreenSize()
{
    const Vorn::Sessions::SessionManagerBase* current = session();
    Vorn::MediaEngine::CallControllerBase* engine = current ? current->getCallController() : nullptr;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (engine && primary)
        engine->setScreenSize(primary->geometry().width(), primary->geometry().height());
}

void Application::openPreferences(int tab)
{
    QAction* preferences = menuAction(Providers::MenuActionId::Preferences);
    if (!preferences)
        return;
    preferences->setProperty("tab", tab >= 0 && tab <= 5 ? tab : 0);
    preferences->activate(QAction::Trigger);
}

void Application::showSessionDebugWindow()
{
    Vorn::Sessions::SessionManagerBase* current = session();
    if (!current) {
        ZU_LOG_ERROR << "Session not set!";
        return;
    }
    if (!m_SessionDebugWindow) {
        m_SessionDebugWindow.reset(new QML::SessionDebugWindow(nullptr));
        if (!m_SessionDebugWindow->loadQML(QString::fromLatin1(QML::SessionDebugWindow::SceneUrl))) {
            Zu::Core::Logging::preconditionFailed(
                "m_SessionDebugWindow->loadQML(\"qrc:/windows/SessionDebugWindow/SessionDebugWindow.qml\")", false,
                __FILE__, __LINE__, Q_FUNC_INFO);
            // A window without its scene is of no use; the next request tries again.
            m_SessionDebugWindow.reset();
            return;
        }
    }
    m_SessionDebugWindow->setModel(current->subSessionModel());
    m_SessionDebugWindow->show();
}

QML::SessionDebugWindow* Application::sessionDebugWindow() const
{
    return m_SessionDebugWindow.get();
}

QAction* Application::menuAction(int id) const
{
    return m_MenuActionProvider ? m_MenuActionProvider->action(id) : nullptr;
}

void Application::handleZarnLink(const QString& payload, bool fromOutside)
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
