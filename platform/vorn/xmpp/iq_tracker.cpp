#include "vorn/xmpp/iq_tracker.h"

#include <QXmppClient.h>
#include <QXmppIq.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

bool IqTracker::send(QXmppIq& iq, Reply done, Reply failed)
{
    if (iq.id().isEmpty())
        iq.setId(QXmppUtils::generateStanzaHash());
    if (!client() || !client()->sendPacket(iq))
        return false;
    m_Waiting.insert(iq.id(), {iq.to(), std::move(done), std::move(failed)});
    return true;
}

bool IqTracker::handleStanza(const QDomElement& stanza)
{
    if (stanza.tagName() != QLatin1String("iq"))
        return m_Claim && m_Claim(stanza);
    const QString type = stanza.attribute(QStringLiteral("type"));
    if (type != QLatin1String("result") && type != QLatin1String("error"))
        return false;
    auto it = m_Waiting.find(stanza.attribute(QStringLiteral("id")));
    if (it == m_Waiting.end())
        return false;
    // Only the addressee answers: an iq of the same id from elsewhere is not the answer.
    const QString from = stanza.attribute(QStringLiteral("from"));
    const QString own = client()->configuration().jidBare();
    const bool fromAddressee = it->from.isEmpty()
        ? (from.isEmpty() || from == own || from == client()->configuration().domain())
        : (from.compare(it->from, Qt::CaseInsensitive) == 0 || (it->from == own && from.isEmpty()));
    if (!fromAddressee)
        return false;
    const Waiting waiting = it.value();
    m_Waiting.erase(it);
    if (type == QLatin1String("result")) {
        if (waiting.done)
            waiting.done(stanza);
    } else if (waiting.failed) {
        waiting.failed(stanza);
    }
    return true;
}

void IqTracker::setClient(QXmppClient* client)
{
    QXmppClientExtension::setClient(client);
    connect(client, &QXmppClient::disconnected, this, &IqTracker::failAll);
}

void IqTracker::failAll()
{
    const QHash<QString, Waiting> waiting = std::exchange(m_Waiting, {});
    for (const Waiting& entry : waiting) {
        if (entry.failed)
            entry.failed(QDomElement());
    }
}

} // namespace Xmpp
} // namespace Vorn
