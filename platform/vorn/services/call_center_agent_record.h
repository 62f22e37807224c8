#pragma once

#include <QLatin1String>

namespace Vorn {
namespace Services {

// How the call-centre agent travels between the service and the platform: one map with these keys.
namespace CallCenterAgentRecord {
inline const QLatin1String StateNames("stateNames"); // list of the ACD states' names, by state number
inline const QLatin1String State("state"); // the state in force (int)
inline const QLatin1String UnavailableCode("unavailableCode"); // its code; empty without one
inline const QLatin1String UnavailableCodes("unavailableCodes"); // map of code to text
inline const QLatin1String CodesRequired("codesRequired"); // bool
inline const QLatin1String DefaultReason("defaultReason"); // the code sent without a chosen one
inline const QLatin1String BasicAgent("basicAgent"); // bool
inline const QLatin1String Queues("queues"); // list of maps with the keys below
inline const QLatin1String Id("id"); // the queue's service user id
inline const QLatin1String Number("number");
inline const QLatin1String Available("available");
inline const QLatin1String LogOffAllowed("logOffAllowed");
// requests
inline const QLatin1String Status("status");
inline const QLatin1String Reason("reason");
inline const QLatin1String Name("name");
} // namespace CallCenterAgentRecord

} // namespace Services
} // namespace Vorn
