#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Controllers {

// The chat of a communication session, as the communications windows ask it. No session carries
// a chat in this client (getChatInterface() is null); the windows ask through this interface.
class ChatInterface : public QObject
{
    Q_OBJECT
public:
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
    virtual QString getRoomOwnerName() const = 0;
    virtual QString getRoomAddress() const = 0;
    // The last message of the chat's model; null without a model.
    virtual QString getLastMessage() const = 0;
    virtual void requestRoomConfiguration() = 0;
    virtual void close() = 0;

signals:
    void subjectChanged();
    void roomOwnerChanged();
    void kicked(const QString& kickerName);
};

} // namespace Controllers
} // namespace Vorn
