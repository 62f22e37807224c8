#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/backend/history/record.h"

#include <QDateTime>

namespace Vorn {
namespace Backend {

// The call-log entry of a call that ended at endedAt: placed or received, missed (and unread) when
// it rang in and nobody answered, dated when it connected (else when it ended), lasting the whole
// seconds it was connected. Without an id: each back end names its entries.
History::Record callLogEntry(const CallRecord& call, bool video, const QDateTime& endedAt);

} // namespace Backend
} // namespace Vorn
