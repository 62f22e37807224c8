#include "vorn/xmpp/domain.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"

#include <QXmppClient.h>
#include <QXmppRosterManager.h>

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

bool Domain::isContact(const QString& bareJid) const
{
    auto* roster = client().findExtension<QXmppRosterManager>();
    return roster && !bareJid.isEmpty() && !roster->getRosterEntry(bareJid).bareJid().isEmpty();
}

bool Domain::admitFrom(const QString& bareJid, StrangerLimits::Kind kind) const
{
    return isContact(bareJid) || account().strangerLimits.admit(kind, bareJid);
}

void Domain::tellChatBegun(const Backend::ChatRecord& chat) const
{
    emit m_Connection.historyAdded(account().chatHistory.begin(chat.address, chat.name, chat.incoming));
}

} // namespace Xmpp
} // namespace Vorn
