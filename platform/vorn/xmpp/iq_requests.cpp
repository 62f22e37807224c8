#include "vorn/xmpp/iq_requests.h"

#include "zu/core/logging/logging.h"

#include <QXmppClient.h>
#include <QXmppIq.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

bool IqRequests::send(const QXmppIq& iq, Callback callback)
{
    if (!client() || !client()->sendPacket(iq))
        return false;
    expect(iq.id(), iq.to(), std::move(callback));
    return true;
}

void IqRequests::expect(const QString& id, const QString& to, Callback callback)
{
    if (!id.isEmpty())
        m_Waiting.insert(id, {to, std::move(callback)});
}

void IqRequests::dropAll()
{
    const QHash<QString, Waiting> waiting = std::exchange(m_Waiting, {});
    for (const Waiting& entry : waiting)
        entry.callback(QDomElement());
}

bool IqRequests::handleStanza(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("iq"))
        return false;
    const QString type = element.attribute(QStringLiteral("type"));
    if (type != QLatin1String("result") && type != QLatin1String("error"))
        return false;
    const auto found = m_Waiting.find(element.attribute(QStringLiteral("id")));
    if (found == m_Waiting.end())
        return false;
    if (!isFromAddressee(element.attribute(QStringLiteral("from")), found->to)) {
        // Told once per IQ, however often a forger tries.
        if (!std::exchange(found->forged, true))
            ZU_LOG_WARNING << "An answer to an IQ came from someone it was not sent to: ignored";
        return true;
    }
    const Callback callback = found->callback;
    m_Waiting.erase(found);
    callback(element);
    return true;
}

// An IQ to nobody in particular goes to the user's own account, which may answer with its bare
// address, its server's or none; one to the bare address, from the same or none.
bool IqRequests::isFromAddressee(const QString& from, const QString& to)
{
    const QString own = client()->configuration().jidBare();
    if (!to.isEmpty() && to.compare(own, Qt::CaseInsensitive) != 0)
        return from.compare(to, Qt::CaseInsensitive) == 0;
    if (from.isEmpty() || from.compare(own, Qt::CaseInsensitive) == 0)
        return true;
    return to.isEmpty() && from.compare(client()->configuration().domain(), Qt::CaseInsensitive) == 0;
}

bool IqRequests::isResult(const QDomElement& answer)
{
    return !answer.isNull() && answer.attribute(QStringLiteral("type")) == QLatin1String("result");
}

} // namespace Xmpp
} // namespace Vorn

namespace Vorn {
namespace Xmpp {

Backend::RequestError IqRequests::refusal(const QDomElement& answer, const QString& text)
{
    using Backend::RequestError;
    if (answer.isNull())
        return RequestError(RequestError::Unavailable, text);
    const QDomElement error = answer.firstChildElement(QStringLiteral("error"));
    if (!error.firstChildElement(QStringLiteral("item-not-found")).isNull())
        return RequestError(RequestError::NotFound, text);
    return RequestError(RequestError::Refused, text);
}

} // namespace Xmpp
} // namespace Vorn
