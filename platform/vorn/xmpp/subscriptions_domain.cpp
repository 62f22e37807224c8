/*
 * Keeps the presence requests that wait for the user's answer and passes them on. onPresence()
 * collects them in m_Waiting from the start; fillSignIn() puts those present into the sign-in
 * result, onSignedIn() then announces the ones that came after it, and from there on each is
 * announced as it arrives. handle() accepts, denies or blocks a waiting request, and remove()
 * takes it off the list. Senders outside the roster also need a place in the account's
 * strangersAsking, which admitStranger() gives out and remove() frees.
 */
#include "vorn/xmpp/subscriptions_domain.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/message_times.h"
#include "zu/core/logging/logging.h"

#include <QXmlStreamWriter>
#include <QXmppClient.h>
#include <QXmppElement.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

using Backend::Request;
using Backend::RequestError;

namespace {

const QString JidKey = QStringLiteral("jid");
const QString NameKey = QStringLiteral("name");
// Beside the request's jid and name, whether its sender was outside the roster; never told.
const QString StrangerKey = QStringLiteral("stranger");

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
    // Writes only what goes inside the iq element: a block element in the blocking namespace with
    // one item that carries the JID.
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
    // The first nick element in the right namespace decides; without one the name is empty and the
    // request is still told.
    const QXmppElementList extensions = presence.extensions();
    for (const QXmppElement& element : extensions) {
        if (element.tagName() == QLatin1String("nick")
            && element.attribute(QStringLiteral("xmlns")) == QLatin1String("http://jabber.org/protocol/nick"))
            return element.value().trimmed();
    }
    return QString();
}

} // namespace

// The roster manager has to be among the client's extensions by now, because it is looked up only
// here.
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
    // The lookup ignores case, so the address is taken from the waiting request: the answer then
    // has the spelling that was announced, whatever the payload's.
    const QString jid = m_Waiting.at(index).value(JidKey).toString();
    if (kind == Request::BlockPresenceRequest) {
        // Blocking is answered later, when the server has replied; the other two kinds are
        // answered at once below.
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
    // Each request is copied, so that taking the stranger mark off does not touch m_Waiting, where
    // admitStranger() needs it.
    for (QVariantMap request : qAsConst(m_Waiting)) {
        request.remove(StrangerKey);
        // Remembered so that onSignedIn() does not announce it a second time; this method
        // therefore has to run first.
        m_InResult.insert(request.value(JidKey).toString());
        result.presenceRequests.append(request);
    }
}

void SubscriptionsDomain::onSignedIn()
{
    // From here on onPresence() and remove() tell of changes themselves.
    m_SignedIn = true;
    m_SignedInFor.start();
    // The server goes on handing over what waits while the sign-in result is on its way.
    for (QVariantMap request : qAsConst(m_Waiting)) {
        if (m_InResult.contains(request.value(JidKey).toString()))
            continue;
        request.remove(StrangerKey);
        emit connection().presenceRequestAdded(request);
    }
    m_InResult.clear();
}

void SubscriptionsDomain::accept(const QString& jid)
{
    m_Roster->acceptSubscription(jid);
    // For an address that is not in the roster this is an empty item, so listed and seeing are
    // both false, and the asker is added and asked in return.
    const QXmppRosterIq::Item item = m_Roster->getRosterEntry(jid);
    const bool listed = !item.bareJid().isEmpty();
    // A subscription already granted, or one asked for and still open, is not asked for again: a
    // contact of type To is only accepted, one of type From is asked too.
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
    // The request stays in the list until the server confirms. If it refuses or nothing could be
    // sent, the user can still accept or deny.
    const bool sent = connection().iqRequests().send(BlockIq(jid), [this, id, jid](const QDomElement& answer) {
        if (!IqRequests::isResult(answer)) {
            connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no blocking on the server")));
            return;
        }
        m_Roster->refuseSubscription(jid);
        // The asker may have withdrawn while the answer was on its way; remove() then does nothing
        // and the block is still reported as done.
        remove(jid);
        connection().answer(id, jid);
    });
    if (!sent)
        connection().refuse(id, RequestError(RequestError::Unavailable));
}

void SubscriptionsDomain::remove(const QString& jid)
{
    const int index = indexOf(jid);
    // Makes an Unsubscribe from somebody who has no request waiting harmless: nothing is
    // announced.
    if (index < 0)
        return;
    m_Waiting.removeAt(index);
    // Frees the stranger's place for another; for a contact there is nothing to take out. The set
    // holds lower case addresses.
    account().strangersAsking.remove(jid.toLower());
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

// Decides whether a stranger's request, keyed by its lower case bare JID, may join the list. A
// known key passes without using up any allowance; a new one needs a free place and then
// admitFrom()'s consent.
bool SubscriptionsDomain::admitStranger(const QString& key)
{
    // Those shown in the run keep their places: the server hands them over again after a reconnection.
    QSet<QString>& shown = account().strangersAsking;
    if (shown.contains(key))
        return true;
    // Places are cleared out only when they run short, and only some time after sign-in. Earlier,
    // requests the server has yet to hand over again would lose theirs. Before sign-in the timer
    // is not valid and nothing is cleared.
    if (shown.size() >= MaxStrangersWaiting && m_SignedInFor.isValid()
        && m_SignedInFor.hasExpired(MessageTimes::StoredDeliveryMs)) {
        // What the server handed over again is in by now: those it did not were answered elsewhere.
        QSet<QString> listed;
        for (const QVariantMap& request : qAsConst(m_Waiting)) {
            if (request.value(StrangerKey).toBool())
                listed.insert(request.value(JidKey).toString().toLower());
        }
        // Keeps only the places whose request is waiting now: if three of them have none, three
        // become free.
        shown.intersect(listed);
    }
    // Asked again because the step above may have made room.
    if (shown.size() >= MaxStrangersWaiting) {
        if (!std::exchange(m_FullLogged, true))
            ZU_LOG_WARNING << MaxStrangersWaiting << " presence requests of senders not in the contacts wait: more "
                           << "are dropped until some are answered";
        return false;
    }
    // Comes after the check for a place, so that a request dropped for want of one is never put to
    // this limit.
    if (!admitFrom(key, StrangerLimits::PresenceRequest))
        return false;
    shown.insert(key);
    return true;
}

void SubscriptionsDomain::onPresence(const QXmppPresence& presence)
{
    // Blanks around the sender's address do not make another party.
    const QString jid = QXmppUtils::jidToBareJid(presence.from()).trimmed();
    // Presence from the user's own address, such as another device of the account, is no request.
    if (jid.isEmpty() || jid.compare(connection().bareJid(), Qt::CaseInsensitive) == 0)
        return;
    if (presence.type() == QXmppPresence::Unsubscribe) {
        remove(jid); // the asker withdrew
        return;
    }
    // A request repeated while it waits is ignored, so the first one's name stays and it is not
    // announced twice.
    if (presence.type() != QXmppPresence::Subscribe || indexOf(jid) >= 0)
        return;
    const bool stranger = !isContact(jid.toLower());
    if (stranger && !admitStranger(jid.toLower()))
        return;
    const QVariantMap request {{JidKey, jid}, {NameKey, nickOf(presence)}};
    // Two versions: the kept one may carry the stranger mark, the announced one never does.
    QVariantMap kept = request;
    if (stranger)
        kept.insert(StrangerKey, true);
    m_Waiting.append(kept);
    // Before sign-in the request is only stored; fillSignIn() or onSignedIn() tells of it.
    if (m_SignedIn)
        emit connection().presenceRequestAdded(request);
}

} // namespace Xmpp
} // namespace Vorn
