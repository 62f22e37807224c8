#include "vorn/xmpp/iq_requests.h"

#include <QXmppClient.h>
#include <QXmppIq.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

bool IqRequests::send(const QXmppIq& iq, Callback callback)
{
    if (!client() || !client()->sendPacket(iq))
        return false;
    m_Waiting.insert(iq.id(), {iq.to(), std::move(callback)});
    return true;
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
    if (found == m_Waiting.end() || !isFromAddressee(element.attribute(QStringLiteral("from")), found->to))
        return false;
    const Callback callback = found->callback;
    m_Waiting.erase(found);
    callback(element);
    return true;
}

// An IQ to nobody in particular goes to the user's own account, which may answer with its bare
// address, its server's or none.
bool IqRequests::isFromAddressee(const QString& from, const QString& to)
{
    if (!to.isEmpty())
        return from.compare(to, Qt::CaseInsensitive) == 0;
    const QString own = client()->configuration().jidBare();
    return from.isEmpty() || from.compare(own, Qt::CaseInsensitive) == 0
        || from.compare(client()->configuration().domain(), Qt::CaseInsensitive) == 0;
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
