#pragma once

#include "vorn/databases/comms.h"

#include <QDateTime>
#include <QSqlError>
#include <QString>

namespace Vorn {
namespace Databases {

// Opening "comms.db" and deciding whether it can be used.
namespace CommsFile {

struct Outcome
{
    Comms::Problem problem = Comms::NoProblem;
    QString reason; // for the log
};

// What a SQLite error says about the file: locked, damaged, or not reachable at all.
Comms::Problem classify(const QSqlError& error);

// Adds the Qt Sql connection, opens path and checks it (ours, a known schema, the integrity
// check), then brings its schema up to date in one transaction. With a problem the connection
// is removed again.
Outcome open(const QString& connection, const QString& path);
// Closes and removes the connection.
void close(const QString& connection);

// Moves the file and its journal files to path + ".damaged-" + the time; the new path, or an
// empty one when the file could not be moved.
QString setAside(const QString& path, const QDateTime& now);

} // namespace CommsFile
} // namespace Databases
} // namespace Vorn
