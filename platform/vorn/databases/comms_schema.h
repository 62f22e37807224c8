#pragma once

#include <QSqlDatabase>
#include <QSqlError>

namespace Vorn {
namespace Databases {

// The layout of "comms.db", versioned through SQLite's user_version; application_id marks the
// file as ours. Versions:
//   1  timeline_entries: one row per history entry by the service's id, its time as ISO text
//   2  the time as UTC milliseconds ("time_ms", NULL when unknown), which sorts and compares in
//      SQL where text with offsets does not; an index by type and time
//   3  chat_messages (by chat and id) and file_transfers (by id), each with an index by time
//   4  timeline_entries.local: the entry came as a live event (History::Record::local)
// A new version is one more migration step at the end; a file is never moved back.
namespace CommsSchema {

constexpr int ApplicationId = 0x5a41524e; // "ZARN"

int currentVersion();

// Runs the steps after version from, in order, inside the caller's transaction, and stamps the
// file with the current version and our application id. The first failing statement's error.
QSqlError migrate(const QSqlDatabase& db, int from);

// Whether the file's tables hold the columns the current version reads and writes.
bool matches(const QSqlDatabase& db);

} // namespace CommsSchema
} // namespace Databases
} // namespace Vorn
