#pragma once

namespace Vorn {
namespace Backend {

// The protocols a session runs apart, by the numbers every back end and the credential types use.
struct SubSessionType
{
    enum Value {
        Sip = 0, // calls
        Xmpp = 1, // chat and presence
        Ivq = 2, // the service's REST interface
    };
};

} // namespace Backend
} // namespace Vorn
