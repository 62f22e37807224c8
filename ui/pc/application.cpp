/*
 * Connects the menu actions, tray, windows, sign-in and session life with one another. Messages
 * from another start arrive in onMessageReceived(), which raises a window or hands links to the
 * session life, as the constructor does with this start's own command line. Menu actions end in
 * slots here, and language and style changes become updates of the action texts and the tray. The
 * tray is created by a separate call, so event() tests for it first.
 */
#include "application.h"

#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_provider.h"
#include "Utils/settings/preferences_watcher.h"
#include "Utils/text/qobject_language_change.h"
#include "Utils/windowing/help_interface.h"
#include "emergency_address.h"
#include "instance_messages.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/window/qml_engine.h"
#include "notification_manager.h"
#include "service_prompts.h"
#include "tray.h"
#include "vorn/api_provider/controller.h"
#include "vorn/api_provider/demo_addins.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QEvent>

// QtSingleApplication finds a running instance by this identifier; with a different one, a new
// start would not reach a copy that is already running.
const char* const Application::ApplicationId = "ZARN";
const char* const Application::Version = ZARN_VERSION;
const char* const Application::ActivateMessage = InstanceMessages::ActivateMessage;

// The session-end notices receive functions instead of values, so the session and the on-top state
// are read when they are asked for.
Application::Application(int& argc, char** argv)
    : QtSingleApplication(QString::fromLatin1(ApplicationId), argc, argv)
    , m_SharedEngine(&QML::Engine::destroy)
    , m_Translators(this)
    , m_LanguageChangeRelay(&Utils::QObjectLanguageChange::destroy)
    , m_SessionEndNotices([this] { return session() != nullptr; }, [this] { return isAlwaysOnTop(); })
{
    createMenuProviderAndActions();

    // The first start compares its own command line case-sensitively; "--callto:" is accepted and ignored.
    const QStringList links = InstanceMessages::commandLineLinks(QCoreApplication::arguments());
    for (const QString& link : links)
        m_SessionLife.handleZarnLink(link, true);

    setApplicationVersion(QString::fromLatin1(Version));
    // Queued connections can only carry this pointer once its type is registered.
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase*>();
    // Before the first scene: every scene imports the program's modules.
    QML::registerQmlTypes();

    // What the session's windows and the login window ask of the application.
    ZU_CONNECT(&m_SessionLife, &SessionLife::zarnLinkClicked, this, &Application::cbZarnLinkClicked);
    ZU_CONNECT(&m_SessionLife, &SessionLife::sessionDebugWindowRequested, this, &Application::showSessionDebugWindow);
    ZU_CONNECT(&m_SessionLife, &SessionLife::preferenceActivated, this, &Application::openPreferences);
    ZU_CONNECT(&m_SessionLife, &SessionLife::alwaysOnTopTriggered, this, &Application::cbAlwaysOnTop);
    ZU_CONNECT(&m_SignIn, &SignIn::helpRequested, this, &Application::cbActionHelp);

    // Windows reach the registry, and whether they start on top, without knowing the application.
    m_WindowManager.setAlwaysOnTopQuery([this] { return isAlwaysOnTop(); });
    // Published after the query is set, because the constructor of Widgets::Window finds the
    // registry through instance() and asks it isAlwaysOnTop().
    Utils::WindowManager::setInstance(&m_WindowManager);
}

// The members end after this, in the reverse of their declaration.
Application::~Application()
{
    ZU_LOG_DEBUG << "Application destroyed, client " << (m_Client ? "exists" : "does not exist");
    // Removing an installed translator makes Qt send a LanguageChange event, which event() answers
    // using the action provider and the tray. Here, in the destructor's body, those members still
    // exist.
    m_Translators.removeAll();
}

void Application::createTray()
{
    using Providers::MenuActionId;
    // The tray shows the actions before any session or language change has named them.
    m_MenuActionProvider->retranslateActions();
    // The tray shares the menu's own actions, so Sign Out or Exit chosen there runs
    // startingLogout() as well.
    m_Tray = std::make_unique<Tray>(menuAction(MenuActionId::SignOut), menuAction(MenuActionId::Exit),
        menuAction(MenuActionId::About), menuAction(MenuActionId::OpenApplication), this);
}

