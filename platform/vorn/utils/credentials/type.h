#pragma once

#include <QObject>

namespace Vorn {
namespace Utils {
namespace Credentials {
Q_NAMESPACE

// The services a user holds credentials for. The first three match the sub-session types.
enum Type {
    SIP = 0,
    XMPP = 1,
    IVQ = 2, // the service's REST interface; the type a user signs in with
    LDAP = 3, // the corporate directory
    WebCollab = 4,
};
Q_ENUM_NS(Type)

} // namespace Credentials
} // namespace Utils
} // namespace Vorn
