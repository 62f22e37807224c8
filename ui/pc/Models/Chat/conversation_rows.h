#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace Models {
namespace Chat {

// The rows of the chat page that depend on the entry before: a date row on a new day, a sender row
// on a new sender, and the one-line notices; with the participants' names, which come from outside
// and are escaped in every row.
class ConversationRows
{
    Q_DECLARE_TR_FUNCTIONS(Models::Chat::MessageModel)

public:
    // Where the conversation has come to: the last entry's sender and day, which the next entry's
    // rows compare with. An entry leaves it by one of the two rules below, which the page's older
    // blocks also follow to learn where each of them starts.
    struct Position
    {
        QString sender;
        QDateTime date;

        void passMessage(const QString& senderId, const QDateTime& stamp)
        {
            sender = senderId;
            date = stamp;
        }
        // A transfer's sender is known by its class id; a transfer of no known time keeps the day.
        void passTransfer(const QString& senderClassId, const QDateTime& stamp)
        {
            sender = senderClassId;
            if (!stamp.isNull())
                date = stamp;
        }
    };

    ConversationRows();

    // Empty while the day is the last entry's.
    QString dateRow(const QDateTime& stamp) const;
    QString senderRow(bool local, const QString& senderId, const QString& name, const QDateTime& stamp) const;
    static QString notice(const QString& text);
    // A notice whose text takes an outside name and the time of day.
    static QString timedNotice(const QString& text, const QString& name);

    const QString& lastSender() const { return m_Position.sender; }
    const Position& position() const { return m_Position; }
    void setPosition(const Position& position) { m_Position = position; }
    void passMessage(const QString& senderId, const QDateTime& stamp) { m_Position.passMessage(senderId, stamp); }
    void passTransfer(const QString& senderClassId, const QDateTime& stamp)
    {
        m_Position.passTransfer(senderClassId, stamp);
    }

    const QString& ownName() const { return m_OwnName; }
    void setOwnName(const QString& name) { m_OwnName = name; }
    // A sender without a participant's name goes by the name its message gave (a room's nickname),
    // else by its id.
    QString displayNameOf(const QString& id, const QString& messageName = QString()) const;
    QString nameOf(bool local, const QString& id, const QString& messageName = QString()) const
    {
        return local ? m_OwnName : displayNameOf(id, messageName);
    }
    void setName(const QString& id, const QString& name) { m_Names.insert(id, name); }
    const QHash<QString, QString>& names() const { return m_Names; }

private:
    QHash<QString, QString> m_Names;
    QString m_OwnName;
    Position m_Position;
};

} // namespace Chat
} // namespace Models
