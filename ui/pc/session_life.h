#pragma once

#include "Utils/windowing/owned_window.h"
#include "vorn/databases/comms.h"

#include <QDir>
#include <QObject>

#include <memory>

class EmergencyAddress;
class NotificationManager;
class QAction;
class SessionEndNotices;
class SessionScope;
class SignIn;
class ApplicationWindows;
class Tray;

namespace Preferences {
class Watcher;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace QML {
class CallSettings;
}
namespace Utils {
class ZarnUrlHandler;
}
namespace Vorn {
class Client;
namespace ApiProvider {
class Controller;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

// The life of the signed-in session: builds the session's scope when the client opens a session,
// in the set-up's order, and ends it when the session closes or the user signs out; holds what
// the session finds waiting (a room-join link, the history database) and the call-settings-only
// mode's one window.
class SessionLife : public QObject
{
    Q_OBJECT
public:
    // The whole run's objects the session uses: the application's, which outlive this.
    struct WholeRun
    {
        Vorn::Client* client = nullptr;
        Providers::MenuActionProvider* menuActions = nullptr;
        Preferences::Watcher* watcher = nullptr;
        Vorn::ApiProvider::Controller* addins = nullptr;
        EmergencyAddress* emergencyAddress = nullptr;
        NotificationManager* notifications = nullptr;
        SignIn* signIn = nullptr;
        ApplicationWindows* applicationWindows = nullptr;
        SessionEndNotices* endNotices = nullptr;
        Tray* tray = nullptr;
    };

    SessionLife();
    ~SessionLife() override;

    // Once the whole run's objects exist, before the first session.
    void setWholeRun(const WholeRun& run);

    // Null without a session, and while it is torn down.
    SessionScope* scope() const { return m_SessionScope.get(); }
    Vorn::Sessions::SessionManagerBase* session() const;
    Providers::Factory* factory() const;
    // The session factory's choice; false without a session.
    bool isAlwaysOnTop() const;
    Vorn::Databases::Comms& commsDatabase() { return m_CommsDatabase; }
    // The handler of the most recent room-join link, or null.
    Utils::ZarnUrlHandler* zarnUrlHandler() const;
    // A link from the command line or another process is confirmed by the user before it acts.
    void handleZarnLink(const QString& payload, bool fromOutside);

    // The session's commands; none does anything without a session.
    // Always on Top: the session's open windows follow the stored choice.
    void followAlwaysOnTop();
    // The session's contact card for a new contact.
    void showNewContactCard();
    // The session's emergency-address verification when it has one, else its page in the browser.
    void updateEmergencyAddress();
    // Like a "--zarn:" argument, but only while signed in with the user's own My Room ready.
    void handleClickedLink(const QString& payload);

    // The client's session opened: its objects, built in the set-up's order.
    void open(Vorn::Sessions::SessionManagerBase& session);
    // The session closed: its objects go and the login window comes back.
    void close();
    // Sign Out, Exit and the service's forced ends: the main window goes and the login window
    // signs out or quits.
    void startLogout(bool exit);
    void ensureUserSettingsDirExists(QDir& dir, const QString& user);
    // Tells the session's call engine the primary screen's size.
    void tellScreenSize();

public slots:
    // The session's report of the days until the service-interface password expires.
    void ivqCredentialsDaysLeft(int days);

signals:
    // What the session's windows ask of the application.
    void zarnLinkClicked(const QString& payload);
    void sessionDebugWindowRequested();
    void preferenceActivated(int tab);
    // Always on Top, once the session's main window has stored the choice.
    void alwaysOnTopTriggered();

private:
    // Configuration id 0: the session only edits call settings.
    void runCallSettingsOnly(Vorn::Sessions::SessionManagerBase& session);
    // Set-up steps that wire the main window and the communications-session controller to the
    // application and the preferences.
    void connectMainWindow();
    void connectCommsSessionController();
    QAction* menuAction(int id) const;

    WholeRun m_Run;
    // C++ destroys them bottom-up, the scope first; the application holds this after its other
    // members, so all of them go before the rest of the run's objects.
    // Set at each sign-in.
    QDir m_UserSettingsDir;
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
