/*
 * Supplies what a domain falls back on: request kinds it does not serve are refused by name, a
 * secret is dropped on the way to the subclass's own handle(), and user lookups and events go to
 * the host.
 */
#include "vorn/sim/domain.h"

#include "vorn/sim/domain_host.h"

namespace Vorn {
namespace Sim {

Domain::Answer Domain::handle(const QString&, const Request& request)
{
    return {QVariant(), RequestError(RequestError::Refused, Request::kindName(request.kind) + " not served")};
}

Domain::Answer Domain::handleWithSecret(const QString& user, const Request& request, const QString& /*secret*/)
{
    return handle(user, request);
}

QString Domain::accountUser(const QString& user) const
{
    return m_Host.accountUser(user);
}

void Domain::tell(const QString& user, const std::function<void(Connection*)>& event) const
{
    m_Host.tellSignedIn(user, event);
}

} // namespace Sim
} // namespace Vorn
