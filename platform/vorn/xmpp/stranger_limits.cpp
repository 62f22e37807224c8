#include "vorn/xmpp/stranger_limits.h"

#include "zu/core/logging/logging.h"

#include <QElapsedTimer>

namespace Vorn {
namespace Xmpp {

namespace {

const char* nameOf(StrangerLimits::Kind kind)
{
    switch (kind) {
    case StrangerLimits::ChatMessage:
        return "chat messages";
    case StrangerLimits::PresenceRequest:
        return "presence requests";
    case StrangerLimits::FileOffer:
        return "file offers";
    case StrangerLimits::RoomInvitation:
        return "room invitations";
    }
    return "";
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

int StrangerLimits::allowance(Kind kind)
{
    switch (kind) {
    case ChatMessage:
        return 20;
    case PresenceRequest:
    case FileOffer:
    case RoomInvitation:
        return 5;
    }
    return 0;
}

bool StrangerLimits::admit(Kind kind, const QString& sender)
{
    return admit(kind, sender, monotonicMs());
}

bool StrangerLimits::admit(Kind kind, const QString& sender, qint64 nowMs)
{
    forgetQuietSenders(nowMs);
    Window& window = m_Senders[sender];
    if (window.start == 0 || nowMs - window.start >= WindowMs) {
        window = Window();
        window.start = nowMs == 0 ? 1 : nowMs;
    }
    int& count = window.counts[kind];
    if (count < allowance(kind)) {
        ++count;
        return true;
    }
    if (count++ == allowance(kind))
        ZU_LOG_WARNING << "More " << nameOf(kind) << " than " << allowance(kind) << " in a minute from " << sender
                       << ", not in the contacts: dropped for the rest of the minute";
    return false;
}

void StrangerLimits::forgetQuietSenders(qint64 nowMs)
{
    if (nowMs - m_LastSweep < WindowMs)
        return;
    m_LastSweep = nowMs;
    for (auto it = m_Senders.begin(); it != m_Senders.end();) {
        if (nowMs - it->start >= WindowMs)
            it = m_Senders.erase(it);
        else
            ++it;
    }
}

} // namespace Xmpp
} // namespace Vorn
