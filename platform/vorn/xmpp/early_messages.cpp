/*
 * Holds message stanzas back until the session is ready to hear them. handleStanza() takes each
 * message while m_Holding is true and stores a copy with its arrival time. The list then leaves by
 * one of two ways: release() ends the holding and feeds the copies to the client's stream in
 * order, or takeUnreleased() returns them so that a later instance can adopt() them.
 */
#include "vorn/xmpp/early_messages.h"

#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/stream_entry.h"

#include <QPointer>
#include <QXmppClient.h>
#include <QXmppOutgoingClient.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

// The line break keeps sender and id apart. A message without an id gets an empty key, which
// adopt() never stores, so it can't be taken for a repeat.
QString EarlyMessages::keyOf(const QDomElement& message)
{
    const QString id = message.attribute(QStringLiteral("id"));
    return id.isEmpty() ? QString() : message.attribute(QStringLiteral("from")).toLower() + QLatin1Char('\n') + id;
}

void EarlyMessages::adopt(const QList<ReceivedMessage>& messages)
{
    for (const ReceivedMessage& message : messages) {
        const QString key = keyOf(message.stanza.documentElement());
        if (!key.isEmpty())
            m_Adopted.insert(key);
    }
    m_Held = messages + m_Held;
}

bool EarlyMessages::handleStanza(const QDomElement& stanza)
{
    if (!m_Holding || stanza.tagName() != QLatin1String("message"))
        return false;
    // Taken already, from the sign-in it was first handed to.
    if (m_Adopted.contains(keyOf(stanza)))
        return true;
    // The stream's document goes with the stanza; the copy outlives it.
    QDomDocument copy;
    copy.appendChild(copy.importNode(stanza, true));
    m_Held.append({copy, QDateTime::currentDateTimeUtc()});
    return true;
}

void EarlyMessages::release()
{
    // Holding ends before the first hand-over; otherwise a stanza coming back through
    // handleStanza() would be held again.
    m_Holding = false;
    m_Adopted.clear();
    const QList<ReceivedMessage> held = std::exchange(m_Held, {});
    QXmppClient* xmpp = client();
    // What a message makes happen may end the connection, and its client with it.
    const QPointer<QXmppOutgoingClient> stream
        = xmpp ? xmpp->findChild<QXmppOutgoingClient*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    for (const ReceivedMessage& message : held) {
        if (!stream)
            return;
        MessageTimes::of(*xmpp).nextCameAt(message.arrived);
        handToStream(*stream, message.stanza.documentElement());
    }
}

QList<ReceivedMessage> EarlyMessages::takeUnreleased()
{
    QList<ReceivedMessage> unreleased;
    const QList<ReceivedMessage> held = std::exchange(m_Held, {});
    for (const ReceivedMessage& message : held) {
        if (message.stanza.documentElement().attribute(QStringLiteral("type")) != QLatin1String("groupchat"))
            unreleased.append(message);
    }
    return unreleased;
}

} // namespace Xmpp
} // namespace Vorn
