/*
 * Gives the domains their common ground: access to the client and account through the host, the
 * test for who counts as a contact, and the entry made when a chat begins. The host is also the
 * QObject parent, so it deletes its domains and outlives them.
 */
#include "vorn/xmpp/domain.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"

#include <QDateTime>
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
    // The roster returns an empty item for an unknown JID, so an empty JID in the item means no
    // contact.
    return roster && !bareJid.isEmpty() && !roster->getRosterEntry(bareJid).bareJid().isEmpty();
}

bool Domain::admitFrom(const QString& bareJid, StrangerLimits::Kind kind) const
{
    // Contacts pass before the limits are asked, so their messages use up none of the strangers'
    // allowance.
    return isContact(bareJid) || account().strangerLimits.admit(kind, bareJid);
}

void Domain::tellChatBegun(const Backend::ChatRecord& chat) const
{
    // Incoming when the party began it; the chat itself carries what the user has not read.
    History::Record entry;
    entry.type = History::Record::Chat;
    entry.address = chat.address;
    entry.name = chat.name;
    entry.time = QDateTime::currentDateTimeUtc();
    entry.incoming = chat.incoming;
    // The signal carries what the history's add() returns, not the entry filled in above.
    emit m_Connection.historyAdded(account().chatHistory.add(entry, QStringLiteral("xc")));
}

} // namespace Xmpp
} // namespace Vorn
