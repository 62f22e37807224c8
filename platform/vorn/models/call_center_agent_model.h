#pragma once

#include <QAbstractListModel>
#include <QList>

namespace Vorn {
namespace Services {
class CallCenterAgentQueue;
}

namespace Models {

// The call-centre agent's queues, one row each, in the service's order. The queues belong to the
// handler that parsed them; a row goes when its queue is deleted, so the model never hands out a
// deleted queue.
class CallCenterAgentModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        QueueObjectRole = 367, // "queue": the row's Services::CallCenterAgentQueue
    };

    explicit CallCenterAgentModel(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<Vorn::Services::CallCenterAgentQueue*> getCallCenterAgentQueues() const;

public slots:
    // The rows become these queues.
    void callCenterDetailsReceived(QList<Vorn::Services::CallCenterAgentQueue*> queues);
    // The row of the queue of that service user id shows its name.
    void onCallCenterAgentQueueNameReceived(const QString& serviceUserId, const QString& name);

private:
    void onQueueDestroyed(QObject* queue);

    // Not owned; a queue's row goes as the queue is deleted.
    QList<Vorn::Services::CallCenterAgentQueue*> m_Queues;
    const void* m_Dying = nullptr; // the queue whose row is being removed as it is destroyed
};

} // namespace Models
} // namespace Vorn
