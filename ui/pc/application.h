#pragma once

#include "Utils/windowing/owned_window.h"
#include "Utils/windowing/release_guard.h"
#include "Utils/windowing/window_manager.h"
#include "qtsingleapplication/qt_single_application.h"
#include "session_end_notices.h"
#include "vorn/databases/comms.h"
#include "zu/crypto/blowfish.h"

#include <QDir>
#include <QMap>
#include <QPointer>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QDrag;
class NotificationManager;
class ServicePrompts;
class EmergencyAddress;
class SessionScope;
class Tray;

#include "vorn/sessions/session_manager_base.h"

namespace Vorn {
class Client;
class ConfigContainer;
namespace Configuration {
class Config;
}
} // namespace Vorn
namespace Preferences {
class Watcher;
}
namespace Vorn {
namespace ApiProvider {
class Controller;
}
} // namespace Vorn
namespace Dialogs {
class PreferencesWindow;
}
namespace QML {
class About;
class CallSettings;
class ConnectorNotification;
class LoginWindow;
class MainWindow;
class SessionDebugWindow;
} // namespace QML
namespace Providers {
class DefaultCallActionProvider;
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class CommunicationsWindowManager;
class ZarnUrlHandler;
} // namespace Utils

// The one application object: owns what lives for the whole run; the signed-in session's objects
// live in its session scope, which ending the session deletes.
class Application : public QtSingleApplication
{
    Q_OBJECT
public:
    static const char* const ApplicationId;
    static const char* const Version;
    static const char* const ActivateMessage;

    Application(int& argc, char** argv);
    ~Application() override;

    // What a second start sends to the running instance: "activate!" without arguments,
    // otherwise the arguments (never the program path) joined by single blanks.
    static QString instanceMessage(int argc, char** argv);

    // The arguments a restart after a crash runs with: the command line without its room-join
    // links and call requests, which must not act a second time unasked.
    static QStringList restartArguments(const QStringList& arguments);

    // Prepares everything that lives for the whole run; false after a failed fatal step.
    bool initialize();

    Vorn::Configuration::Config* getConfig() const;
    Providers::MenuActionProvider* getMenuActionProvider() const { return m_MenuActionProvider; }
    bool isAlwaysOnTop() const;
    Vorn::Client* client() const { return m_Client.get(); }
    Preferences::Watcher* preferencesWatcher() const { return m_PreferencesWatcher; }
    const QMap<int, QPointer<QTranslator>>& translators() const { return m_Translators; }
    // The handler of the most recent room-join link, or null.
    Utils::ZarnUrlHandler* zarnUrlHandler() const;
    // The tray icon, from start-up on.
    Tray* tray() const { return m_Tray.get(); }
    // The window registry, for the whole run.
    Utils::WindowManager& windowManager() { return m_WindowManager; }
    // While no session is signed in.
    QML::LoginWindow* loginWindow() const;
    // The About window while it is open, else null.
    QML::About* aboutWindow() const;
    // The Preferences window while it is open, else null.
    Dialogs::PreferencesWindow* preferencesWindow() const;
    // The session debug window while it exists, else null.
    QML::SessionDebugWindow* sessionDebugWindow() const;
    // The add-ins interface, for the whole run, and its notification of add-ins waiting for the
    // user's decision (hidden while none waits).
    Vorn::ApiProvider::Controller* addinsController() const { return m_AddinsController; }
    QML::ConnectorNotification* connectorNotification() const;
    // What lives for the signed-in session, null without one; the accessors below read it.
    SessionScope* sessionScope() const { return m_SessionScope.get(); }
    QML::MainWindow* mainWindow() const;
    Vorn::Sessions::SessionManagerBase* session() const;
    Providers::Factory* factory() const;
    Utils::CommunicationsWindowManager* communicationsWindowManager() const;
    Providers::DefaultCallActionProvider* defaultCallActionProvider() const;
    // The communications history database, for the whole run; open while a session uses it.
    Vorn::Databases::Comms& commsDatabase() { return m_CommsDatabase; }

    // Loads name + ".qm" from directory into the translator of a slot (0 "ui_", 1 "qt_",
    // 2 "ui_custom_"), creating and installing it on first use.
    Q_INVOKABLE void installTranslator(int slot, const QString& name, const QString& directory);

    bool event(QEvent* e) override;

    // Runs a prepared drag with the actions it may end in; tests replace the native drag loop with
    // it, and a null runner restores QDrag::exec.
    using DragRunner = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions actions)>;
    static void setDragRunner(DragRunner runner);

signals:
    void advancedLoggingEnabled(bool enable);
    void clearLogs();
    void disclaimerAccepted();
    void disclaimerRejected();

