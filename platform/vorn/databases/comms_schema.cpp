/*
 * Holds the database's layout as a list of steps, where a step's place in the list is the version
 * it produces. migrate() runs the steps a file still lacks and then stamps the file; matches()
 * compares the names of tables and columns. The steps open no transaction of their own and stop at
 * the first error, so a half-run step is undone only by the caller's rollback.
 */
#include "vorn/databases/comms_schema.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace Vorn {
namespace Databases {
namespace CommsSchema {

namespace {

using Step = std::function<QSqlError(const QSqlDatabase&)>;

QSqlError run(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    return query.exec(statement) ? QSqlError() : query.lastError();
}

QSqlError runAll(const QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& statement : statements) {
        const QSqlError error = run(db, statement);
        if (error.isValid())
            return error;
    }
    return QSqlError();
}

QSqlError createTimeline(const QSqlDatabase& db)
{
    return run(db,
        QStringLiteral("CREATE TABLE timeline_entries (id TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                       "address TEXT NOT NULL, name TEXT NOT NULL, time TEXT NOT NULL, incoming INTEGER NOT NULL, "
                       "missed INTEGER NOT NULL, unread INTEGER NOT NULL, video INTEGER NOT NULL, "
                       "duration INTEGER NOT NULL)"));
}

// The rows keep their rowid, which is the timeline's order.
QSqlError timeAsMilliseconds(const QSqlDatabase& db)
{
    // A second table takes the rows because the time column changes its name and type. time_ms
    // starts as NULL, and the loop below fills in the times that can be read.
    QSqlError error = runAll(db,
        {QStringLiteral("CREATE TABLE timeline_entries_v2 (id TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                        "address TEXT NOT NULL, name TEXT NOT NULL, time_ms INTEGER, incoming INTEGER NOT NULL, "
                        "missed INTEGER NOT NULL, unread INTEGER NOT NULL, video INTEGER NOT NULL, "
                        "duration INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO timeline_entries_v2 (rowid, id, type, address, name, time_ms, incoming, "
                           "missed, unread, video, duration) SELECT rowid, id, type, address, name, NULL, incoming, "
                           "missed, unread, video, duration FROM timeline_entries")});
    if (error.isValid())
        return error;

    QSqlQuery times(db);
    if (!times.exec(QStringLiteral("SELECT id, time FROM timeline_entries")))
        return times.lastError();
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE timeline_entries_v2 SET time_ms = ? WHERE id = ?"));
    while (times.next()) {
        // An offset in the text is applied: an instant 1.5 seconds after the Unix epoch becomes
        // 1500 whatever offset it was written with. Text that does not parse leaves the NULL from
        // the copy.
        const QDateTime time = QDateTime::fromString(times.value(1).toString(), Qt::ISODateWithMs);
        if (!time.isValid())
            continue;
        update.addBindValue(time.toMSecsSinceEpoch());
        update.addBindValue(times.value(0));
        if (!update.exec())
            return update.lastError();
    }
    // DROP TABLE fails while a SELECT on the table is still active.
    times.finish();
    // The old table goes first to free its name, and the index comes last because it refers to the
    // renamed table.
    return runAll(db,
        {QStringLiteral("DROP TABLE timeline_entries"),
            QStringLiteral("ALTER TABLE timeline_entries_v2 RENAME TO timeline_entries"),
            QStringLiteral("CREATE INDEX timeline_entries_by_time ON timeline_entries (type, time_ms)")});
}

// The chats' messages and the file transfers, each by its id and the chat or party it belongs to.
QSqlError createChats(const QSqlDatabase& db)
{
    // The key (chat, id) lets two chats hold the same message id, while a transfer's id is unique
    // across all addresses.
    return runAll(db,
        {QStringLiteral("CREATE TABLE chat_messages (id TEXT NOT NULL, chat TEXT NOT NULL, direction INTEGER NOT NULL, "
                        "time_ms INTEGER NOT NULL, sender TEXT NOT NULL, sender_name TEXT NOT NULL, "
                        "text TEXT NOT NULL, status INTEGER NOT NULL, PRIMARY KEY (chat, id))"),
            QStringLiteral("CREATE INDEX chat_messages_by_time ON chat_messages (chat, time_ms)"),
            QStringLiteral("CREATE TABLE file_transfers (id TEXT PRIMARY KEY NOT NULL, address TEXT NOT NULL, "
                           "file_name TEXT NOT NULL, local_path TEXT NOT NULL, size INTEGER NOT NULL, "
                           "transferred INTEGER NOT NULL, incoming INTEGER NOT NULL, state INTEGER NOT NULL, "
                           "reject_reason INTEGER NOT NULL, time_ms INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX file_transfers_by_time ON file_transfers (address, time_ms)")});
}

// Whether an entry came as a live event, so that a service's list without it does not take it.
QSqlError localEntries(const QSqlDatabase& db)
{
    // SQLite adds a NOT NULL column only with a default that is not NULL; existing rows then read
    // as 0.
    return run(db, QStringLiteral("ALTER TABLE timeline_entries ADD COLUMN local INTEGER NOT NULL DEFAULT 0"));
}

const QList<Step>& steps()
{
    // Index 0 leads to version 1. Files store the version they reached, so inserting, removing or
    // reordering steps would make existing files skip or repeat the wrong ones.
    static const QList<Step> all = {createTimeline, timeAsMilliseconds, createChats, localEntries};
    return all;
}

} // namespace

int currentVersion()
{
    return steps().size();
}

QSqlError migrate(const QSqlDatabase& db, int from)
{
    // From 2, the steps for versions 3 and 4 run, at indexes 2 and 3; from 0 all four run, and
    // from 4 none.
    for (int version = from + 1; version <= currentVersion(); ++version) {
        const QSqlError error = steps().at(version - 1)(db);
        if (error.isValid())
            return error;
    }
    return runAll(db,
        {QStringLiteral("PRAGMA user_version = %1").arg(currentVersion()),
            QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId)});
}

bool matches(const QSqlDatabase& db)
{
    const QSqlRecord columns = db.record(QStringLiteral("timeline_entries"));
    QSet<QString> names;
    for (int i = 0; i < columns.count(); ++i)
        names.insert(columns.fieldName(i));
    const QSet<QString> wanted
        = {"id", "type", "address", "name", "time_ms", "incoming", "missed", "unread", "video", "duration", "local"};
    // Extra columns are accepted, but a table still holding time instead of time_ms is not. A
    // missing table gives an empty record and fails here too.
    if (!names.contains(wanted))
        return false;
    return !db.record(QStringLiteral("chat_messages")).isEmpty()
        && !db.record(QStringLiteral("file_transfers")).isEmpty();
}

} // namespace CommsSchema
} // namespace Databases
} // namespace Vorn
