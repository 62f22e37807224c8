/*
 * Turns a call that ended into a history entry under a fresh random id and drops the oldest entry
 * once there are too many.
 */
#include "vorn/sip/call_history.h"

#include "vorn/backend/call_log.h"

#include <QUuid>

namespace Vorn::Sip {

History::Record CallHistory::add(const Backend::CallRecord& ended)
{
    History::Record entry = Backend::callLogEntry(ended, false, QDateTime::currentDateTimeUtc());
    entry.id = QStringLiteral("sc") + QUuid::createUuid().toString(QUuid::Id128);
    m_Entries.append(entry);
    if (m_Entries.size() > MaxEntries)
        m_Entries.removeFirst();
    return entry;
}

} // namespace Vorn::Sip