public slots:
    void onMessageReceived(const QString& message);
    void cbQuit();
    void enableBasicLogging(bool enable);
    void enableAdvancedLogging(bool enable);
    void openLogFolder();
    void deleteLogFiles();
    void cbActionHelp();
    // Always on Top: the session's open windows follow the stored choice.
    void cbAlwaysOnTop();
    // About: the one About window, made when none is open, shown and raised.
    void cbActionAbout();
    // Preferences...: the one Preferences window, made on the page the action's "tab" asks for
    // when none is open (an open one keeps its page), shown, activated and raised.
    void cbActionPreferences();
    // Add Contact: the session's contact card for a new contact.
    void cbActionAddContact();
    // Update Emergency Address: the session's verification when it has one, else the session's
    // emergency-address page in the desktop browser.
    void cbActionUpdateEmergencyAddress();
    // A failed verification signs the user out unless the user started it from the menu.
    void cbUpdateEmergencyAddressFailed();
    // A room-join link clicked inside the program (the main window's zarnLinkClicked).
    void cbZarnLinkClicked(const QString& payload);
    // Opens the preferences at a page (0 to 5; anything else is page 0).
    void openPreferences(int tab);
    // A screen changed (n, its index, is not used): the session's call engine learns the primary
    // screen's size again.
    void screenResized(int n);

    // Session life.
    void signin(
        const QString& user, const QString& password, const Vorn::Configuration::Config* config, QString ivqAddress);
    void ensureUserSettingsDirExists(QDir& dir, const QString& user);
    void cbSessionOpened(Vorn::Sessions::SessionManagerBase& session);
    void cbSessionClosed(Vorn::Sessions::SessionManagerBase& session);
    void cbSessionError(Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state,
        Vorn::Sessions::SessionManagerBase::Error error);
    void showForcedLogoutDialog();
    void showAuthorizationFailedDialog();
    // The session's report of the days until the service-interface password expires.
    void ivqCredentialsDaysLeft(int days);
    // Sign Out, Exit and the service's forced ends.
    void startingLogout();
    // A drag asked for by QML (queued, after the mouse event): a move of data under mimeType, also
    // as UTF-8 text, showing pixmap when it is not null. Nothing happens without type or data.
    void startDrag(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap);
    // The main window's Ctrl+Shift+N: the one session debug window, made and loaded when none
    // exists, over the signed-in session's sub-sessions, shown. Nothing without a session.
    void showSessionDebugWindow();

private:
    // A drag under way when the session ends is cancelled, and kept from going with its source
    // window while its own event loop still runs.
    void cancelDrag();
    void createMenuProviderAndActions();
    // A link from the command line or another process is confirmed by the user before it acts.
    void handleZarnLink(const QString& payload, bool fromOutside);
    void createTray();
    void createAddinsController();
    // Over the add-ins' waiting model, when none exists.
    void createConnectorNotification();

    // Start-up steps, in the order initialize() runs them.
    // Every screen's changes reach screenResized().
    void watchScreens();
    // Tells the session's call engine the primary screen's size.
    void tellScreenSize();
    void initializeCipher(const QString& settingsDir);
    void createConfigContainer(const QString& dataDir);
    bool createClient(const QString& dataDir);
    bool loadTheme();
    void connectClientSignals();
    // The client's prompts (new version, proxy credentials, disclaimer) to their questions.
    void connectServicePrompts();
    void chooseLanguage();

    QML::LoginWindow* createLoginWindow();
    void showLoginWindow(bool autoSignin);
    void attachPreferencesAction();
    // Set-up steps that wire the main window and the communications-session controller to the
    // application and the preferences.
    void connectMainWindow();
    void connectCommsSessionController();
    // Configuration id 0: the session only edits call settings.
    void runCallSettingsOnly(Vorn::Sessions::SessionManagerBase& session);

    bool fail(const QString& title, const QString& text);
    void showCritical(const QString& title, const QString& text);
    void createNotificationManager();
    QAction* menuAction(int id) const;

    // C++ destroys the members bottom-up: each one may still use those declared above it while it
    // goes, so the session's objects end first and the shared QML engine last.
    // Every view was built on the shared engine: it ends after the last window.
    Utils::ReleaseGuard m_SharedEngine;
    Zu::Crypto::Blowfish m_Cipher;
    QDir m_UserSettingsDir;
    // Children of the application, which deletes them after its members.
    QMap<int, QPointer<QTranslator>> m_Translators;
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
    // Its form reads the client's credentials: goes before the client.
    Utils::OwnedWindow<QML::LoginWindow> m_LoginWindow;
    // Not a window of the session: it stays open across sign-out and goes before the QML engine.
    Utils::OwnedWindow<QML::About> m_AboutWindow;
    // Also its connector list lives on the QML engine.
    Utils::OwnedWindow<Dialogs::PreferencesWindow> m_PreferencesWindow;
    Utils::OwnedWindow<QML::ConnectorNotification> m_ConnectorNotification;
    // Outlives sessions (it empties when its session's model goes); its scene is on the QML engine.
    Utils::OwnedWindow<QML::SessionDebugWindow> m_SessionDebugWindow;
    // The boxes that name a session's end wait for it here.
    SessionEndNotices m_SessionEndNotices;
    // Shows the session's menus, which go before it.
    std::unique_ptr<Tray> m_Tray;
    // The session's windows write to it until they go.
    Vorn::Databases::Comms m_CommsDatabase;
    // A room-join link that came before the session; the session's scope takes it over.
    std::unique_ptr<Utils::ZarnUrlHandler> m_ZarnUrlHandler;
    // Call-settings-only mode: the session's one window. Its end signs out; the application's own
    // end takes it without that.
    Utils::OwnedWindow<QML::CallSettings> m_CallSettingsOnlyWindow;
    // Uses the client, the notification manager, the watcher and the menu actions: goes first.
    std::unique_ptr<SessionScope> m_SessionScope;
};
