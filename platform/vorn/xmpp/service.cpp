#include "vorn/xmpp/service.h"

#include "vorn/xmpp/connection.h"

#include <QUuid>

namespace Vorn {
namespace Xmpp {

Vorn::Backend::Connection* Service::connectTo(const QString& address, QObject* parent)
{
    return new Connection(*this, address, parent);
}

Account& Service::account(const QString& bareJid)
{
    return m_Accounts[bareJid.toLower()];
}

QString Service::keepPassword(const QString& bareJid, const QString& password)
{
    const QString ticket = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_Passwords.insert(bareJid.toLower(), {ticket, password});
    return ticket;
}

QString Service::passwordOf(const QString& bareJid, const QString& ticket) const
{
    const auto kept = m_Passwords.constFind(bareJid.toLower());
    return kept != m_Passwords.constEnd() && !ticket.isEmpty() && kept->ticket == ticket ? kept->password : QString();
}

void Service::forgetTicket(const QString& ticket)
{
    for (auto kept = m_Passwords.begin(); kept != m_Passwords.end();) {
        if (!ticket.isEmpty() && kept->ticket == ticket)
            kept = m_Passwords.erase(kept);
        else
            ++kept;
    }
}

void Service::forgetPassword(const QString& bareJid)
{
    m_Passwords.remove(bareJid.toLower());
}

} // namespace Xmpp
} // namespace Vorn
