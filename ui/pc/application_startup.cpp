/*
 * Brings the application up in one fixed sequence: directories and logging first, then the cipher,
 * the configuration container and the client that depend on them, then the login window, tray and
 * notifications, and last the wiring of the session's life. Later steps use pointers that earlier
 * ones set, so the order matters. A fatal step shows a box and ends the sequence with false. From
 * then on the program runs on the signals connected here, which carry the client's events to the
 * application, the window manager, the notifications and the prompts.
 */
#include "application.h"

#include "Dialogs/message_window.h"
#include "Providers/menu_action_provider.h"
#include "Utils/settings/preferences_watcher.h"
#include "Utils/settings/theme.h"
#include "Utils/windowing/window_manager.h"
#include "font_warm_up.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/login_window.h"
#include "libqml/window/qml_view.h"
#include "notification_manager.h"
#include "os/local_time_zone.h"
#include "service_prompts.h"
#include "startup_environment.h"
#include "startup_files.h"
#include "vorn/backend/plugin_service.h"
#include "vorn/client.h"
#include "vorn/configuration/config_container.h"
#include "vorn/configuration/configuration_key.h"
#include "vorn/contacts/icontact.h"
#include "vorn/ldap/directory.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"
#include "vorn/utils/path.h"
#include "vorn/utils/system_info.h"
#include "vorn/utils/user_agent.h"
#include "vorn/xmpp/service.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QIcon>
#include <QScreen>
#include <QSettings>

namespace {

// When the login window draws no frame sooner (it may stay hidden), the ciphers are logged then.
constexpr int CiphersLogLatestMs = 2000;

} // namespace

bool Application::initialize()
{
    const QString installDir = QCoreApplication::applicationDirPath();
    // The font configuration loads beside the steps up to the login window, whose form lays out text.
    FontWarmUp fonts;

    StartupEnvironment::readApplicationNames();
    // Local times follow the system's zone when it is set anew.
    new Os::LocalTimeZone(this);
    // The form compiles on the engine's loader thread during the steps up to the login window.
    QML::LoginWindow::preloadForm();
    const QString dataDir = Vorn::Utils::Path::writableDataPath();
    // The migration runs before the log directories, seeded settings and credentials path come
    // into use, so it meets the directory as the last run left it.
    StartupFiles::migrateDataDirectory(dataDir);
    Vorn::Utils::Path::makePrivateDirectory(dataDir);
    StartupFiles::setupLogDirectories(dataDir);
    enableBasicLogging(StartupFiles::loggingEnabledAtStart());
    StartupEnvironment::chooseWebEngineSandbox();
    StartupEnvironment::chooseWebEngineProcesses();
    // Placed after logging is switched on and before the cipher, client and windows are made, so
    // that a crash in those later steps can already be reported.
    StartupEnvironment::installCrashReporter(
        this, restartArguments(QCoreApplication::arguments().mid(1)), QString::fromLatin1(Version));
    // The program lives on in the tray, so closing its last window, such as the login window, must
    // not quit it.
    setQuitOnLastWindowClosed(false);
    const QString settingsDir = StartupFiles::settingsDirectory(installDir);
    initializeCipher(settingsDir);
    StartupEnvironment::publishClientPath();
    StartupFiles::seedUserSettings(dataDir);
    // Each kind of settings has its own root: Data and Proxy share the user's data directory,
    // Installation is the shipped settings directory, and Theme is the root of the resources built
    // into the program.
    Vorn::Settings::setPath(Vorn::Settings::Data, dataDir);
    Vorn::Settings::setPath(Vorn::Settings::Proxy, dataDir);

    // A missing key only logged an error in initializeCipher, but a missing settings directory is
    // fatal, because the installation settings are read from there.
    if (!QDir(settingsDir).exists()) {
        ZU_LOG_FATAL << "Couldn't find UI settings file";
        return fail(tr("UI setting error"), tr("Couldn't find UI settings file"));
    }
    Vorn::Settings::setPath(Vorn::Settings::Installation, settingsDir);
    Vorn::Settings::setPath(Vorn::Settings::Theme, QStringLiteral(":/"));

    // Stays between the cipher and the client: the container is built with m_Cipher, and
    // createClient passes the container on.
    createConfigContainer(dataDir);
    Vorn::Utils::SystemInfo::logSystemData();

    if (!createClient(dataDir)) {
        ZU_LOG_FATAL << "Initialization of the application failed!";
        return fail(tr("Initialization Error"), tr("Initialization of the application failed!"));
    }

    // Made before setWholeRun and connectSessionLife, which both pass this pointer on and would
    // otherwise pass null.
    m_PreferencesWatcher = Preferences::Watcher::create(this);

    // No call to fail() here, since loadTheme has already shown its own box and a second one would
    // follow it.
    if (!loadTheme())
        return false;

    setWindowIcon(QIcon(QStringLiteral(":/app_icon.ico")));

    // The client's signals are connected before the login window exists, so the first sign-in
    // already finds its slots in place.
    connectClientSignals();
    watchScreens();
    fonts.wait();
    m_SignIn.setWholeRun(m_Client.get(), m_MenuActionProvider, m_PreferencesWatcher);
    if (!m_SignIn.createLoginWindow()) {
        ZU_LOG_FATAL << "Unable to initialize login window!";
        return fail(tr("Initialization error"), tr("Unable to initialize login window!"));
    }
    createTray();
    createNotificationManager();

    m_Translators.installStartupLanguage();
    StartupEnvironment::registerUrlScheme(true);
    createAddinsController();
    // Has to follow createTray, createNotificationManager and createAddinsController, because it
    // reads the pointers they set; called earlier, it would hand over nulls.
    connectSessionLife();
    m_SignIn.showLoginWindow(true);
    // Listing the ciphers loads the TLS library, which takes longer than drawing the login window.
    m_SignIn.loginWindow()->view()->afterNextFrame(
        this, [] { StartupEnvironment::logSupportedCiphers(); }, CiphersLogLatestMs);

    // Connected last, so a message from a second start is handled only once the windows, tray and
    // session life are in place.
    ZU_CONNECT(this, &QtSingleApplication::messageReceived, this, &Application::onMessageReceived);
    ZU_LOG_INFO << "Application initialization is complete. User agent is: " << Vorn::Utils::userAgent();
    return true;
}

