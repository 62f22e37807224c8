#include "vorn/xmpp/stream_gap.h"

namespace Vorn {
namespace Xmpp {

void StreamGap::reset(const QDateTime& signingIn)
{
    m_FirstConnection = true;
    m_SignedInAt = signingIn;
    m_Marked = false;
    m_Mark.clear();
    m_Unconfirmed.clear();
    m_Shown.clear();
    m_ShownOrder.clear();
}

void StreamGap::setMark(const QString& id)
{
    m_Marked = true;
    m_Mark = id;
}

void StreamGap::forgetMark()
{
    m_Marked = false;
    m_Mark.clear();
}

bool StreamGap::firstShowing(const QString& from, const QString& id)
{
    if (id.isEmpty())
        return true;
    // The sender is part of the key: a party cannot hide another's message by reusing its id.
    const QString key = from + QLatin1Char('/') + id;
    if (m_Shown.contains(key))
        return false;
    m_Shown.insert(key);
    m_ShownOrder.enqueue(key);
    if (m_ShownOrder.size() > MaxShown)
        m_Shown.remove(m_ShownOrder.dequeue());
    return true;
}

} // namespace Xmpp
} // namespace Vorn
