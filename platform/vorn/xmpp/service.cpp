/*
 * Creates connections on this service and finds an account's state by its bare JID, whatever the
 * case.
 */
#include "vorn/xmpp/service.h"

#include "vorn/xmpp/connection.h"

namespace Vorn {
namespace Xmpp {

Connection* Service::connectTo(const QString& address, QObject* parent)
{
    return new Connection(*this, address, parent);
}

Account& Service::account(const QString& bareJid)
{
    // An unknown JID gets a new Account; map references outlast later insertions.
    return m_Accounts[bareJid.toLower()];
}

void Service::forgetTicket(const QString& ticket)
{
    m_Passwords.forgetTicket(ticket);
}

} // namespace Xmpp
} // namespace Vorn
