/*
 * Dates a live message by the server's stamp, the sender's stamp or its arrival, in that order of
 * preference. handleStanza notes the from, id, arrival and any believed server stamp of each
 * message stanza, and sentAt matches them to the parsed message by from and id. The next message
 * stanza overwrites these notes, so sentAt has to be asked before it is read.
 */
#include "vorn/xmpp/message_times.h"

#include <QDomElement>
#include <QXmppClient.h>
#include <QXmppMessage.h>
#include <QXmppUtils.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

namespace {

const QString DelayNs = QStringLiteral("urn:xmpp:delay");
} // namespace

int MessageTimes::s_StoredDeliveryMs = StoredDeliveryMs;

MessageTimes& MessageTimes::of(QXmppClient& client)
{
    if (auto* found = client.findExtension<MessageTimes>())
        return *found;
    auto* times = new MessageTimes;
    client.addExtension(times);
    return *times;
}

void MessageTimes::storedDeliveryStarts(const QDateTime& awaySince)
{
    // Servers stamp in whole seconds.
    m_AwaySince
        = awaySince.isValid() ? QDateTime::fromSecsSinceEpoch(awaySince.toSecsSinceEpoch(), Qt::UTC) : QDateTime();
    m_SignedInAt = QDateTime::currentDateTimeUtc();
    m_SignedIn.start();
}

bool MessageTimes::whileAway(const QDateTime& stamp) const
{
    // Both ends count: a connection that ended at 10:00:00.700 is kept as 10:00:00, so a stamp of
    // 10:00:00 still lies inside.
    return stamp.isValid() && m_AwaySince.isValid() && stamp >= m_AwaySince && stamp <= m_SignedInAt;
}

bool MessageTimes::inStoredDelivery() const
{
    return m_SignedIn.isValid() && !m_SignedIn.hasExpired(s_StoredDeliveryMs);
}

bool MessageTimes::isOwnPresenceTold(const QDomElement& stanza)
{
    if (m_OwnPresenceTold || !client() || stanza.tagName() != QLatin1String("presence")
        || stanza.hasAttribute(QStringLiteral("type")))
        return false;
    // The whole jid is compared, resource included, so that a presence of the user's other devices
    // does not match.
    return stanza.attribute(QStringLiteral("from")).compare(client()->configuration().jid(), Qt::CaseInsensitive) == 0;
}

bool MessageTimes::handleStanza(const QDomElement& stanza)
{
    if (isOwnPresenceTold(stanza)) {
        // What the server kept follows it; told back before the sign-in ended, it is in the time
        // that starts then. Only the first counts: the user's later presences are told back too.
        m_OwnPresenceTold = true;
        // Before the sign-in the timer stays invalid; storedDeliveryStarts starts it.
        if (m_SignedIn.isValid())
            m_SignedIn.start();
        return false;
    }
    if (stanza.tagName() != QLatin1String("message"))
        return false;
    m_From = stanza.attribute(QStringLiteral("from"));
    m_Id = stanza.attribute(QStringLiteral("id"));
    m_ServerStamp = QDateTime();
    // Taken out on reading, so that a held arrival dates one message and not the ones after it.
    m_Arrival = std::exchange(m_NextArrival, QDateTime());
    if (!inStoredDelivery())
        return false;
    const QString server = client() ? client()->configuration().domain().toLower() : QString();
    for (QDomElement delay = stanza.firstChildElement(QStringLiteral("delay")); !delay.isNull();
         delay = delay.nextSiblingElement(QStringLiteral("delay"))) {
        if (delay.namespaceURI() == DelayNs && !server.isEmpty()
            && delay.attribute(QStringLiteral("from")).toLower() == server) {
            const QDateTime stamp = QXmppUtils::datetimeFromString(delay.attribute(QStringLiteral("stamp")));
            // Where several stamps pass, the last one stays.
            if (whileAway(stamp))
                m_ServerStamp = stamp;
        }
    }
    return false;
}

QDateTime MessageTimes::sentAt(const QXmppMessage& message) const
{
    const bool lastRead = message.from() == m_From && message.id() == m_Id;
    const QDateTime arrival = lastRead && m_Arrival.isValid() ? m_Arrival : QDateTime::currentDateTimeUtc();
    if (lastRead && m_ServerStamp.isValid())
        return m_ServerStamp.toUTC();
    const QDateTime stamp = message.stamp();
    // The window reaches both ways: a stamp 120 seconds before or after the arrival is taken, one
    // 121 seconds off gives way to the arrival.
    if (stamp.isValid() && qAbs(stamp.secsTo(arrival)) <= SenderStampWindowSecs)
        return stamp.toUTC();
    return arrival;
}

} // namespace Xmpp
} // namespace Vorn