// The constant false lets a failed step show its box and leave initialize() in one statement. The
// title "Initialization error" appears as the application name, a colon and then that text.
bool Application::fail(const QString& title, const QString& text)
{
    showCritical(applicationName() + QLatin1String(": ") + title, text);
    return false;
}

void Application::showCritical(const QString& title, const QString& text)
{
    // The box has no parent window, since most failures come before the login window is made.
    Dialogs::MessageWindow::execCritical(title, text, isAlwaysOnTop(), QDialogButtonBox::Ok, nullptr);
}

void Application::watchScreens()
{
    // The lambda may keep the bare screen pointer, because it runs only on that screen's own
    // signal, and Qt drops the connection when the screen is destroyed. The index is looked up at
    // each change, as it can shift when screens come and go: the second of two screens gives 1.
    const auto watch = [this](QScreen* screen) {
        ZU_CONNECT(screen, &QScreen::geometryChanged, this,
            [this, screen] { screenResized(int(QGuiApplication::screens().indexOf(screen))); });
    };
    const auto screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        watch(screen);
    // The signal passes the new screen straight to the same lambda, so a monitor plugged in later
    // is watched like those present at the start.
    ZU_CONNECT(this, &QGuiApplication::screenAdded, this, watch);
    // A different primary screen can have another size without any geometry change, so it needs
    // its own connection. The 0 is a filler, because screenResized ignores its argument.
    ZU_CONNECT(this, &QGuiApplication::primaryScreenChanged, this, [this] { screenResized(0); });
}

void Application::initializeCipher(const QString& settingsDir)
{
    // The key comes with the installation's settings and is never shown or logged. Without it
    // the cipher stays unusable and no configuration deciphers.
    QByteArray key = Vorn::Configuration::readConfigurationKey(settingsDir + StartupFiles::settingsFileName());
    // The method returns nothing, so initialize() carries on without a key, and the log line is
    // the only sign of it at this point.
    if (key.isEmpty()) {
        ZU_LOG_ERROR << "Configuration key missing or malformed in the installation settings";
        return;
    }
    m_Cipher.Initialize(Zu::Bytes::Copy(key.constData(), size_t(key.size())), Zu::Crypto::Blowfish::CBC);
    // Overwrites the key in this buffer before its memory is released. It must come after
    // Initialize, which still reads these bytes.
    key.fill('\0');
}

