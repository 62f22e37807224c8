#pragma once

#include "vorn/backend/chat_record.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Databases {
class Comms;
}
namespace Backend {
class Connection;
}
namespace Controllers {

class ChatHistory;
class CommsSessionController;
class CommunicationSession;
class XmppChat;
class XmppChatController;

// The client side of the service's chats: it gives the controller's communication sessions their
// chats and applies what the service reports to them. A chat the session does not know yet (one
// the user started, a message from someone new, a room joined) gets a session of its own, or
// joins the session the service names; a chat the user started again shows its window
// (sessionReady). A chat that ends leaves its session, and a session left with nothing goes.
// Attached to each signed-in connection; the sign-in result brings the chats up to date.
//
// A named room the user has just created asks for its configuration form, so that its
// configuration opens in create mode before anyone else comes.
//
// A room's session takes its roles from what the service tells: the user owns the room (the chat
// record), and the room is somebody's My Room when a contact's My Room chat address names it (the
// user's own contact for the user's room); that owner is then the session's contact.
class ChatEndpoint : public QObject
{
    Q_OBJECT
public:
    ChatEndpoint(CommsSessionController* controller, Contacts::Contacts* contacts, QObject* parent);

    // The user's IM address: the sender of the user's messages.
    void setOwnAddress(const QString& address) { m_OwnAddress = address; }
    QString ownAddress() const { return m_OwnAddress; }
    void setXmppChatController(XmppChatController* controller);
    // The history the chats write to and read back from (null: none is kept).
    void setCommsDb(Vorn::Databases::Comms* database);
    ChatHistory* history() const { return m_History; }

    void attach(Vorn::Backend::Connection* connection);
    // The chats of the moment: others the sessions still have ended meanwhile.
    void load(const QList<Vorn::Backend::ChatRecord>& chats);

    // The chat of the session; null without one.
    XmppChat* chatOf(int sessionId) const;
    // The chat of a party or room; null without one.
    XmppChat* chatWith(const QString& address) const;

    void apply(const Vorn::Backend::ChatRecord& chat);
    void receive(const Vorn::Backend::ChatRecord& chat, const Vorn::Backend::ChatMessageRecord& message);
    void messageStatusChanged(int sessionId, const QString& messageId, int status);
    void typersChanged(int sessionId, const QStringList& typers);
    void end(int sessionId, int reason);

private:
    // The session of the chat: found, or made with its chat (prepared before it is announced).
    CommunicationSession* sessionFor(const Vorn::Backend::ChatRecord& chat, bool* created);
    XmppChat* makeChat(CommunicationSession* session, const Vorn::Backend::ChatRecord& chat);
    Contacts::IContact* partyOf(const Vorn::Backend::ChatRecord& chat, QObject* owner) const;
    // Who invited the user into the room the chat is, as the user knows them: a contact by name,
    // anyone else by address; empty for a chat nobody invited the user to.
    QString inviterOf(const Vorn::Backend::ChatRecord& chat) const;
    // The contact whose My Room the room is; null for any other room.
    Contacts::IContact* myRoomOwner(const QString& roomJid) const;
    void applyRoles(CommunicationSession* session, const Vorn::Backend::ChatRecord& chat) const;

    QPointer<CommsSessionController> m_Controller;
    QPointer<Contacts::Contacts> m_Contacts;
    QPointer<XmppChatController> m_Rooms;
    ChatHistory* m_History; // child
    QString m_OwnAddress;
    QList<QMetaObject::Connection> m_Connections;
};

} // namespace Controllers
} // namespace Vorn
