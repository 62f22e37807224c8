#pragma once

#include "vorn/controllers/chat_error.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Models {
class ChatModel;
}
namespace Controllers {

// The chat of a communication session, as the communications windows and their panes ask it
// (QML reaches it as the session's "chat"). Controllers::XmppChat is the chat of this client.
class ChatInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isGroupChat READ isGroupChat CONSTANT)
    Q_PROPERTY(bool roomNotExistent READ roomNotExistent NOTIFY roomNotExistentChanged)
    Q_PROPERTY(bool supportsOfflineMessages READ supportsOfflineMessages CONSTANT)
    Q_PROPERTY(bool isRoomOwner READ isRoomOwner NOTIFY roomOwnerChanged)
    Q_PROPERTY(bool isTyping READ isTyping WRITE setTyping NOTIFY isTypingChanged)
    Q_PROPERTY(QString subject READ getSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString contactName READ getContactName NOTIFY contactNameChanged)
    Q_PROPERTY(QString roomAddress READ getRoomAddress CONSTANT)
    Q_PROPERTY(QStringList typers READ typers NOTIFY typersChanged)
    // What the invitation to the chat said, in the inviter's words (plain text); may be empty.
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
    // Who invited the user into the room, as the user knows them (a contact's name, else the
    // address); empty when nobody did or the service does not say.
    Q_PROPERTY(QString inviter READ inviter NOTIFY reasonChanged)
    // When the chat began, or when its last incoming message came.
    Q_PROPERTY(QDateTime timeStamp READ timeStamp NOTIFY timeStampChanged)
    // The text of the chat's last message, as a preview shows it; follows every message.
    Q_PROPERTY(QString lastMessage READ getLastMessage NOTIFY lastMessageChanged)
    // Messages that came since the user last read the chat (its model's).
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

public:
    // Why a chat closed (closed()).
    enum CloseReason {
        ClosedByUser = 0,
        ClosedByService = 1, // the service ended it (the room went, the connection ended)
        Kicked = 2,
    };
    Q_ENUM(CloseReason)

    using QObject::QObject;

    virtual bool isGroupChat() const = 0;
    // The user made the room (its window shows at once).
    virtual bool isCreatedByUser() const = 0;
    // The user has seen the chat (its window shows at once).
    virtual bool isAccepted() const = 0;
    // Marks the chat seen.
    virtual void accept() = 0;
    // Keeps the chat out of sight until the user opens it.
    virtual void setHidden(bool hidden) = 0;
    virtual bool isRoomOwner() const = 0;
    virtual QString getSubject() const = 0;
    virtual QString reason() const = 0;
    virtual QString inviter() const = 0;
    virtual QString getRoomOwnerName() const = 0;
    virtual QString getRoomAddress() const = 0;
    // The other party's name (one-to-one) or the room's.
    virtual QString getContactName() const = 0;
    // The last message of the chat's model; null without a model.
    virtual QString getLastMessage() const = 0;
    virtual int unreadCount() const = 0;
    virtual void requestRoomConfiguration() = 0;
    virtual void close() = 0;

    // The messages of the chat.
    virtual Vorn::Models::ChatModel* getChatModel() const = 0;
    // The room is gone on the service (a group chat only).
    virtual bool roomNotExistent() const = 0;
    // Messages to an offline party are kept for it.
    virtual bool supportsOfflineMessages() const = 0;
    // The user's affiliation in the room (Data::CommsSessionParticipant::ChatAffiliation: 5
    // moderator, 6 owner); 0 for a one-to-one chat.
    virtual int getOwnAffiliation() const = 0;
    // The user is typing; the other parties hear of each change.
    virtual bool isTyping() const = 0;
    virtual void setTyping(bool typing) = 0;
    // The addresses of the other parties typing now.
    virtual QStringList typers() const = 0;

    QDateTime timeStamp() const { return m_TimeStamp; }

    // Sends the text; messageSendingFailed() when it cannot go. Empty texts are not sent.
    Q_INVOKABLE virtual void sendMessage(const QString& text) = 0;
    // Removes a message (by its id) from the chat and its history.
    Q_INVOKABLE virtual void deleteMessage(const QString& messageId) = 0;

signals:
    void subjectChanged();
    void reasonChanged();
    // The room's name came or changed: its title follows.
    void contactNameChanged();
    void roomOwnerChanged();
    void kicked(const QString& kickerName);
    void roomNotExistentChanged();
    void isTypingChanged();
    void typersChanged(const QStringList& typers);
    // A file the user chose has a type the provider does not let through.
    void ftRejectedByExtension();
    // Joining the room failed (a password is wanted, the room admits members only, ...).
    void authorizationFailed(const QString& roomJid, Vorn::Controllers::ChatError::ChatRoomJoinError error);
    // A message could not be sent or was never delivered.
    void messageSendingFailed();
    // The chat ended (reason: CloseReason).
    void closed(Vorn::Controllers::ChatInterface* chat, int reason);
    void timeStampChanged();
    void lastMessageChanged();
    void unreadCountChanged();

protected:
    void setTimeStamp(const QDateTime& stamp)
    {
        if (stamp == m_TimeStamp)
            return;
        m_TimeStamp = stamp;
        emit timeStampChanged();
    }

private:
    QDateTime m_TimeStamp = QDateTime::currentDateTime();
};

} // namespace Controllers
} // namespace Vorn
