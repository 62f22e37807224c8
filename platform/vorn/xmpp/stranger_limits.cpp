/*
 * Counts admitted items in windows of a minute, one for each sender, one for each server and one
 * for everybody. admit() first compares all three with their allowances and only then charges
 * them, so a refused item uses up nothing. A window that has run out reads as empty in takenIn()
 * and is started afresh by take(), so no timer is needed; forgetQuiet() merely frees memory.
 */
#include "vorn/xmpp/stranger_limits.h"

#include "zu/core/logging/logging.h"

#include <QElapsedTimer>

namespace Vorn {
namespace Xmpp {

namespace {

const char* nameOf(StrangerLimits::Kind kind)
{
    // Without a default case, a compiler can warn when a new kind has no name here.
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

} // namespace

qint64 StrangerLimits::s_PassedMs = 0;

qint64 StrangerLimits::monotonicMs()
{
    // Shared by all instances and started by the first call, so the first reading can be 0, which
    // admit() turns into 1.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + s_PassedMs;
}

int StrangerLimits::allowance(Kind kind, Scope scope)
{
    // A sender's, a server's (a few senders' worth) and all strangers' (two servers' worth).
    static const int Allowances[KindCount][3] = {
        {20, 60, 120}, // chat messages
        {5, 20, 40}, // presence requests
        {5, 20, 40}, // file offers
        {5, 20, 40}, // room invitations
    };
    // Both enums serve as plain indices, so the rows must keep the order of Kind and the columns
    // that of Scope: a file offer for a server reads [2][1], which is 20.
    return Allowances[kind][scope];
}

QString StrangerLimits::originOf(const QString& address)
{
    const int at = address.indexOf(QLatin1Char('@'));
    QString domain = at < 0 ? address : address.mid(at + 1);
    const int slash = domain.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        domain.truncate(slash);
    return domain.toLower();
}

bool StrangerLimits::admit(Kind kind, const QString& sender)
{
    return admit(kind, sender, monotonicMs());
}

bool StrangerLimits::admit(Kind kind, const QString& sender, qint64 nowMs)
{
    if (nowMs == 0)
        nowMs = 1; // 0 marks a window never started
    // Must precede the lookups below, since erasing entries would invalidate their iterators.
    forgetQuiet(nowMs);
    const QString server = originOf(sender);
    // Looked up with find(), not operator[], so that a refused sender or server leaves no entry
    // behind.
    const auto senderWindow = m_Senders.find(sender);
    const auto serverWindow = m_Servers.find(server);
    if (senderWindow != m_Senders.end() && takenIn(&*senderWindow, kind, nowMs) >= allowance(kind, Sender)) {
        logDrop(*senderWindow, kind, Sender, sender);
        return false;
    }
    if (serverWindow != m_Servers.end() && takenIn(&*serverWindow, kind, nowMs) >= allowance(kind, Server)) {
        logDrop(*serverWindow, kind, Server, server);
        return false;
    }
    if (takenIn(&m_Everyone, kind, nowMs) >= allowance(kind, Everyone)) {
        logDrop(m_Everyone, kind, Everyone, QString());
        return false;
    }
    take(m_Senders[sender], kind, nowMs);
    take(m_Servers[server], kind, nowMs);
    take(m_Everyone, kind, nowMs);
    return true;
}

int StrangerLimits::takenIn(const Window* window, Kind kind, qint64 nowMs)
{
    // A window started at 5000 still counts at 64999 and is over at 65000.
    if (!window || window->start == 0 || nowMs - window->start >= WindowMs)
        return 0;
    return window->counts[kind];
}

void StrangerLimits::take(Window& window, Kind kind, qint64 nowMs)
{
    if (window.start == 0 || nowMs - window.start >= WindowMs) {
        // Clears the counts and the logged drops of all kinds together: the kinds share one
        // minute, started by whichever came first.
        window = Window();
        window.start = nowMs;
    }
    ++window.counts[kind];
}

void StrangerLimits::logDrop(Window& window, Kind kind, Scope scope, const QString& who)
{
    if (window.dropLogged[kind])
        return;
    window.dropLogged[kind] = true;
    if (scope == Everyone)
        ZU_LOG_WARNING << "More " << nameOf(kind) << " than " << allowance(kind, scope)
                       << " in a minute from senders not in the contacts: dropped for the rest of the minute";
    else
        ZU_LOG_WARNING << "More " << nameOf(kind) << " than " << allowance(kind, scope) << " in a minute from "
                       << (scope == Server ? "addresses of " : "") << who
                       << ", not in the contacts: dropped for the rest of the minute";
}

void StrangerLimits::forgetQuiet(qint64 nowMs)
{
    // Sweeps at most once a minute, so an entry can outlast its window for a while; takenIn()
    // gives 0 for it by then.
    if (nowMs - m_LastSweep < WindowMs)
        return;
    m_LastSweep = nowMs;
    for (QHash<QString, Window>* windows : {&m_Senders, &m_Servers}) {
        for (auto it = windows->begin(); it != windows->end();) {
            if (nowMs - it->start >= WindowMs)
                it = windows->erase(it);
            else
                ++it;
        }
    }
}

} // namespace Xmpp
} // namespace Vorn
