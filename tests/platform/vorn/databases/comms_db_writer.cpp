// The process that ends in the middle of a write in the communications database tests.
//
//   comms_db_writer <database file>
//
// Opens the database, commits two timeline entries ("c1" read, "c2" unread), then starts a
// second write on another connection (a new entry "u1", "c1" marked unread) and prints
// "writing" while that transaction is open; it then waits to be killed. Exits 2 when the
// database cannot be opened, 3 when a step fails.

#include "vorn/databases/comms.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

namespace {

Vorn::History::Record entry(const QString& id, bool unread)
{
    Vorn::History::Record record;
    record.id = id;
    record.type = Vorn::History::Record::Chat;
    record.address = id + QLatin1String("@example.net");
    record.time = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    record.unread = unread;
    return record;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    Vorn::Databases::Comms database;
    if (!database.Initialize(QString::fromLocal8Bit(argv[1])))
        return 2;
    Vorn::Databases::TimelineChanges committed;
    committed.kept = {entry(QStringLiteral("c1"), false), entry(QStringLiteral("c2"), true)};
    if (!database.writeTimeline(committed))
        return 3;

    QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second"));
    second.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!second.open())
        return 3;
    QSqlQuery query(second);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))
        || !query.exec(
            QStringLiteral("INSERT INTO timeline_entries (id, type, address, name, time_ms, incoming, missed, unread, "
                           "video, duration) VALUES ('u1', 0, 'u1@example.net', '', 0, 1, 0, 1, 0, 0)"))
        || !query.exec(QStringLiteral("UPDATE timeline_entries SET unread = 1 WHERE id = 'c1'")))
        return 3;
    std::puts("writing");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
