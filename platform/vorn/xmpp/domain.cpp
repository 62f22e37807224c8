#include "vorn/xmpp/domain.h"

#include "vorn/xmpp/domain_host.h"

namespace Vorn {
namespace Xmpp {

Domain::Domain(DomainHost& connection)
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
