#pragma once

#include <QLatin1String>

namespace Vorn {
namespace Services {

// How the call-centre agent travels between the service and the platform: one map with these keys.
namespace CallCenterAgentRecord {
constexpr QLatin1String StateNames("stateNames"); // list of the ACD states' names, by state number
constexpr QLatin1String State("state"); // the state in force (int)
constexpr QLatin1String UnavailableCode("unavailableCode"); // its code; empty without one
constexpr QLatin1String UnavailableCodes("unavailableCodes"); // map of code to text
constexpr QLatin1String CodesRequired("codesRequired"); // bool
constexpr QLatin1String DefaultReason("defaultReason"); // the code sent without a chosen one
constexpr QLatin1String BasicAgent("basicAgent"); // bool
constexpr QLatin1String Queues("queues"); // list of maps with the keys below
constexpr QLatin1String Id("id"); // the queue's service user id
constexpr QLatin1String Number("number");
constexpr QLatin1String Available("available");
constexpr QLatin1String LogOffAllowed("logOffAllowed");
// requests
constexpr QLatin1String Status("status");
constexpr QLatin1String Reason("reason");
constexpr QLatin1String Name("name");
} // namespace CallCenterAgentRecord

} // namespace Services
} // namespace Vorn
