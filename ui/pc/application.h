#pragma once

#include "Utils/windowing/release_guard.h"
#include "Utils/windowing/window_manager.h"
#include "application_windows.h"
#include "instance_messages.h"
#include "log_files.h"
#include "qml_drag.h"
#include "qtsingleapplication/qt_single_application.h"
#include "session_end_notices.h"
#include "session_life.h"
#include "sign_in.h"
#include "translators.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/crypto/blowfish.h"

#include <memory>

// The types of the holders' own interfaces come with their headers.
class EmergencyAddress;
class NotificationManager;
class QAction;
class ServicePrompts;
namespace Vorn {
class ConfigContainer;
}
namespace QML {
class MainWindow;
}
namespace Providers {
class DefaultCallActionProvider;
}
namespace Utils {
class CommunicationsWindowManager;
}

// The one application object: owns what lives for the whole run; the signed-in session's objects
// live in its session scope, which the session's life (SessionLife) builds and ends. The login
// window (SignIn) and the tool windows (ApplicationWindows) have holders of their own.
class Application : public QtSingleApplication
{
    Q_OBJECT
public:
    static const char* const ApplicationId;
    static const char* const Version;
    static const char* const ActivateMessage;

    Application(int& argc, char** argv);
    ~Application() override;

    // What a second start sends, and what a restart after a crash runs with (InstanceMessages).
    static QString instanceMessage(int argc, char** argv) { return InstanceMessages::instanceMessage(argc, argv); }
    static QStringList restartArguments(const QStringList& arguments)
    {
        return InstanceMessages::restartArguments(arguments);
    }

    // Prepares everything that lives for the whole run; false after a failed fatal step.
    bool initialize();

    Vorn::Configuration::Config* getConfig() const;
    Providers::MenuActionProvider* getMenuActionProvider() const { return m_MenuActionProvider; }
    bool isAlwaysOnTop() const { return m_SessionLife.isAlwaysOnTop(); }
    Vorn::Client* client() const { return m_Client.get(); }
    Preferences::Watcher* preferencesWatcher() const { return m_PreferencesWatcher; }
    const QMap<int, QPointer<QTranslator>>& translators() const { return m_Translators.map(); }
    // The handler of the most recent room-join link, or null.
    Utils::ZarnUrlHandler* zarnUrlHandler() const { return m_SessionLife.zarnUrlHandler(); }
    // The tray icon, from start-up on.
    Tray* tray() const { return m_Tray.get(); }
    // The window registry, for the whole run.
    Utils::WindowManager& windowManager() { return m_WindowManager; }
    // While no session is signed in.
    QML::LoginWindow* loginWindow() const { return m_SignIn.loginWindow(); }
    // The tool windows, each while it is open (the session debug window while it exists), else null.
    QML::About* aboutWindow() const { return m_ApplicationWindows.about(); }
    Dialogs::PreferencesWindow* preferencesWindow() const { return m_ApplicationWindows.preferences(); }
    QML::SessionDebugWindow* sessionDebugWindow() const { return m_ApplicationWindows.sessionDebugWindow(); }
    // The add-ins interface, for the whole run, and its notification of add-ins waiting for the
    // user's decision (hidden while none waits).
    Vorn::ApiProvider::Controller* addinsController() const { return m_AddinsController; }
    QML::ConnectorNotification* connectorNotification() const { return m_ApplicationWindows.connectorNotification(); }
    // What lives for the signed-in session, null without one; the accessors below read it.
    SessionScope* sessionScope() const { return m_SessionLife.scope(); }
    QML::MainWindow* mainWindow() const;
    Vorn::Sessions::SessionManagerBase* session() const { return m_SessionLife.session(); }
    Providers::Factory* factory() const { return m_SessionLife.factory(); }
    Utils::CommunicationsWindowManager* communicationsWindowManager() const;
    Providers::DefaultCallActionProvider* defaultCallActionProvider() const;
    // The communications history database, for the whole run; open while a session uses it.
    Vorn::Databases::Comms& commsDatabase() { return m_SessionLife.commsDatabase(); }

    // Loads name + ".qm" from directory into the translator of a slot (0 "ui_", 1 "qt_",
    // 2 "ui_custom_"), creating and installing it on first use.
    Q_INVOKABLE void installTranslator(int slot, const QString& name, const QString& directory)
    {
        m_Translators.install(slot, name, directory);
    }

