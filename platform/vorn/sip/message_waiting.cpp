/*
 * Keeps the count of new voice messages current from one subscription. start() replaces a
 * subscription that is no longer active, and each NOTIFY body passes through newVoiceMessages() to
 * onNotified().
 */
#include "vorn/sip/message_waiting.h"

#include "vorn/sip/message_summary.h"
#include "vorn/sip/subscription.h"

namespace Vorn::Sip {

MessageWaiting::MessageWaiting(Core& core, QObject* parent)
    : QObject(parent)
    , m_Core(core)
{
}

MessageWaiting::~MessageWaiting()
{
    // It uses the core, which may go right after this.
    delete m_Subscription;
}

void MessageWaiting::start(const QString& account)
{
    // A refusal is never reset, so later calls do nothing.
    if (m_Refused || (m_Subscription && m_Subscription->isActive()))
        return;
    delete m_Subscription;
    m_Subscription = new Subscription(m_Core, account, QByteArrayLiteral("message-summary"), this);
    connect(m_Subscription, &Subscription::notified, this, &MessageWaiting::onNotified);
    connect(m_Subscription, &Subscription::refused, this, [this] { m_Refused = true; });
    m_Subscription->start();
}

void MessageWaiting::onNotified(const QByteArray& body)
{
    const std::optional<int> count = newVoiceMessages(body);
    // A body without a count keeps the last one. The count starts at 0, so a first 0 emits
    // nothing.
    if (!count || *count == m_Count)
        return;
    m_Count = *count;
    emit countChanged(m_Count);
}

} // namespace Vorn::Sip
