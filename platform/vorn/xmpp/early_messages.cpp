#include "vorn/xmpp/early_messages.h"

#include "vorn/xmpp/stream_entry.h"

#include <QPointer>
#include <QXmppClient.h>
#include <QXmppOutgoingClient.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

bool EarlyMessages::handleStanza(const QDomElement& stanza)
{
    if (!m_Holding || stanza.tagName() != QLatin1String("message"))
        return false;
    // The stream's document goes with the stanza; the copy outlives it.
    QDomDocument copy;
    copy.appendChild(copy.importNode(stanza, true));
    m_Held.append(copy);
    return true;
}

void EarlyMessages::release()
{
    m_Holding = false;
    const QList<QDomDocument> held = std::exchange(m_Held, {});
    QXmppClient* xmpp = client();
    // What a message makes happen may end the connection, and its client with it.
    const QPointer<QXmppOutgoingClient> stream
        = xmpp ? xmpp->findChild<QXmppOutgoingClient*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    for (const QDomDocument& message : held) {
        if (!stream)
            return;
        handToStream(*stream, message.documentElement());
    }
}

} // namespace Xmpp
} // namespace Vorn
