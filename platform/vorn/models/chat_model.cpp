/*
 * Shows one conversation merged from three sources: the stored history, the messages added since
 * the model was made, and batches from the service. The added messages are also held in m_Current,
 * so they survive when getMessagesFrom() rebuilds the list for another age. Each rebuild goes
 * through resetTo(), which removes duplicates by id, sorts by time and marks where a run of
 * messages begins. A counter of readings lets a remote reading find out that its result is no
 * longer wanted.
 */
#include "vorn/models/chat_model.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace Vorn {
namespace Models {

using Vorn::Data::Message::Data;

ChatModel::ChatModel(QObject* parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<Data>("Vorn::Data::Message::Data");
}

int ChatModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Messages.size();
}

QVariant ChatModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Data& message = m_Messages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return message.text();
    case IdRole:
        return message.id();
    case SenderRole:
        return message.senderId();
    case TimeRole:
        return message.timeStamp();
    case DirectionRole:
        return message.direction();
    case StatusRole:
        return message.status();
    case FirstMessageRole:
        return message.getIsFirstMessage();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ChatModel::roleNames() const
{
    return {{IdRole, "messageId"}, {TextRole, "text"}, {SenderRole, "sender"}, {TimeRole, "time"},
        {DirectionRole, "direction"}, {StatusRole, "status"}, {FirstMessageRole, "firstMessage"}};
}

Data ChatModel::lastMessage() const
{
    return m_Messages.isEmpty() ? Data() : m_Messages.last();
}

// A run is a stretch of messages with the same direction and sender. After an incoming message
// from "anna", one from "Anna" continues the run, and an outgoing one opens a new run.
bool ChatModel::opensRun(const Data* previous, const Data& message)
{
    return !previous || previous->direction() != message.direction()
        || previous->senderId().compare(message.senderId(), Qt::CaseInsensitive) != 0;
}

void ChatModel::getMessagesFrom(int age)
{
    m_Age = age;
    // Each reading takes its own number. If reading 4 is still waiting when another age is chosen,
    // m_Reading becomes 5 and the check given to reading 4 turns false.
    const int reading = ++m_Reading;
    // Done before the remote reading starts, since addHistory() merges its batch into the rows
    // already there. For Current just the messages in m_Current remain.
    resetTo(m_History && age != Current ? m_History(age) : QList<Data>());
    if (!m_Remote || age == Current)
        return;
    QPointer<ChatModel> guarded(this);
    m_Remote(age, [guarded, reading] { return guarded && guarded->m_Reading == reading; });
}

void ChatModel::addHistory(const QList<Data>& remote)
{
    QSet<QString> held;
    held.reserve(m_Messages.size() + remote.size());
    for (const Data& message : qAsConst(m_Messages))
        held.insert(message.id());
    // The service's batches come newest first: one goes before what is held at the same second.
    QList<Data> messages;
    for (const Data& message : remote) {
        if (!held.contains(message.id())) {
            // Noted at once, so an id repeated within the batch is also taken once.
            held.insert(message.id());
            messages.append(message);
        }
    }
    if (messages.isEmpty())
        return;
    messages.append(m_Messages);
    resetTo(messages);
}

void ChatModel::resetTo(QList<Data> messages)
{
    // The conversation under way is written to the history as it goes: take each message once.
    QSet<QString> held;
    held.reserve(messages.size());
    for (const Data& message : qAsConst(messages))
        held.insert(message.id());
    // With ids 1, 2, 3 passed in and 3, 4 in m_Current the result is 1, 2, 3, 4, and the copy of 3
    // that was passed in is the one kept.
    for (const Data& message : qAsConst(m_Current)) {
        if (!held.contains(message.id()))
            messages.append(message);
    }
    // The sort must be stable: messages with equal time stamps keep the order they were put
    // together in.
    std::stable_sort(
        messages.begin(), messages.end(), [](const Data& a, const Data& b) { return a.timeStamp() < b.timeStamp(); });
    // Merging can give a message a new predecessor, so the marks are worked out afresh once the
    // order is final.
    for (int i = 0; i < messages.size(); ++i)
        messages[i].setIsFirstMessage(opensRun(i > 0 ? &messages.at(i - 1) : nullptr, messages.at(i)));
    beginResetModel();
    m_Messages = messages;
    endResetModel();
}

void ChatModel::setMessagesRead(bool group)
{
    Q_UNUSED(group)
    setUnread(0);
}

void ChatModel::setUnread(int count)
{
    if (m_Unread == count)
        return;
    m_Unread = count;
    emit unreadCountChanged();
}

void ChatModel::deleteHistory()
{
    if (m_EraseHistory)
        m_EraseHistory();
    if (m_EraseRemote)
        m_EraseRemote();
    // Makes the check of a remote reading still under way turn false, so that its batch can be
    // recognised as outdated after the deletion.
    ++m_Reading;
    beginResetModel();
    m_Messages.clear();
    // Were these kept, the next resetTo() would bring the deleted messages back.
    m_Current.clear();
    endResetModel();
    setUnread(0);
}

void ChatModel::setHistorySource(HistorySource source, std::function<void()> eraseHistory)
{
    m_History = std::move(source);
    m_EraseHistory = std::move(eraseHistory);
}

void ChatModel::appendMessage(Data message)
{
    // A message whose id is already listed is ignored, without a signal or an unread count. One
    // with an empty id is appended each time, as indexOf() does not match empty ids.
    if (indexOf(message.id()) >= 0)
        return;
    message.setIsFirstMessage(opensRun(m_Messages.isEmpty() ? nullptr : &m_Messages.last(), message));
    m_Current.append(message);
    const int row = m_Messages.size();
    beginInsertRows(QModelIndex(), row, row);
    m_Messages.append(message);
    endInsertRows();
    if (message.direction() == Data::Incoming)
        setUnread(m_Unread + 1);
    emit messageAdded(row, m_Messages[row]);
}

bool ChatModel::updateStatus(const QString& id, int status)
{
    const int row = indexOf(id);
    if (row < 0)
        return false;
    // m_Current holds separate copies. They are updated before the early return below, or a later
    // rebuild could show the old status again.
    for (Data& message : m_Current) {
        if (message.id() == id)
            message.setStatus(status);
    }
    // True means the message was found; when the row already has this status no signal is sent.
    if (m_Messages.at(row).status() == status)
        return true;
    m_Messages[row].setStatus(status);
    emit dataChanged(index(row), index(row), {StatusRole});
    emit messageUpdated(row, m_Messages[row]);
    return true;
}

bool ChatModel::removeMessage(const QString& id)
{
    const int row = indexOf(id);
    if (row < 0)
        return false;
    // Removed here as well, otherwise the next rebuild would add the message again.
    m_Current.erase(
        std::remove_if(m_Current.begin(), m_Current.end(), [&id](const Data& message) { return message.id() == id; }),
        m_Current.end());
    beginRemoveRows(QModelIndex(), row, row);
    Data removed = m_Messages.takeAt(row);
    endRemoveRows();
    emit messageRemoved(row, removed);
    return true;
}

int ChatModel::indexOf(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    // Searching from the end finds recent messages after few steps.
    for (int i = m_Messages.size() - 1; i >= 0; --i) {
        if (m_Messages.at(i).id() == id)
            return i;
    }
    return -1;
}

} // namespace Models
} // namespace Vorn
