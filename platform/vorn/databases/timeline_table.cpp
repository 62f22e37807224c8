/*
 * Maps history records to rows of timeline_entries and back, with the rowid carrying the order.
 * write() runs upserts, then read states, then deletions, with one prepared statement for each
 * kind, and stops at the first error; what was written before it stays until the caller rolls
 * back. read() walks the rows by rowid and reports its error through a pointer, beside the rows it
 * got.
 */
#include "vorn/databases/timeline_table.h"

#include <QSqlQuery>
#include <QVariant>

namespace Vorn {
namespace Databases {
namespace TimelineTable {

namespace {

bool knownType(int type)
{
    return type == History::Record::Chat || type == History::Record::Call || type == History::Record::VoiceMail;
}

// The text columns are NOT NULL: a null QString would bind as NULL.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(text);
}

QVariant timeValue(const QDateTime& time)
{
    // A typed null binds as NULL, which time_ms allows for an unknown time.
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant(QVariant::LongLong);
}

QSqlError keep(const QSqlDatabase& db, const QList<History::Record>& records)
{
    // An id seen for the first time gets a rowid after the existing ones, so new records follow
    // each other as in the list. The two-argument MAX keeps local at 1 once it is set: stored 1
    // and new 0 give 1.
    QSqlQuery query(db);
    // An upsert keeps the row's place (its rowid) in the timeline's order.
    query.prepare(QStringLiteral(
        "INSERT INTO timeline_entries (id, type, address, name, time_ms, incoming, missed, unread, "
        "video, duration, local) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
        "type = excluded.type, address = excluded.address, name = excluded.name, "
        "time_ms = excluded.time_ms, incoming = excluded.incoming, missed = excluded.missed, "
        "unread = excluded.unread, video = excluded.video, duration = excluded.duration, "
        "local = MAX(local, excluded.local)"));
    for (const History::Record& record : records) {
        if (record.id.isEmpty())
            continue;
        // The values are bound by position and must keep the order of the column list; after
        // exec() binding starts again at the first placeholder.
        for (const QVariant& value : {QVariant(record.id), QVariant(int(record.type)), textValue(record.address),
                 textValue(record.name), timeValue(record.time), QVariant(record.incoming), QVariant(record.missed),
                 QVariant(record.unread), QVariant(record.video), QVariant(record.duration), QVariant(record.local)})
            query.addBindValue(value);
        if (!query.exec())
            return query.lastError();
    }
    return QSqlError();
}

QSqlError setUnread(const QSqlDatabase& db, const QHash<QString, bool>& unread)
{
    QSqlQuery query(db);
    // An id without a row changes nothing and is no error.
    query.prepare(QStringLiteral("UPDATE timeline_entries SET unread = ? WHERE id = ?"));
    for (auto it = unread.cbegin(); it != unread.cend(); ++it) {
        query.addBindValue(it.value());
        query.addBindValue(it.key());
        if (!query.exec())
            return query.lastError();
    }
    return QSqlError();
}

QSqlError forget(const QSqlDatabase& db, const QSet<QString>& ids)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM timeline_entries WHERE id = ?"));
    for (const QString& id : ids) {
        query.addBindValue(id);
        if (!query.exec())
            return query.lastError();
    }
    return QSqlError();
}

} // namespace

QList<History::Record> read(const QSqlDatabase& db, QSqlError* error)
{
    QList<History::Record> records;
    QSqlQuery query(db);
    // The rows are read once from front to back, so Qt need not cache them.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, type, address, name, time_ms, incoming, missed, unread, video, "
                                   "duration, local FROM timeline_entries ORDER BY rowid"))) {
        if (error)
            *error = query.lastError();
        return records;
    }
    while (query.next()) {
        const int type = query.value(1).toInt();
        // Tested before the cast below, so a number outside the known types does not become an
        // enum value.
        if (!knownType(type))
            continue;
        History::Record record;
        record.id = query.value(0).toString();
        record.type = History::Record::Type(type);
        record.address = query.value(2).toString();
        record.name = query.value(3).toString();
        if (!query.value(4).isNull())
            record.time = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong(), Qt::UTC);
        record.incoming = query.value(5).toBool();
        record.missed = query.value(6).toBool();
        record.unread = query.value(7).toBool();
        record.video = query.value(8).toBool();
        record.duration = query.value(9).toInt();
        record.local = query.value(10).toBool();
        records.append(record);
    }
    // next() also returns false when reading fails midway, so the list may be incomplete and only
    // the error tells. After a full read this clears what the caller's error held before.
    if (error)
        *error = query.lastError();
    return records;
}

QSqlError write(const QSqlDatabase& db, const TimelineChanges& changes)
{
    QSqlError error = keep(db, changes.kept);
    if (!error.isValid())
        error = setUnread(db, changes.unread);
    // Deletions come last, so an id in both kept and forgotten is first upserted and then deleted.
    if (!error.isValid())
        error = forget(db, changes.forgotten);
    return error;
}

} // namespace TimelineTable
} // namespace Databases
} // namespace Vorn
