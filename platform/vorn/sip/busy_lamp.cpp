#include "vorn/sip/busy_lamp.h"

#include "vorn/sip/subscription.h"

namespace Vorn::Sip {

BusyLamp::BusyLamp(Core& core, const QStringList& watched, const QString& domain, QObject* parent)
    : QObject(parent)
    , m_Core(core)
{
    for (const QString& name : watched) {
        Line line;
        line.name = name;
        line.address
            = QStringLiteral("sip:") + (name.contains(QLatin1Char('@')) ? name : name + QLatin1Char('@') + domain);
        m_Lines.append(line);
    }
}

BusyLamp::~BusyLamp()
{
    // They use the core, which may go right after this.
    for (Line& line : m_Lines)
        delete line.subscription;
}

QVariantList BusyLamp::lines() const
{
    QVariantList result;
    for (int i = 0; i < m_Lines.size(); ++i)
        result.append(mapOf(i));
    return result;
}

QVariantMap BusyLamp::mapOf(int index) const
{
    const Line& line = m_Lines.at(index);
    return {{QStringLiteral("id"), index + 1}, {QStringLiteral("name"), line.name},
        {QStringLiteral("number"), line.name.section(QLatin1Char('@'), 0, 0)},
        {QStringLiteral("state"), line.state.state}, {QStringLiteral("caller"), line.state.caller}};
}

void BusyLamp::start()
{
    for (int i = 0; i < m_Lines.size(); ++i) {
        Line& line = m_Lines[i];
        if (line.subscription && line.subscription->isActive())
            continue;
        delete line.subscription;
        line.subscription = new Subscription(m_Core, line.address, QByteArrayLiteral("dialog"), this);
        connect(line.subscription, &Subscription::notified, this,
            [this, i](const QByteArray& body) { onNotified(i, body); });
        // A server with no call of the line published notifies without a body, which the library
        // does not hand on: taking the subscription is word enough of a line without calls.
        connect(line.subscription, &Subscription::accepted, this, [this, i] {
            if (m_Lines.at(i).state.state == LineState::Offline)
                onNotified(i, QByteArray());
        });
        line.subscription->start();
    }
}

void BusyLamp::onNotified(int index, const QByteArray& body)
{
    Line& line = m_Lines[index];
    // No body: no call.
    const bool noCall = body.trimmed().isEmpty();
    if (noCall)
        line.dialogs = LineDialogs();
    const std::optional<LineState> state
        = noCall ? std::optional<LineState>(LineState {LineState::Available, {}}) : line.dialogs.read(body);
    if (!state || (state->state == line.state.state && state->caller == line.state.caller))
        return;
    line.state = *state;
    emit lineChanged(mapOf(index));
}

} // namespace Vorn::Sip