Vorn::Configuration::Config* Application::getConfig() const
{
    // Null as long as there is no client, so callers have to test the result.
    return m_Client ? m_Client->getConfig() : nullptr;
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
    // The base class must see the event too: QApplication passes a language change on to the
    // top-level widgets, whose changeEvent() then renews their texts.
    return QtSingleApplication::event(e);
}

void Application::onMessageReceived(const QString& message)
{
    if (message.isEmpty())
        return;
    if (InstanceMessages::isActivate(message)) {
        // The login window is raised only when there is no main window. With neither, the message
        // has no effect.
        if (QML::MainWindow* window = mainWindow())
            window->showAndActivate();
        else if (QML::LoginWindow* login = loginWindow())
            login->showAndActivate();
        return;
    }
    const QStringList links = InstanceMessages::messageLinks(message);
    for (const QString& link : links)
        m_SessionLife.handleZarnLink(link, true);
}

void Application::cbQuit()
{
    QCoreApplication::quit();
}

void Application::createMenuProviderAndActions()
{
    // Must come before the connections below: without a provider menuAction() returns null, and
    // there would be no action to connect.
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
    // Queued, as for Help: the slot runs from the event loop after the trigger has returned, while
    // the connections without this argument run inside the trigger.
    ZU_CONNECT(menuAction(Providers::MenuActionId::UpdateEmergencyAddress), &QAction::triggered, this,
        &Application::cbActionUpdateEmergencyAddress, Qt::QueuedConnection);
    ZU_CONNECT(menuAction(Providers::MenuActionId::About), &QAction::triggered, this, &Application::cbActionAbout);
    ZU_CONNECT(
        menuAction(Providers::MenuActionId::Preferences), &QAction::triggered, this, &Application::cbActionPreferences);
}

void Application::cbUpdateEmergencyAddressFailed()
{
    m_EmergencyAddress->verificationFailed();
}

void Application::cbActionPreferences()
{
    int tab = 0;
    // openPreferences() leaves the page number on the action, which is the sender here. Called
    // other than through a signal, sender() is null and page 0 is shown.
    if (QObject* action = sender()) {
        tab = action->property("tab").toInt();
        // An invalid QVariant removes the property, so a request counts once: after
        // openPreferences(3) has shown page 3, the next plain menu click finds no property and
        // toInt() gives 0.
        action->setProperty("tab", QVariant());
    }
    m_ApplicationWindows.showPreferences(
        tab, m_PreferencesWatcher, session(), m_Translators.map(), m_AddinsController, isAlwaysOnTop(), loginWindow());
}

void Application::createAddinsController()
{
    m_AddinsController = new Vorn::ApiProvider::Controller(this);
    m_AddinsController->InitializeController();
    // Before the notification: the demo's add-ins are decided already and never wait.
    Vorn::ApiProvider::DemoAddins::addFromDemo(QCoreApplication::applicationDirPath(), *m_AddinsController);
    // Without a watcher the controller still works, but is not told here of changed preferences.
    if (m_PreferencesWatcher) {
        ZU_CONNECT(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, m_AddinsController,
            &Vorn::ApiProvider::Controller::preferencesChanged);
    }
    m_ApplicationWindows.createConnectorNotification(m_AddinsController);
}

void Application::cbActionHelp()
{
    // The cast gives null both when no window of the application is active and when the active one
    // offers no help; either way nothing opens.
    if (auto* window = qobject_cast<Utils::HelpInterface*>(QApplication::activeWindow()))
        Utils::HelpInterface::showHelp(window->helpContext());
}

void Application::openPreferences(int tab)
{
    QAction* preferences = menuAction(Providers::MenuActionId::Preferences);
    if (!preferences)
        return;
    // Pages run from 0 to 5; -1 or 6 falls back to 0. The property has to be set before the
    // trigger, since cbActionPreferences() reads it during that call.
    preferences->setProperty("tab", tab >= 0 && tab <= 5 ? tab : 0);
    preferences->activate(QAction::Trigger);
}

QAction* Application::menuAction(int id) const
{
    return m_MenuActionProvider ? m_MenuActionProvider->action(id) : nullptr;
}
