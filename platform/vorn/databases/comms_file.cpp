/*
 * Opens a SQLite file on a named Qt connection and sorts what goes wrong into a few problems, with
 * a text for the log. open() registers the connection and hands it to check(), which reads first,
 * switches to WAL next and migrates last; SQL errors on the way pass through failed() to
 * classify(). After a problem open() calls close(), so the connection stays registered only on
 * success. setAside() works on file names alone and closes no connection.
 */
#include "vorn/databases/comms_file.h"

#include "vorn/databases/comms_schema.h"
#include "vorn/databases/sql_transaction.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Vorn {
namespace Databases {
namespace CommsFile {

namespace {

// Long enough to pass a writer's commit, short enough not to hold up sign-in.
const char* const ConnectOptions = "QSQLITE_BUSY_TIMEOUT=100";
const char* const JournalSuffixes[] = {"-wal", "-shm", "-journal"};

// SQLite's primary result codes.
enum SqliteCode {
    Perm = 3,
    Busy = 5,
    LockedTable = 6,
    NoMem = 7,
    ReadOnly = 8,
    IoErr = 10,
    Full = 13,
    CantOpen = 14,
};

Outcome failed(const QSqlError& error, const QString& step)
{
    return {classify(error), step + QLatin1String(": ") + error.text()};
}

// Reads the first column of the first row. A statement that runs but yields no row has no driver
// error, so one is made up; it carries no native code, and classify() turns it into Damaged. The
// query ends with this function, so no open read is left to hinder the later journal mode change
// or commit.
bool readValue(const QSqlDatabase& db, const QString& statement, QVariant* value, QSqlError* error)
{
    QSqlQuery query(db);
    if (!query.exec(statement) || !query.next()) {
        *error = query.lastError().isValid()
            ? query.lastError()
            : QSqlError(QStringLiteral("no result"), statement, QSqlError::UnknownError);
        return false;
    }
    *value = query.value(0);
    return true;
}

Outcome check(const QSqlDatabase& db)
{
    // The first read of the file finds out whether it is a database at all and whether it is locked.
    QVariant tables, applicationId, version, integrity, journal;
    QSqlError error;
    if (!readValue(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &tables, &error))
        return failed(error, QStringLiteral("reading"));
    if (!readValue(db, QStringLiteral("PRAGMA application_id"), &applicationId, &error)
        || !readValue(db, QStringLiteral("PRAGMA user_version"), &version, &error))
        return failed(error, QStringLiteral("reading the header"));
    const int id = applicationId.toInt();
    const int from = version.toInt();
    // A new, empty file has id 0, version 0 and no tables, and goes on to be migrated from 0. Id 0
    // with version 2, or with 3 entries in sqlite_master, is refused. Only reads have run so far,
    // so a refused file is not switched to WAL.
    if (id != CommsSchema::ApplicationId && (id != 0 || from != 0 || tables.toInt() != 0))
        return {Comms::Damaged, QStringLiteral("not a database of this program")};
    if (from > CommsSchema::currentVersion())
        return {Comms::Damaged, QStringLiteral("schema version %1 is unknown").arg(from)};
    if (!readValue(db, QStringLiteral("PRAGMA integrity_check"), &integrity, &error))
        return failed(error, QStringLiteral("integrity check"));
    if (integrity.toString() != QLatin1String("ok"))
        return {Comms::Damaged, QStringLiteral("integrity check: ") + integrity.toString()};

    // A commit then survives the program ending at any moment without waiting for the disk.
    if (!readValue(db, QStringLiteral("PRAGMA journal_mode = WAL"), &journal, &error))
        return failed(error, QStringLiteral("journal mode"));
    QSqlQuery synchronous(db);
    synchronous.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));

    if (from < CommsSchema::currentVersion()) {
        // An early return below runs the destructor, which rolls back the steps already done.
        SqlTransaction transaction(db);
        if (!transaction.isActive())
            return failed(transaction.error(), QStringLiteral("migration"));
        error = CommsSchema::migrate(db, from);
        if (error.isValid())
            return failed(error, QStringLiteral("migration from version %1").arg(from));
        if (!transaction.commit())
            return failed(transaction.error(), QStringLiteral("migration"));
    }
    // Asked of files that needed no migration too, since the stamped version does not prove that
    // the tables are there.
    if (!CommsSchema::matches(db))
        return {Comms::Damaged, QStringLiteral("its tables differ from schema version %1").arg(from)};
    return {};
}

} // namespace

Comms::Problem classify(const QSqlError& error)
{
    bool isCode = false;
    const int code = error.nativeErrorCode().toInt(&isCode);
    if (!isCode)
        return error.type() == QSqlError::ConnectionError ? Comms::Unavailable : Comms::Damaged;
    switch (code) {
    case Busy:
    case LockedTable:
        return Comms::Locked;
    case Perm:
    case NoMem:
    case ReadOnly:
    case IoErr:
    case Full:
    case CantOpen:
        return Comms::Unavailable;
    default:
        // Not a database, corrupt, or statements our schema does not fit.
        return Comms::Damaged;
    }
}

Outcome open(const QString& connection, const QString& path)
{
    Outcome outcome;
    {
        // This handle must be gone before close() calls removeDatabase(), or Qt warns that the
        // connection is still in use; hence the inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!db.isValid()) {
            outcome = {Comms::Unavailable, QStringLiteral("no SQLite driver")};
        } else {
            db.setDatabaseName(path);
            db.setConnectOptions(QString::fromLatin1(ConnectOptions));
            outcome = db.open() ? check(db) : failed(db.lastError(), QStringLiteral("opening"));
        }
    }
    if (outcome.problem != Comms::NoProblem)
        close(connection);
    return outcome;
}

void close(const QString& connection)
{
    {
        // The false keeps Qt from opening a closed connection just to have it closed again.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QString setAside(const QString& path, const QDateTime& now)
{
    const QString aside
        = path + QLatin1String(".damaged-") + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    // QFile::rename() does not overwrite, so a file already set aside under this name stays. On
    // failure the journals are left with their database.
    if (!QFile::rename(path, aside))
        return QString();
    // A journal left beside the new file would be played into it.
    for (const char* suffix : JournalSuffixes) {
        // The suffix goes after the whole new name, comms.db-wal becoming
        // comms.db.damaged-TIME-wal, so SQLite still finds the journal by its database's name.
        const QString journal = path + QLatin1String(suffix);
        if (QFile::exists(journal) && !QFile::rename(journal, aside + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    return aside;
}

} // namespace CommsFile
} // namespace Databases
} // namespace Vorn
