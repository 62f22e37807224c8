#pragma once

#include "Utils/windowing/owned_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/presence_request_dialog.h"
#include "vorn/models/smileys.h"

#include <QObject>
#include <QPointer>

#include <memory>

class MediaEngineConfigurator;
class NotificationManager;

namespace Preferences {
class Watcher;
}
namespace Providers {
class DefaultCallActionProvider;
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
namespace ContactNotification {
class ContactOnlinePlayer;
}
class CommunicationsWindowManager;
class ExternalServiceVerification;
class ZarnUrlHandler;
} // namespace Utils
namespace Vorn {
class Client;
namespace Databases {
class Comms;
}
namespace Models {
class Timeline;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

// Owns everything that lives for one signed-in session. The session's life (SessionLife) builds the
// session's objects through the create calls below, in the order of the session's set-up, and
// deletes the scope when the session ends; the objects then go newest first, so each one may rely on those
// built before it for its whole life. A new per-session object gets a member after the last one
// and a create call at its set-up step.
class SessionScope : public QObject
{
    Q_OBJECT
public:
    explicit SessionScope(Vorn::Sessions::SessionManagerBase& session);
    ~SessionScope() override;

    // Null once the platform has deleted the session.
    Vorn::Sessions::SessionManagerBase* session() const;
    Utils::CommunicationsWindowManager* communicationsWindowManager() const { return m_CommunicationsWindows.get(); }
    Utils::ContactNotification::ContactOnlinePlayer* contactOnlinePlayer() const { return m_ContactOnlinePlayer.get(); }
    Providers::Factory* factory() const { return m_Factory.get(); }
    // Null once the window is gone or dismissed.
    QML::MainWindow* mainWindow() const { return m_MainWindow.get(); }
    Utils::ZarnUrlHandler* zarnUrlHandler() const { return m_ZarnUrlHandler.get(); }
    Providers::DefaultCallActionProvider* defaultCallActionProvider() const { return m_DefaultCallAction.get(); }
    Utils::ExternalServiceVerification* externalServiceVerification() const { return m_Verification.get(); }
    QML::PresenceRequestDialog* presenceRequestDialog() const { return m_PresenceRequestDialog.get(); }

    // The set-up steps, in the order SessionLife::open calls them; each builds on the earlier ones.
    // The communications history database (the application's, opened for this session or not)
    // that the window manager and the main window are given.
    void setCommsDatabase(Vorn::Databases::Comms* database) { m_CommsDatabase = database; }
    void createCommunicationsWindowManager(NotificationManager* notifications, Preferences::Watcher* watcher);
    // The sound of a contact coming online, over the session's contact list.
    void createContactOnlinePlayer();
    void createFactory();
    // Wires the communications-window manager to the session and the factory (the session limit
    // closes the oldest chat-only communication), and hands it the application's menu actions.
    void initializeCommunicationsWindowManager(Providers::MenuActionProvider* menuActions);
    // Builds, wires and activates the window; showMainWindow() shows it once the login window is gone.
    void createMainWindow(Vorn::Client* client, Providers::MenuActionProvider* menuActions, bool alwaysOnTop);
    void showMainWindow(bool minimized);
    // Takes over a room-join link's handler, replacing the one held, and starts it on the session.
    void setZarnUrlHandler(std::unique_ptr<Utils::ZarnUrlHandler> handler);
    void createDefaultCallActionProvider();
    // The emergency-address verification, when the configuration asks for one (418 or 419, and
    // 421); null otherwise. It stops with the session.
    Utils::ExternalServiceVerification* createExternalServiceVerification();
    // The media settings applied to the session's media engine, when the session has one with
    // both media handlers; again once the engine has read the machine's devices.
    void createMediaEngineConfigurator(Preferences::Watcher* watcher);
    // Hidden until the first presence request arrives.
    // Its arrivals are announced by a notice of notifications (none without it).
    void createPresenceRequestDialog(bool alwaysOnTop, NotificationManager* notifications);

    // Sign Out and Exit take the main window away at once; it is deleted once the event loop runs.
    // Its history timeline stays until the session ends, so that what the sign-out ends is kept.
    void dismissMainWindow();

private:
    // The factory and the communications windows know no main window: what they report for it
    // (a contact added, a room made, a call accepted without its window) is wired here.
    void connectReportsToMainWindow(QML::MainWindow* window);

    // In creation order: C++ destroys them bottom-up, the reverse.
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    Vorn::Databases::Comms* m_CommsDatabase = nullptr; // the application's, for the whole run
    // The emoticons of the session's chats; outlives the windows that show them.
    Vorn::Models::SmileysPtr m_Smileys;
    std::unique_ptr<Utils::CommunicationsWindowManager> m_CommunicationsWindows;
    std::unique_ptr<Utils::ContactNotification::ContactOnlinePlayer> m_ContactOnlinePlayer;
    std::unique_ptr<Providers::Factory> m_Factory;
    // The dismissed main window's history, fed until the session ends; goes after the window.
    std::unique_ptr<Vorn::Models::Timeline> m_KeptTimeline;
    // Points at the factory and the communications-window manager: goes before them.
    Utils::OwnedWindow<QML::MainWindow> m_MainWindow;
    std::unique_ptr<Utils::ZarnUrlHandler> m_ZarnUrlHandler;
    std::unique_ptr<Providers::DefaultCallActionProvider> m_DefaultCallAction;
    // Built early in the set-up but depends on nothing else here.
    std::unique_ptr<Utils::ExternalServiceVerification> m_Verification;
    std::unique_ptr<MediaEngineConfigurator> m_MediaConfigurator;
    Utils::OwnedWindow<QML::PresenceRequestDialog> m_PresenceRequestDialog;
};
