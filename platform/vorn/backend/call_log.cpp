/*
 * Builds a log entry from a finished call, with connectedAt deciding its time, its duration and
 * whether an incoming call was missed.
 */
#include "vorn/backend/call_log.h"

namespace Vorn {
namespace Backend {

History::Record callLogEntry(const CallRecord& call, bool video, const QDateTime& endedAt)
{
    History::Record entry;
    entry.type = History::Record::Call;
    entry.address = call.address;
    entry.name = call.displayName;
    entry.time = call.connectedAt > 0 ? QDateTime::fromMSecsSinceEpoch(call.connectedAt, Qt::UTC) : endedAt;
    entry.incoming = call.incoming;
    entry.missed = call.incoming && call.connectedAt == 0;
    entry.unread = entry.missed;
    entry.video = video;
    // Connected at 10000 ms and ended at 12900 ms gives 2 seconds. An end before the connection
    // counts as 0, not as a negative duration.
    if (call.connectedAt > 0)
        entry.duration = int(qMax<qint64>(0, endedAt.toMSecsSinceEpoch() - call.connectedAt) / 1000);
    return entry;
}

} // namespace Backend
} // namespace Vorn
