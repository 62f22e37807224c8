#include "vorn/xmpp/subscriptions_domain.h"

#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"

#include <QXmlStreamWriter>
#include <QXmppClient.h>
#include <QXmppElement.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

using Backend::Request;
using Backend::RequestError;

namespace {

const QString JidKey = QStringLiteral("jid");
const QString NameKey = QStringLiteral("name");

// XEP-0191: blocks one JID.
class BlockIq : public QXmppIq
{
public:
    explicit BlockIq(const QString& jid)
        : QXmppIq(QXmppIq::Set)
        , m_Jid(jid)
    {
    }

protected:
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override
    {
        writer->writeStartElement(QStringLiteral("block"));
        writer->writeDefaultNamespace(QStringLiteral("urn:xmpp:blocking"));
        writer->writeStartElement(QStringLiteral("item"));
        writer->writeAttribute(QStringLiteral("jid"), m_Jid);
        writer->writeEndElement();
        writer->writeEndElement();
    }

private:
    QString m_Jid;
};

// The name the asker gives itself (XEP-0172), if any.
QString nickOf(const QXmppPresence& presence)
{
    const QXmppElementList extensions = presence.extensions();
    for (const QXmppElement& element : extensions) {
        if (element.tagName() == QLatin1String("nick")
            && element.attribute(QStringLiteral("xmlns")) == QLatin1String("http://jabber.org/protocol/nick"))
            return element.value().trimmed();
    }
    return QString();
}

} // namespace

SubscriptionsDomain::SubscriptionsDomain(DomainHost& connection)
    : Domain(connection)
    , m_Roster(client().findExtension<QXmppRosterManager>())
{
    connect(&client(), &QXmppClient::presenceReceived, this, &SubscriptionsDomain::onPresence);
}

QList<Request::Kind> SubscriptionsDomain::kinds() const
{
    return {Request::AcceptPresenceRequest, Request::DenyPresenceRequest, Request::BlockPresenceRequest};
}

void SubscriptionsDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString&)
{
    const int index = indexOf(payload.value(JidKey).toString());
    if (index < 0) {
        connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("no such presence request")));
        return;
    }
    const QString jid = m_Waiting.at(index).value(JidKey).toString();
    if (kind == Request::BlockPresenceRequest) {
        block(id, jid);
        return;
    }
    if (kind == Request::AcceptPresenceRequest)
        accept(jid);
    else
        m_Roster->refuseSubscription(jid);
    remove(jid);
    connection().answer(id, jid);
}

void SubscriptionsDomain::fillSignIn(Backend::SignInResult& result)
{
    for (const QVariantMap& request : qAsConst(m_Waiting))
        result.presenceRequests.append(request);
}

void SubscriptionsDomain::accept(const QString& jid)
{
    m_Roster->acceptSubscription(jid);
    const QXmppRosterIq::Item item = m_Roster->getRosterEntry(jid);
    const bool listed = !item.bareJid().isEmpty();
    const bool seeing = item.subscriptionType() == QXmppRosterIq::Item::To
        || item.subscriptionType() == QXmppRosterIq::Item::Both
        || item.subscriptionStatus() == QLatin1String("subscribe");
    if (!listed)
        m_Roster->addItem(jid);
    if (!seeing)
        m_Roster->subscribe(jid);
}

void SubscriptionsDomain::block(int id, const QString& jid)
{
    const bool sent = connection().iqRequests().send(BlockIq(jid), [this, id, jid](const QDomElement& answer) {
        if (!IqRequests::isResult(answer)) {
            connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no blocking on the server")));
            return;
        }
        m_Roster->refuseSubscription(jid);
        remove(jid);
        connection().answer(id, jid);
    });
    if (!sent)
        connection().refuse(id, RequestError(RequestError::Unavailable));
}

void SubscriptionsDomain::remove(const QString& jid)
{
    const int index = indexOf(jid);
    if (index < 0)
        return;
    m_Waiting.removeAt(index);
    if (m_SignedIn)
        emit connection().presenceRequestRemoved(jid);
}

int SubscriptionsDomain::indexOf(const QString& jid) const
{
    for (int i = 0; i < m_Waiting.size(); ++i) {
        if (m_Waiting.at(i).value(JidKey).toString().compare(jid, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void SubscriptionsDomain::onPresence(const QXmppPresence& presence)
{
    // Blanks around the sender's address do not make another party.
    const QString jid = QXmppUtils::jidToBareJid(presence.from()).trimmed();
    if (jid.isEmpty() || jid.compare(connection().bareJid(), Qt::CaseInsensitive) == 0)
        return;
    if (presence.type() == QXmppPresence::Unsubscribe) {
        remove(jid); // the asker withdrew
        return;
    }
    if (presence.type() != QXmppPresence::Subscribe || indexOf(jid) >= 0
        || !admitFrom(jid.toLower(), StrangerLimits::PresenceRequest))
        return;
    const QVariantMap request {{JidKey, jid}, {NameKey, nickOf(presence)}};
    m_Waiting.append(request);
    if (m_SignedIn)
        emit connection().presenceRequestAdded(request);
}

} // namespace Xmpp
} // namespace Vorn
