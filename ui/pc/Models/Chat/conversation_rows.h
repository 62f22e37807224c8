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
    ConversationRows();

    // Empty while the day is the last entry's.
    QString dateRow(const QDateTime& stamp) const;
    QString senderRow(bool local, const QString& senderId, const QString& name, const QDateTime& stamp) const;
    static QString notice(const QString& text);
    // A notice whose text takes an outside name and the time of day.
    static QString timedNotice(const QString& text, const QString& name);

    // The last entry's sender and day, which the next entry's rows compare with.
    const QString& lastSender() const { return m_LastSender; }
    void setLastSender(const QString& sender) { m_LastSender = sender; }
    void setLastDate(const QDateTime& stamp) { m_LastDate = stamp; }
    // The page starts over.
    void restart();

    const QString& ownName() const { return m_OwnName; }
    void setOwnName(const QString& name) { m_OwnName = name; }
    // A participant's name, or the id while it has none.
    QString displayNameOf(const QString& id) const;
    QString nameOf(bool local, const QString& id) const { return local ? m_OwnName : displayNameOf(id); }
    void setName(const QString& id, const QString& name) { m_Names.insert(id, name); }
    const QHash<QString, QString>& names() const { return m_Names; }

private:
    QHash<QString, QString> m_Names;
    QString m_OwnName;
    QString m_LastSender;
    QDateTime m_LastDate;
};

} // namespace Chat
} // namespace Models
