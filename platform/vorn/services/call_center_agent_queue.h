#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Services {

// One call-centre queue the agent belongs to, as the service last reported it, with the user's
// join choice (setAvailable) until it is published. Made and owned by CallCenterAgentHandler.
class CallCenterAgentQueue : public QObject
{
    Q_OBJECT
public:
    CallCenterAgentQueue(
        const QString& serviceUserId, const QString& phoneNumber, bool available, bool logOffAllowed, QObject* parent);

    // Empty until the service has named the queue.
    QString getQueueName() const { return m_Name; }
    void setQueueName(const QString& name) { m_Name = name; }
    // The queue's identity on the service.
    QString getServiceUserId() const { return m_ServiceUserId; }
    QString getPhoneNumber() const { return m_PhoneNumber; }
    // Whether the agent is joined to the queue ("In").
    bool getAvailable() const { return m_Available; }
    void setAvailable(bool available) { m_Available = available; }
    // Whether the agent may leave the queue.
    bool getIsLogOffAllowed() const { return m_LogOffAllowed; }

private:
    QString m_ServiceUserId;
    QString m_PhoneNumber;
    QString m_Name;
    bool m_Available;
    bool m_LogOffAllowed;
};

} // namespace Services
} // namespace Vorn
