/*
 * Asks the server for its features and items and the account for its features, then asks the
 * listed items what they are. Two counts drive it: m_Asked covers the questions still open,
 * m_OwnAsked the first three among them. When the second runs out ownAnswered() is queued, when
 * the first does, or the timer fires, finish() queues finished(). Queries such as service() read
 * what the answers left behind.
 */
#include "vorn/xmpp/service_discovery.h"

#include "vorn/xmpp/iq_requests.h"
#include "zu/core/logging/logging.h"

#include <algorithm>

namespace Vorn {
namespace Xmpp {

namespace {

const int BoundMs = 10000;

bool hasIdentity(const QXmppDiscoveryIq& info, const QString& category, const QString& type)
{
    const QList<QXmppDiscoveryIq::Identity> identities = info.identities();
    return std::any_of(identities.cbegin(), identities.cend(), [&](const QXmppDiscoveryIq::Identity& identity) {
        return identity.category() == category && identity.type() == type;
    });
}

} // namespace

ServiceDiscovery::ServiceDiscovery(IqRequests& iqs, QObject* parent)
    : QObject(parent)
    , m_Iqs(iqs)
{
    m_Bound.setSingleShot(true);
    m_Bound.setInterval(BoundMs);
    connect(&m_Bound, &QTimer::timeout, this, [this] {
        ZU_LOG_INFO << "The server did not tell all its services in time";
        finish();
    });
}

int ServiceDiscovery::boundMs()
{
    return BoundMs;
}

void ServiceDiscovery::start(const QString& domain, const QString& account)
{
    if (m_Started)
        return;
    m_Started = true;
    m_Domain = domain;
    // One bound for the whole exchange: the item questions sent later do not restart it.
    m_Bound.start();
    // Stores the answer before lowering the count, so ownAnswered() cannot go out ahead of the
    // last own answer.
    const auto own = [this](const std::function<void(const QXmppDiscoveryIq&)>& then) {
        return [this, then](const QXmppDiscoveryIq& answer) {
            then(answer);
            --m_OwnAsked;
            ownAnsweredIfDone();
        };
    };
    ask(domain, QXmppDiscoveryIq::InfoQuery, own([this](const QXmppDiscoveryIq& info) { m_Server = info; }));
    ask(domain, QXmppDiscoveryIq::ItemsQuery, own([this](const QXmppDiscoveryIq& items) { onItems(items); }));
    ask(account, QXmppDiscoveryIq::InfoQuery, own([this](const QXmppDiscoveryIq& info) { m_Account = info; }));
    // 3 when all were sent. Questions that could not be sent are not counted; with none sent, both
    // signals are queued here.
    m_OwnAsked = m_Asked;
    ownAnsweredIfDone();
    if (m_Asked == 0)
        finish();
}

void ServiceDiscovery::ownAnsweredIfDone()
{
    // Told once: either no own question is open or finish() has given up on them.
    if (m_OwnAnswered || (m_OwnAsked > 0 && !m_Finished))
        return;
    m_OwnAnswered = true;
    QMetaObject::invokeMethod(this, &ServiceDiscovery::ownAnswered, Qt::QueuedConnection);
}

void ServiceDiscovery::ask(
    const QString& jid, QXmppDiscoveryIq::QueryType type, const std::function<void(const QXmppDiscoveryIq&)>& then)
{
    QXmppDiscoveryIq question;
    question.setType(QXmppIq::Get);
    question.setQueryType(type);
    question.setTo(jid);
    const bool sent = m_Iqs.send(question, [this, then](const QDomElement& answer) {
        // An answer after the bound changes nothing, so the results stay as they were when
        // finished() was queued.
        if (m_Finished)
            return;
        QXmppDiscoveryIq found;
        if (IqRequests::isResult(answer))
            found.parse(answer);
        // Must run before the count falls: onItems() adds its questions here, and counting down
        // first could reach 0 and finish without them.
        then(found);
        if (--m_Asked == 0)
            finish();
    });
    if (sent)
        ++m_Asked;
}

void ServiceDiscovery::onItems(const QXmppDiscoveryIq& items)
{
    for (const QXmppDiscoveryIq::Item& item : items.items()) {
        const QString jid = item.jid().trimmed();
        // An address listed twice, even in another case, is asked once.
        if (jid.isEmpty() || m_Items.contains(jid, Qt::CaseInsensitive))
            continue;
        m_Items << jid;
        ask(jid, QXmppDiscoveryIq::InfoQuery, [this, jid](const QXmppDiscoveryIq& info) {
            if (info.type() != QXmppIq::Result)
                return;
            // Kept in the server's order, whatever order the answers come in.
            QXmppDiscoveryIq answered(info);
            // The search below and service() go by this address, so it must be spelled as in
            // m_Items.
            answered.setFrom(jid);
            const int at = m_Items.indexOf(jid);
            // With items a, b, c and answers from c and a held, b (at 1) passes a (0), stops at c
            // (2) and goes in between.
            int before = 0;
            while (before < m_Services.size() && m_Items.indexOf(m_Services.at(before).from()) < at)
                ++before;
            m_Services.insert(before, answered);
        });
    }
}

void ServiceDiscovery::finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    m_Bound.stop();
    // The bound passed before the own answers came: what they would have told is absent.
    ownAnsweredIfDone();
    QMetaObject::invokeMethod(this, &ServiceDiscovery::finished, Qt::QueuedConnection);
}

bool ServiceDiscovery::accountIs(const QString& category, const QString& type) const
{
    return hasIdentity(m_Account, category, type);
}

QString ServiceDiscovery::service(const QString& category, const QString& type) const
{
    for (const QXmppDiscoveryIq& info : m_Services) {
        if (hasIdentity(info, category, type))
            return info.from();
    }
    return QString();
}

} // namespace Xmpp
} // namespace Vorn