void Application::createConfigContainer(const QString& dataDir)
{
    const QString installDir = QCoreApplication::applicationDirPath();
    // The container reads the data directory, else the installation directory, else its parent.
    m_ConfigContainer = new Vorn::ConfigContainer(m_Cipher, dataDir, installDir, this);
}

bool Application::createClient(const QString& dataDir)
{
    // The client receives the Sign Out and Exit actions themselves, so the menu actions have to
    // exist before this step.
    m_Client = std::make_unique<Vorn::Client>(menuAction(Providers::MenuActionId::SignOut),
        menuAction(Providers::MenuActionId::Exit), QCoreApplication::applicationDirPath());
    m_Client->setDefaultService(&Vorn::Sim::Service::demo);
    // A login address "xmpp://host[:port]" signs in to the user's own XMPP server.
    m_Client->setSchemeService(QStringLiteral("xmpp"), new Vorn::Xmpp::Service(m_Client.get()));
    // A login address "sip://registrar..." registers with the user's own SIP server; its back end and
    // liblinphone come from a plugin loaded at the first such sign-in.
    m_Client->setSchemeService(QStringLiteral("sip"),
        new Vorn::Backend::PluginService(QStringLiteral("zarn_sip"),
            {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"))}, m_Client.get()));
    // The corporate directory a configuration names is an LDAP server.
    m_Client->setCorporateDirectory(&Vorn::Ldap::Directory::open);
    // Signal to signal: the client emits its own signal of the same name whenever the application
    // does, with no slot in between.
    ZU_CONNECT(this, SIGNAL(advancedLoggingEnabled(bool)), m_Client.get(), SIGNAL(advancedLoggingEnabled(bool)));
    ZU_CONNECT(this, SIGNAL(clearLogs()), m_Client.get(), SIGNAL(clearLogs()));
    // Comes last, so the services, the corporate directory and the forwarded signals are set
    // before the client starts up. Its result decides whether initialize() goes on.
    return m_Client->Initialize(
        m_ConfigContainer, StartupFiles::withSlash(dataDir) + QLatin1String("credentials.dat"), m_Cipher);
}

bool Application::loadTheme()
{
    QString lookedIn;
    QString defaultName;
    // Both strings are handed over to be filled in, and are used only in the message about a theme
    // that was not found.
    if (Utils::Theme::registerStartupTheme(&lookedIn, &defaultName))
        return true;
    // This box alone carries no application-name prefix.
    showCritical(tr("Theme Loading Error"),
        tr("Default theme not found. Please reinstall the client.\n Looked in %1 and %2").arg(lookedIn, defaultName));
    return false;
}

void Application::connectClientSignals()
{
    // SIGNAL and SLOT are matched as text at run time, so the parameter types keep their full
    // namespaces; a shortened name would compile and then fail to connect.
    ZU_CONNECT(m_Client.get(), SIGNAL(sessionClosed(Vorn::Sessions::SessionManagerBase&)), this,
        SLOT(cbSessionClosed(Vorn::Sessions::SessionManagerBase&)));
    // Slots on one signal run in the order of their connection: the application closes the
    // session's life first, then the window manager is told, and the notification manager,
    // connected later in createNotificationManager, comes last.
    ZU_CONNECT(m_Client.get(), SIGNAL(sessionClosed(Vorn::Sessions::SessionManagerBase&)), &m_WindowManager,
        SLOT(cbSessionClosed()));
    // Exit ends the session as Sign Out does, so the window manager must hear of both.
    for (int id : {Providers::MenuActionId::SignOut, Providers::MenuActionId::Exit})
        ZU_CONNECT(menuAction(id), &QAction::triggered, &m_WindowManager, &Utils::WindowManager::cbSigningOut);
    ZU_CONNECT(m_Client.get(), SIGNAL(quit()), this, SLOT(cbQuit()));
    ZU_CONNECT(m_Client.get(), SIGNAL(sessionOpened(Vorn::Sessions::SessionManagerBase&)), this,
        SLOT(cbSessionOpened(Vorn::Sessions::SessionManagerBase&)));
    ZU_CONNECT(m_Client.get(),
        SIGNAL(sessionError(Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State,
            Vorn::Sessions::SessionManagerBase::Error)),
        this,
        SLOT(cbSessionError(Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State,
            Vorn::Sessions::SessionManagerBase::Error)));
    // Direct: the directory comes back through the reference.
    ZU_CONNECT(m_Client.get(), SIGNAL(ensureUserSettingsDirExists(QDir&, const QString&)), this,
        SLOT(ensureUserSettingsDirExists(QDir&, const QString&)), Qt::DirectConnection);
    ZU_CONNECT(this, SIGNAL(disclaimerAccepted()), m_Client.get(), SIGNAL(disclaimerAccepted()));
    ZU_CONNECT(this, SIGNAL(disclaimerRejected()), m_Client.get(), SIGNAL(disclaimerRejected()));
    connectServicePrompts();
}

void Application::connectServicePrompts()
{
    // Both are passed as functions rather than values, so a prompt that appears hours later uses
    // the configuration and the Always on Top choice of that moment.
    m_ServicePrompts = std::make_unique<ServicePrompts>(
        [this]() -> const Vorn::Configuration::Config* { return getConfig(); }, [this] { return isAlwaysOnTop(); });
    ServicePrompts* prompts = m_ServicePrompts.get();
    ZU_CONNECT(m_Client.get(), &Vorn::Client::newVersionFound, prompts, &ServicePrompts::newVersionFound);
    ZU_CONNECT(
        m_Client.get(), &Vorn::Client::requestProxyCredentials, prompts, &ServicePrompts::onRequestProxyCredentials);
    ZU_CONNECT(m_Client.get(), &Vorn::Client::showDisclaimerDialog, prompts, &ServicePrompts::onShowDisclaimerDialog);
    // The user's answer goes back in two hops: the application repeats the signal, and the
    // connections made in connectClientSignals pass it to the client.
    ZU_CONNECT(prompts, &ServicePrompts::disclaimerAccepted, this, &Application::disclaimerAccepted);
    ZU_CONNECT(prompts, &ServicePrompts::disclaimerRejected, this, &Application::disclaimerRejected);
    ZU_CONNECT(prompts, &ServicePrompts::quitRequested, this, &Application::cbQuit);
}

void Application::connectSessionLife()
{
    // Every entry is a plain pointer without ownership. The objects outlive m_SessionLife, which
    // is declared last and therefore destroyed first.
    SessionLife::WholeRun run;
    run.client = m_Client.get();
    run.menuActions = m_MenuActionProvider;
    run.watcher = m_PreferencesWatcher;
    run.addins = m_AddinsController;
    run.emergencyAddress = m_EmergencyAddress;
    run.notifications = m_NotificationManager.get();
    run.signIn = &m_SignIn;
    run.applicationWindows = &m_ApplicationWindows;
    run.endNotices = &m_SessionEndNotices;
    run.tray = m_Tray.get();
    m_SessionLife.setWholeRun(run);
}

void Application::createNotificationManager()
{
    m_NotificationManager = std::make_unique<NotificationManager>();
    ZU_CONNECT(m_Client.get(), SIGNAL(sessionClosed(Vorn::Sessions::SessionManagerBase&)), m_NotificationManager.get(),
        SLOT(removeNotifications()));
    // One sign-out can call removeNotifications twice, at the click and again at sessionClosed, so
    // it has to cope with an already empty stack.
    for (int id : {Providers::MenuActionId::SignOut, Providers::MenuActionId::Exit})
        ZU_CONNECT(menuAction(id), &QAction::triggered, m_NotificationManager.get(),
            &NotificationManager::removeNotifications);
    // The incoming-communication popups are the components layer's; the stack only places them.
    m_NotificationManager->setCommsNotificationFactory(
        [](QObject* session, int type) -> QWidget* { return QML::CommunicationNotification::create(session, type); });
    m_NotificationManager->setGuestContactReader([](QWidget* widget) {
        // The cast gives null for a widget of another class, and the reader then answers with an
        // empty contact pointer, so callers must check the result.
        auto* popup = qobject_cast<QML::CommunicationNotification*>(widget);
        return popup ? popup->guestContact() : Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>();
    });
}
