#include "vorn/xmpp/domain.h"

#include "vorn/xmpp/connection.h"

namespace Vorn {
namespace Xmpp {

Domain::Domain(Connection& connection)
    : QObject(&connection)
    , m_Connection(connection)
{
}

QXmppClient& Domain::client() const
{
    return *m_Connection.xmppClient();
}

Account& Domain::account() const
{
    return m_Connection.account();
}

} // namespace Xmpp
} // namespace Vorn
