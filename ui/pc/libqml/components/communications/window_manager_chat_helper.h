#pragma once

#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_error.h"
#include "vorn/utils/shared_pointer.h"
#include "zu/core/refcounting/smart_ptr.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Dialogs {
class MessageWindow;
}
namespace Providers {
class Factory;
}
namespace QML {
class CommunicationsWindow;
}
namespace Vorn {
namespace Controllers {
class CommunicationSession;
class RoomForm;
class XmppChat;
class XmppChatController;
} // namespace Controllers
namespace Models {
class Smileys;
using SmileysPtr = Zu::Core::Refcounting::SmartPtr<Smileys>;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Dialogs {
class ConfigureRoom;
}

namespace Utils {

namespace Sounds {
class IncomingMessagePlayer;
}
class CommsPopupStack;

// The chat side of the communications-window manager: each window's chat page model, the
// incoming-chat, file-offer and guest popups with the message sound, the rooms' join errors and
// password prompt, one configuration dialog per room, room deletion, and the people a chat could
// not take. The manager's child; the main window's rooms list uses its deleteRoom.
class WindowManagerChatHelper : public QObject
{
    Q_OBJECT
public:
    WindowManagerChatHelper(CommsPopupStack* notifications, QObject* parent);
    ~WindowManagerChatHelper() override;

    // Stores what the chats need and, with the session's XMPP chat controller, wires the rooms.
    bool Initialize(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory,
        const Vorn::Models::SmileysPtr& smileys);

    // The chat page model of the window's session, when its chat starts.
    void setupChat(Vorn::Controllers::CommunicationSession* session, QML::CommunicationsWindow* window);
    // The incoming-chat or file-offer popup of a session whose window is hidden.
    void showChatNotification(Vorn::Controllers::CommunicationSession* session, CommsPopupStack* notifications,
        QML::CommunicationsWindow* window);
    // The popup of a desktop share the user is invited to watch, whose window shows without the
    // keyboard: a click on it brings the window forward (chatAccepted).
    void showShareNotification(Vorn::Controllers::CommunicationSession* session, CommsPopupStack* notifications,
        QML::CommunicationsWindow* window);
    void showGuestNotification(Vorn::Controllers::CommunicationSession* session, CommsPopupStack* notifications,
        QML::CommunicationsWindow* window, const Vorn::Contacts::ContactPtr& contact);
    // A group has no file transfer: the window's page stops following the contact's transfers.
    void detachFileTransfers(Vorn::Controllers::CommunicationSession* session, QML::CommunicationsWindow* window,
        Providers::Factory* factory);

    Sounds::IncomingMessagePlayer* messagePlayer() const { return m_MessagePlayer; }
    // The open configuration dialog of the room; null for none.
    Dialogs::ConfigureRoom* configWindow(const QString& roomJid) const;

signals:
    void passwordEntered(const QString& roomJid, const QString& password);
    void passwordEnterCanceled(const QString& roomJid);
    void roomConfigured(const QString& roomJid, const Vorn::Controllers::RoomForm& configuration);
    void projectRoomCreated();
    void chatAccepted(Vorn::Controllers::CommunicationSession* session);

public slots:
    void roomConfigAccepted(const QString& roomJid, const Vorn::Controllers::RoomForm& configuration, bool createMode);
    void roomConfigDestroyed(QObject* window);
    void handleAuthFailError(const QString& roomJid, Vorn::Controllers::ChatError::ChatRoomJoinError error);
    void xmppRoomConfigReceived(
        const QString& roomJid, const Vorn::Controllers::RoomForm& configuration, Vorn::Controllers::XmppChat* chat);
    void deleteRoom(const QString& roomJid, const QString& roomName);
    void roomDestructionFailed();
    void roomConfigurationForbidden();
    void failedToAddContacts(const QStringList& contactNames);
    void onMemberListReceived(const QString& roomJid, const QStringList& members);
    void chatNotificationAccepted();

private:
    bool alwaysOnTop() const;
    // A box that closes when the helper goes.
    void tieToHelper(Dialogs::MessageWindow* box);
    Vorn::Controllers::XmppChatController* xmppChat() const;

    CommsPopupStack* m_Notifications;
    // By lower-case room JID.
    QHash<QString, QPointer<QObject>> m_ConfigWindows;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    Sounds::IncomingMessagePlayer* m_MessagePlayer;
    Vorn::Models::SmileysPtr m_Smileys;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Vorn::Controllers::XmppChatController> m_XmppChat;
};

} // namespace Utils
