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
// The ACD states by number, as State and StateNames count them.
enum AcdState {
    AcdSignIn = 0, // signed in, not yet ready for calls
    AcdAvailable = 1,
    AcdUnavailable = 2, // the state that takes an unavailable code
    AcdWrapUp = 3,
    AcdSignOut = 4,
};
} // namespace CallCenterAgentRecord

} // namespace Services
} // namespace Vorn