    bool event(QEvent* e) override;

signals:
    void advancedLoggingEnabled(bool enable);
    void clearLogs();
    void disclaimerAccepted();
    void disclaimerRejected();

public slots:
    void onMessageReceived(const QString& message);
    void cbQuit();
    // The Preferences' logging page; the platform client hears of advanced logging and the
    // removal of the logs through the signals.
    void enableBasicLogging(bool enable) { LogFiles::enableBasic(enable); }
    void enableAdvancedLogging(bool enable) { emit advancedLoggingEnabled(enable); }
    void openLogFolder() { LogFiles::openFolder(); }
    void deleteLogFiles()
    {
        LogFiles::remove();
        emit clearLogs();
    }
    void cbActionHelp();
    // Always on Top: the session's open windows follow the stored choice.
    void cbAlwaysOnTop() { m_SessionLife.followAlwaysOnTop(); }
    // About: the one About window, made when none is open, shown and raised.
    void cbActionAbout() { m_ApplicationWindows.showAbout(isAlwaysOnTop()); }
    // Preferences...: the one Preferences window, made on the page the action's "tab" asks for
    // when none is open (an open one keeps its page), shown, activated and raised.
    void cbActionPreferences();
    // Add Contact: the session's contact card for a new contact.
    void cbActionAddContact() { m_SessionLife.showNewContactCard(); }
    // Update Emergency Address: the session's verification when it has one, else the session's
    // emergency-address page in the desktop browser.
    void cbActionUpdateEmergencyAddress() { m_SessionLife.updateEmergencyAddress(); }
    // A failed verification signs the user out unless the user started it from the menu.
    void cbUpdateEmergencyAddressFailed();
    // A room-join link clicked inside the program (the main window's zarnLinkClicked).
    void cbZarnLinkClicked(const QString& payload) { m_SessionLife.handleClickedLink(payload); }
    // Opens the preferences at a page (0 to 5; anything else is page 0).
    void openPreferences(int tab);
    // A screen changed (n, its index, is not used): the session's call engine learns the primary
    // screen's size again.
    void screenResized(int /*n*/) { m_SessionLife.tellScreenSize(); }

    // Session life.
    void signin(
        const QString& user, const QString& password, const Vorn::Configuration::Config* config, QString ivqAddress)
    {
        m_SignIn.signin(user, password, config, ivqAddress);
    }
    void ensureUserSettingsDirExists(QDir& dir, const QString& user)
    {
        m_SessionLife.ensureUserSettingsDirExists(dir, user);
    }
    void cbSessionOpened(Vorn::Sessions::SessionManagerBase& session);
    void cbSessionClosed(Vorn::Sessions::SessionManagerBase& session);
    void cbSessionError(Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state,
        Vorn::Sessions::SessionManagerBase::Error error);
    void showForcedLogoutDialog() { m_SessionEndNotices.forcedLogout(); }
    void showAuthorizationFailedDialog() { m_SessionEndNotices.authorizationFailed(); }
    // The session's report of the days until the service-interface password expires.
    void ivqCredentialsDaysLeft(int days) { m_SessionLife.ivqCredentialsDaysLeft(days); }
    // Sign Out, Exit and the service's forced ends.
    void startingLogout();
    // A drag asked for by QML (queued, after the mouse event): a move of data under mimeType, also
    // as UTF-8 text, showing pixmap when it is not null. Nothing happens without type or data.
    void startDrag(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap)
    {
        QmlDrag::start(mimeType, data, pixmap);
    }
    // The main window's Ctrl+Shift+N: the one session debug window, made and loaded when none
    // exists, over the signed-in session's sub-sessions, shown. Nothing without a session.
    void showSessionDebugWindow() { m_ApplicationWindows.showSessionDebugWindow(session()); }

private:
    void createMenuProviderAndActions();
    void createTray();
    void createAddinsController();

    // Start-up steps, in the order initialize() runs them.
    // Every screen's changes reach screenResized().
    void watchScreens();
    void initializeCipher(const QString& settingsDir);
    void createConfigContainer(const QString& dataDir);
    bool createClient(const QString& dataDir);
    bool loadTheme();
    void connectClientSignals();
    // The client's prompts (new version, proxy credentials, disclaimer) to their questions.
    void connectServicePrompts();
    // The session's life gets the whole run's objects it uses.
    void connectSessionLife();

    bool fail(const QString& title, const QString& text);
    void showCritical(const QString& title, const QString& text);
    void createNotificationManager();
    QAction* menuAction(int id) const;

    // C++ destroys the members bottom-up: each one may still use those declared above it while it
    // goes, so the session's objects end first and the shared QML engine last. A holder (SignIn,
    // ApplicationWindows, SessionLife) keeps its members in this order, at the place they had here.
    // Every view was built on the shared engine: it ends after the last window.
    Utils::ReleaseGuard m_SharedEngine;
    Zu::Crypto::Blowfish m_Cipher;
    // Children of the application, which deletes them after its members.
    Translators m_Translators;
    Providers::MenuActionProvider* m_MenuActionProvider = nullptr;
    Vorn::ConfigContainer* m_ConfigContainer = nullptr;
    Preferences::Watcher* m_PreferencesWatcher = nullptr;
    Vorn::ApiProvider::Controller* m_AddinsController = nullptr;
    EmergencyAddress* m_EmergencyAddress = nullptr;
    // Its hidden widget must not outlive the application, also without a client.
    Utils::ReleaseGuard m_LanguageChangeRelay;
    std::unique_ptr<Vorn::Client> m_Client;
    Utils::WindowManager m_WindowManager;
    std::unique_ptr<NotificationManager> m_NotificationManager;
    // The platform's questions to the user; reads the client's configuration when asked.
    std::unique_ptr<ServicePrompts> m_ServicePrompts;
    // The login window: its form reads the client's credentials, so it goes before the client.
    SignIn m_SignIn;
    // Not windows of the session: they stay open across sign-out and go before the QML engine.
    ApplicationWindows m_ApplicationWindows;
    // The boxes that name a session's end wait for it here.
    SessionEndNotices m_SessionEndNotices;
    // Shows the session's menus, which go before it.
    std::unique_ptr<Tray> m_Tray;
    // The history database, a link waiting for the session, the call-settings-only window and
    // the session's scope, which uses the client, the notification manager, the watcher and the
    // menu actions: goes first.
    SessionLife m_SessionLife;
};
