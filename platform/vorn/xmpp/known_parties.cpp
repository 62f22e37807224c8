#include "vorn/xmpp/known_parties.h"

#include "vorn/xmpp/account.h"

#include <QDomElement>
#include <QXmppClient.h>
#include <QXmppIq.h>
#include <QXmppRosterManager.h>

namespace Vorn {
namespace Xmpp {

bool isKnownParty(QXmppClient& client, const QString& jid)
{
    // The server stamps every stanza of another party with its sender: none is the user's own.
    if (jid.isEmpty())
        return true;
    const QString bare = bareJidKey(jid);
    if (bare == bareJidKey(client.configuration().jidBare()) || bare == client.configuration().domain().toLower())
        return true;
    auto* roster = client.findExtension<QXmppRosterManager>();
    return roster && !roster->getRosterEntry(bare).bareJid().isEmpty();
}

bool StrangerQueries::handleStanza(const QDomElement& stanza)
{
    // QXmpp takes an IQ of any other type, or none, for a question.
    const QString type = stanza.attribute(QStringLiteral("type"));
    if (stanza.tagName() != QLatin1String("iq") || type == QLatin1String("result") || type == QLatin1String("error"))
        return false;
    const QString from = stanza.attribute(QStringLiteral("from"));
    if (isKnownParty(*client(), from))
        return false;
    QXmppIq refusal(QXmppIq::Error);
    refusal.setId(stanza.attribute(QStringLiteral("id")));
    refusal.setTo(from);
    refusal.setError(QXmppStanza::Error(QXmppStanza::Error::Cancel, QXmppStanza::Error::ServiceUnavailable));
    client()->sendPacket(refusal);
    return true;
}

} // namespace Xmpp
} // namespace Vorn
