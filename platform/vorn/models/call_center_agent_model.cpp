/*
 * Lists queues that belong to someone else, so its main task is to stay in step with their
 * lifetime. A new set of details replaces all rows in one reset, a late name is written into the
 * matching queue, and a queue's destroyed signal takes its row out.
 */
#include "vorn/models/call_center_agent_model.h"

#include "vorn/services/call_center_agent_queue.h"

namespace Vorn {
namespace Models {

using Vorn::Services::CallCenterAgentQueue;

CallCenterAgentModel::CallCenterAgentModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int CallCenterAgentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Queues.size();
}

QVariant CallCenterAgentModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    CallCenterAgentQueue* queue = m_Queues.at(index.row());
    // A view may read the row of a queue being destroyed while it is removed; it is no queue by then.
    if (static_cast<const void*>(queue) == m_Dying)
        return QVariant();
    switch (role) {
    case QueueObjectRole:
        return QVariant::fromValue<QObject*>(queue);
    case Qt::DisplayRole:
        // Until a name has been received the row shows the service user id.
        return queue->getQueueName().isEmpty() ? queue->getServiceUserId() : queue->getQueueName();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CallCenterAgentModel::roleNames() const
{
    // Starts from the base class's names so the standard roles stay available beside "queue".
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(QueueObjectRole, "queue");
    return names;
}

QList<CallCenterAgentQueue*> CallCenterAgentModel::getCallCenterAgentQueues() const
{
    return m_Queues;
}

void CallCenterAgentModel::callCenterDetailsReceived(QList<Vorn::Services::CallCenterAgentQueue*> queues)
{
    beginResetModel();
    // A queue that is in both the old and the new list would otherwise end up connected twice.
    for (CallCenterAgentQueue* queue : qAsConst(m_Queues))
        queue->disconnect(this);
    m_Queues.clear();
    for (CallCenterAgentQueue* queue : queues) {
        // Each queue may have one row only: onQueueDestroyed() removes the first match and stops,
        // so a duplicate row would be left pointing at a deleted queue.
        if (!queue || m_Queues.contains(queue))
            continue;
        m_Queues.append(queue);
        connect(queue, &QObject::destroyed, this, &CallCenterAgentModel::onQueueDestroyed);
    }
    endResetModel();
}

void CallCenterAgentModel::onCallCenterAgentQueueNameReceived(const QString& serviceUserId, const QString& name)
{
    for (int row = 0; row < m_Queues.size(); ++row) {
        CallCenterAgentQueue* queue = m_Queues.at(row);
        // The search goes on after a match, so several queues with the same service user id all
        // get the name.
        if (queue->getServiceUserId() != serviceUserId)
            continue;
        queue->setQueueName(name);
        emit dataChanged(index(row), index(row));
    }
}

void CallCenterAgentModel::onQueueDestroyed(QObject* queue)
{
    // Only the address counts: the queue is being destroyed, no longer a queue.
    for (int row = 0; row < m_Queues.size(); ++row) {
        const QObject* held = m_Queues.at(row);
        if (held != queue)
            continue;
        // Set before beginRemoveRows(), because that call signals the views while the row is still
        // in the list, and data() must not call into the queue then.
        m_Dying = queue;
        beginRemoveRows(QModelIndex(), row, row);
        m_Queues.removeAt(row);
        endRemoveRows();
        m_Dying = nullptr;
        return;
    }
}

} // namespace Models
} // namespace Vorn
