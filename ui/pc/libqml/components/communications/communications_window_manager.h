#pragma once

#include "Providers/communications_windows.h"
#include "vorn/contacts/contacts.h"
#include "vorn/utils/shared_pointer.h"
#include "zu/core/refcounting/smart_ptr.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace Os {
class HeapTrim;
}
namespace Preferences {
class Watcher;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace QML {
class CommunicationsWindow;
}
namespace Vorn {
namespace Actions {
class Provider;
}
namespace Controllers {
class ChatInterface;
class CommunicationSession;
} // namespace Controllers
namespace Databases {
class Comms;
}
namespace Models {
class Smileys;
using SmileysPtr = Zu::Core::Refcounting::SmartPtr<Smileys>;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

namespace Actions {
class CommunicationsWindowMenuActions;
}
class CommsPopupStack;
class WindowManagerCallHelper;
class WindowManagerChatHelper;

// The per-session hub of the communications windows: one window per communication session the
// session's controller reports, created hidden and shown by the rules of each road (outgoing,
// incoming, state change, session ready); incoming calls go to the call helper, which owns their
// popup and ringer, and chats to the chat helper, which sets up their page and owns their popups.
// Created by the application when a session opens, without a Qt parent, and deleted when it
// closes, taking every window with it, newest first. It knows no window above its own: what the
// main window should do it reports by signals (its helpers' too), which the session scope wires.
class CommunicationsWindowManager : public Providers::CommunicationsWindows
{
    Q_OBJECT
public:
    CommunicationsWindowManager(CommsPopupStack* notifications,
        const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, Preferences::Watcher* watcher,
        Vorn::Databases::Comms* commsDb);
    ~CommunicationsWindowManager() override;

    // Wires the manager to the session; false, with nothing wired, without a session.
    bool Initialize(Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory,
        const Vorn::Models::SmileysPtr& smileys);
    // As above, the chats without emoticons.
    bool Initialize(Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory);

    // The first window, in creation order, that shows the session; null for none.
    QML::CommunicationsWindow* getCommsWindow(const Vorn::Controllers::CommunicationSession* session) const;
    // The open windows, in creation order.
    QList<QML::CommunicationsWindow*> windows() const;
    Actions::CommunicationsWindowMenuActions* getMenuActions(
        const Vorn::Controllers::CommunicationSession* session) const;
    bool anyWindowAlwaysOnTop() const override;
    // The application's menu actions, which the windows' participant menus offer (guest links,
    // My Room configuration); null for none. Windows made afterwards are given them.
    void setMenuActionProvider(Providers::MenuActionProvider* menuActions);
    // The owned helper of the calls' popups, ringer and message boxes.
    WindowManagerCallHelper* getCallHelper() const { return m_CallHelper; }
    // The owned helper of the chats' page models, popups, room prompts and dialogs.
    WindowManagerChatHelper* getChatHelper() const { return m_ChatHelper; }
    CommsPopupStack* notifications() const { return m_Notifications; }

signals:
    void primarySortFieldChanged();
    void windowVisible(bool visible, const QML::CommunicationsWindow* window);

public slots:
    // At the limit of communications: closes the oldest chat-only one the user has read, else the
    // oldest with unread messages (never one whose close is on its way).
    void closeLastSessionWithChatOnly();
    void sessionCreated(Vorn::Controllers::CommunicationSession* session, bool incoming);
    void sessionStateChanged(
        Vorn::Controllers::CommunicationSession* session, uint oldState, uint newState, bool incoming);
    void createCommsWindow(Vorn::Controllers::CommunicationSession* session);
    // Shown and activated; a call placed in the background (an add-in's) shown without the keyboard.
    void showCommsWindow(Vorn::Controllers::CommunicationSession* session);
    // A communication ready to show: shown and activated, but a share invitation without the keyboard.
    void onSessionReady(Vorn::Controllers::CommunicationSession* session);
    void onAssociatedFirstCallChanged();
    void comWindowDestroyed();
    void addParticipant(Vorn::Controllers::CommunicationSession* session, const QString& uri, int contactId);
    void displayGuestNotification(Vorn::Controllers::CommunicationSession* session, Vorn::Contacts::ContactPtr contact);
    void destroyGuestNotification(Vorn::Controllers::CommunicationSession* session, Vorn::Contacts::ContactPtr contact);
    void checkVoiceMails();
    // The sharing views' background follows the style's "darkBackground".
    void onStyleChanged();

private:
    void showPlacedInBackground(Vorn::Controllers::CommunicationSession* session, QML::CommunicationsWindow* window);
    // A conference call's window lists its parties.
    void showConferenceParties(Vorn::Controllers::CommunicationSession* session, QML::CommunicationsWindow* window);
    // With a web-collaboration controller, the style's changes reach it.
    void followShareStyle();
    // The window's share notices follow the session's sharing bit; a second back end's share lists its people.
    void updateShareNotifications(Vorn::Controllers::CommunicationSession* session, QML::CommunicationsWindow* window,
        uint oldState, uint newState);
    void wireWindow(QML::CommunicationsWindow* window);
    void showNotification(Vorn::Controllers::CommunicationSession* session);
    // The guests waiting at the session's room that no popup announces now get one.
    void showWaitingGuests(Vorn::Controllers::CommunicationSession* session);
    // The first show or the popup of a new session.
    void announce(Vorn::Controllers::CommunicationSession* session, bool incoming);
    void initVoiceMailSource();
    bool showsAtOnce() const;

    CommsPopupStack* m_Notifications;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    // In creation order; the manager owns them, and a window leaves the list when destroyed.
    QList<QML::CommunicationsWindow*> m_Windows;
    Providers::Factory* m_Factory = nullptr;
    QPointer<Providers::MenuActionProvider> m_MenuActionProvider;
    // Sessions made before their call or chat, waiting for their first state change.
    QList<QPointer<Vorn::Controllers::CommunicationSession>> m_Unannounced;
    std::unique_ptr<Vorn::Contacts::IContact> m_VoiceMailContact;
    Vorn::Sessions::SessionManagerBase* m_Session = nullptr;
    WindowManagerChatHelper* m_ChatHelper; // a child
    WindowManagerCallHelper* m_CallHelper; // a child
    Vorn::Actions::Provider* m_VoiceMailProvider = nullptr; // a child
    Os::HeapTrim* m_HeapTrim; // a child
};

} // namespace Utils
