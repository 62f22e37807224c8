#pragma once

#include "vorn/data/message_data.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include <functional>

namespace Vorn {
namespace Databases {
class Comms;
}
namespace Models {

// The messages of one chat, oldest first: those of the history range asked for (getMessagesFrom),
// then those of the conversation under way. QML registers it as "MessageModel" for its ages.
class ChatModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

public:
    // How far back the history goes, in days; Current: the conversation under way only.
    enum MessageAge {
        Current = 0,
        Yesterday = 1,
        LastWeek = 7,
        LastMonth = 31,
        All = -1,
    };
    Q_ENUM(MessageAge)

    enum Roles {
        IdRole = Qt::UserRole + 1,
        TextRole,
        SenderRole,
        TimeRole,
        DirectionRole,
        StatusRole,
        FirstMessageRole,
    };

    // The history of a chat, for an age, oldest first.
    using HistorySource = std::function<QList<Vorn::Data::Message::Data>(int age)>;
    // Whether the model still wants what a reading of the service's history brings.
    using Wanted = std::function<bool()>;
    // Reads the service's history of a chat back to an age: its batches come later through
    // addHistory, as long as they are wanted.
    using RemoteHistory = std::function<void(int age, Wanted wanted)>;

    explicit ChatModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Vorn::Data::Message::Data>& getMessages() const { return m_Messages; }
    // The newest message; a default one (empty text) without messages.
    Vorn::Data::Message::Data lastMessage() const;
    int historyAge() const { return m_Age; }
    // Reads the history back to the age (MessageAge or a number of days) and resets the model; each
    // batch of the service's history that addHistory brings later resets it once more.
    Q_INVOKABLE void getMessagesFrom(int age);
    // Messages that arrived since the user last read the chat.
    int unreadCount() const { return m_Unread; }
    Q_INVOKABLE void setMessagesRead(bool group);
    // Forgets every message, here, in the history and in the service's history.
    Q_INVOKABLE void deleteHistory();

    // Platform side: where the history comes from, and what deleting it does there.
    void setHistorySource(HistorySource source, std::function<void()> eraseHistory);
    void setRemoteHistory(RemoteHistory remote, std::function<void()> eraseRemote)
    {
        m_Remote = std::move(remote);
        m_EraseRemote = std::move(eraseRemote);
    }
    // A new message of the conversation: messageAdded.
    void appendMessage(Vorn::Data::Message::Data message);
    // Some of the service's history, oldest first, each batch older than the one before: those not
    // held yet join by time; resets.
    void addHistory(const QList<Vorn::Data::Message::Data>& remote);
    // The message's status changed: messageUpdated; false for an unknown id.
    bool updateStatus(const QString& id, int status);
    // messageRemoved; false for an unknown id.
    bool removeMessage(const QString& id);
    // Asks the page to tell the user how to add people (a new group chat).
    void requestAddUsersInfo() { emit showAddUsersInfo(); }

signals:
    void messageAdded(int index, Vorn::Data::Message::Data& message);
    void messageRemoved(int index, Vorn::Data::Message::Data& message);
    void messageUpdated(int index, Vorn::Data::Message::Data& message);
    void showAddUsersInfo();
    void unreadCountChanged();

private:
    int indexOf(const QString& id) const;
    // Whether the message opens a run of one sender after the one before it.
    static bool opensRun(const Vorn::Data::Message::Data* previous, const Vorn::Data::Message::Data& message);
    void setUnread(int count);
    // Replaces the messages by these (each once, by time) and resets.
    void resetTo(QList<Vorn::Data::Message::Data> messages);

    QList<Vorn::Data::Message::Data> m_Messages;
    QList<Vorn::Data::Message::Data> m_Current; // the conversation under way
    int m_Age = Current;
    int m_Unread = 0;
    int m_Reading = 0; // counts the readings: an answer for an older one is of no use
    HistorySource m_History;
    std::function<void()> m_EraseHistory;
    RemoteHistory m_Remote;
    std::function<void()> m_EraseRemote;
};

} // namespace Models
} // namespace Vorn
