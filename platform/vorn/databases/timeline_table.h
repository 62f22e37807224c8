#pragma once

#include "vorn/databases/timeline_changes.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace Vorn {
namespace Databases {

// The timeline's rows of the communications database (see CommsSchema).
namespace TimelineTable {

// In the order the timeline first kept them; rows of an unknown type are skipped.
QList<Vorn::History::Record> read(const QSqlDatabase& db, QSqlError* error);
// Inside the caller's transaction; the first failing statement's error.
QSqlError write(const QSqlDatabase& db, const TimelineChanges& changes);

} // namespace TimelineTable
} // namespace Databases
} // namespace Vorn
