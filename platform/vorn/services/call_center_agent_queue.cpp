/*
 * Stores what the service reported about one queue; the name is not a constructor argument because
 * a later request of its own brings it.
 */
#include "vorn/services/call_center_agent_queue.h"

namespace Vorn {
namespace Services {

CallCenterAgentQueue::CallCenterAgentQueue(
    const QString& serviceUserId, const QString& phoneNumber, bool available, bool logOffAllowed, QObject* parent)
    : QObject(parent)
    , m_ServiceUserId(serviceUserId)
    , m_PhoneNumber(phoneNumber)
    , m_Available(available)
    , m_LogOffAllowed(logOffAllowed)
{
}

} // namespace Services
} // namespace Vorn
