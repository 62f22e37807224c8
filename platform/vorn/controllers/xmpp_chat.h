#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/data/message_data.h"

#include <QPointer>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Controllers {

class ChatHistory;
class XmppChatController;

// The chat of a communication session: one-to-one or a room's group chat. What the user does
// (send, type, delete a message, close) is asked of the service; what the service reports (a
// message, its delivery, who types, the room's subject and owner) is applied here by the session's
// chat endpoint, or for room events by the rooms' side. Every message, whatever brought it, and
// every change of one goes into the chat history first (ChatHistory); the chat model takes what the
// history tells of this chat's.
class XmppChat : public ChatInterface
{
    Q_OBJECT

public:
    // Where the chat stands with the service (getXmppChatState()).
    enum XmppChatState {
        Joining = 1,
        Joined = 2,
        Left = 3,
        Created = 4, // the user has just made the room: its configuration creates it
    };
    Q_ENUM(XmppChatState)

    // ownAddress: the user's IM address, the sender of the user's messages.
    XmppChat(const Vorn::Backend::ChatRecord& record, Vorn::Requests::RequestChannel* requests,
        const QString& ownAddress, QObject* parent = nullptr);
    ~XmppChat() override;

    // ChatInterface.
    bool isGroupChat() const override { return m_Record.group; }
    bool isCreatedByUser() const override { return m_Record.createdByUser; }
    bool isAccepted() const override { return m_Accepted; }
    void accept() override;
    void setHidden(bool hidden) override { m_Hidden = hidden; }
    bool isRoomOwner() const override { return m_Record.roomOwner; }
    QString getSubject() const override { return m_Record.subject; }
    QString reason() const override { return m_Reason; }
    QString inviter() const override { return m_Inviter; }
    void setInviter(const QString& inviter);
    QString getRoomOwnerName() const override { return m_Record.ownerName; }
    QString getRoomAddress() const override { return m_Record.group ? m_Record.address : QString(); }
    QString getContactName() const override;
    QString getLastMessage() const override;
    int unreadCount() const override;
    void requestRoomConfiguration() override;
    void close() override;
    Vorn::Models::ChatModel* getChatModel() const override { return m_Model; }
    bool roomNotExistent() const override { return m_RoomNotExistent; }
    bool supportsOfflineMessages() const override { return m_Record.offlineMessages; }
    int getOwnAffiliation() const override;
    bool isTyping() const override { return m_Typing; }
    void setTyping(bool typing) override;
    QStringList typers() const override { return m_Typers; }
    void sendMessage(const QString& text) override;
    void deleteMessage(const QString& messageId) override;

    int getSessionId() const { return m_Record.session; }
    // The party's address (one-to-one) or the room's jid.
    QString getAddress() const { return m_Record.address; }
    bool isIncoming() const { return m_Record.incoming; }
    bool isHidden() const { return m_Hidden; }
    XmppChatState getXmppChatState() const { return m_State; }
    const Vorn::Backend::ChatRecord& record() const { return m_Record; }
    // Leaves the room (a group chat) and ends the chat: how a join that cannot go on is given up.
    void end();

    // Platform side: the rooms controller asked for room configuration; the history the messages
    // are written to and read back from (null: one of the chat's own that keeps nothing).
    void setXmppChatController(Vorn::Controllers::XmppChatController* controller);
    void setHistory(Vorn::Controllers::ChatHistory* history);
    // What the service reports.
    void apply(const Vorn::Backend::ChatRecord& record);
    void receiveMessage(const Vorn::Backend::ChatMessageRecord& message);
    void applyMessageStatus(const QString& messageId, int status);
    void applyTypers(const QStringList& typers);
    void setRoomNotExistent(bool gone);
    void setRoomOwner(bool owner, const QString& ownerName);
    void setSubject(const QString& subject);
    void notifyKicked(const QString& kickerName);
    void notifyAuthorizationFailed(Vorn::Controllers::ChatError::ChatRoomJoinError error);
    void notifyRejectedByExtension() { emit ftRejectedByExtension(); }
    // The chat ended (CloseReason): closed(), once.
    void finish(int reason);

private:
    Vorn::Data::Message::Data toData(const Vorn::Backend::ChatMessageRecord& message) const;
    QString nextMessageId();
    Vorn::Controllers::ChatHistory* history() const;
    // The model's message with the id; a default one (empty id) when it holds none.
    Vorn::Data::Message::Data heldMessage(const QString& id) const;
    // The history's changes that are this chat's reach its model.
    void listenTo(Vorn::Controllers::ChatHistory* history);
    bool isOwn(const QString& chat, int session) const;

    Vorn::Backend::ChatRecord m_Record;
    // Kept when later reports of the chat no longer carry the invitation.
    QString m_Reason;
    QString m_Inviter;
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    QString m_OwnAddress;
    Vorn::Models::ChatModel* m_Model; // child
    QPointer<Vorn::Controllers::XmppChatController> m_Rooms;
    Vorn::Controllers::ChatHistory* m_OwnHistory; // child
    QPointer<Vorn::Controllers::ChatHistory> m_History;
    QStringList m_Typers;
    XmppChatState m_State = Joined;
    int m_Sent = 0;
    bool m_Accepted = false;
    bool m_Hidden = false;
    bool m_Typing = false;
    bool m_RoomNotExistent = false;
    bool m_Ended = false;
};

} // namespace Controllers
} // namespace Vorn
