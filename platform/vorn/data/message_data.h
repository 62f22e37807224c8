#pragma once

#include "vorn/backend/chat_record.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Vorn {
namespace Data {
namespace Message {

// One chat message as the chat model holds it: a value, copied freely. QML reads its enumerations
// under the name "Message".
class Data
{
    Q_GADGET

public:
    enum Direction {
        Outgoing = 0, // sent by the user
        Incoming = 1,
    };
    Q_ENUM(Direction)
    // Status flags, the back ends' (Backend::ChatMessageRecord::Status).
    enum Status {
        Pending = Backend::ChatMessageRecord::Pending,
        Sent = Backend::ChatMessageRecord::Sent,
        TimedOut = Backend::ChatMessageRecord::TimedOut,
        Delivered = Backend::ChatMessageRecord::Delivered,
    };
    Q_ENUM(Status)

    Data() = default;
    Data(const QString& id, Direction direction, const QDateTime& timeStamp, const QString& senderId,
        const QString& text, int status = Pending);

    QString id() const { return m_Id; }
    int direction() const { return m_Direction; }
    QDateTime timeStamp() const { return m_TimeStamp; }
    // The sender's address as the service gives it (the user's own for an outgoing message).
    QString senderId() const { return m_SenderId; }
    // The sender's name as the service knows it; may be empty.
    QString senderName() const { return m_SenderName; }
    void setSenderName(const QString& name) { m_SenderName = name; }
    // Plain text, never markup.
    QString text() const { return m_Text; }
    int status() const { return m_Status; }
    void setStatus(int status) { m_Status = status; }
    bool isDelivered() const { return m_Status & Delivered; }
    bool hasTimedOut() const { return m_Status & TimedOut; }
    // The message opens a run of messages from one sender (set by the chat model).
    bool getIsFirstMessage() const { return m_First; }
    void setIsFirstMessage(bool first) { m_First = first; }

    bool operator==(const Data& other) const;

private:
    QString m_Id;
    int m_Direction = Outgoing;
    QDateTime m_TimeStamp;
    QString m_SenderId;
    QString m_SenderName;
    QString m_Text;
    int m_Status = Pending;
    bool m_First = true;
};

} // namespace Message
} // namespace Data
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Data::Message::Data)
