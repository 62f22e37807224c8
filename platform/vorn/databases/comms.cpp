/*
 * Opens, reads and writes the history database through a named Qt SQL connection. The connection's
 * name doubles as the open flag: it is set only after a successful open, and reads and writes
 * return early while it is empty. Writes pass through writeInTransaction(), and failures of reads
 * and writes alike are classified into the one problem value that problemChanged() announces.
 */
#include "vorn/databases/comms.h"

#include "vorn/databases/comms_file.h"
#include "vorn/databases/sql_transaction.h"
#include "vorn/databases/timeline_table.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace Vorn {
namespace Databases {

namespace {

// The history says whom the user called and chatted with: its files are the user's alone. SQLite
// makes its journal files with the mode of the database file.
void makePrivate(const QString& path)
{
    // The empty suffix stands for the database file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        Utils::Path::makePrivateFile(path + QLatin1String(suffix));
}

} // namespace

Comms::Comms(QObject* parent)
    : QObject(parent)
{
}

Comms::~Comms()
{
    if (isOpen())
        CommsFile::close(m_Connection);
}

bool Comms::Initialize(const QString& path)
{
    if (isOpen())
        CommsFile::close(m_Connection);
    // Cleared before the attempt, so that a failed open leaves isOpen() false.
    m_Connection.clear();
    m_Path = path;
    m_SetAside.clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    makePrivate(path);

    // The object's address in hexadecimal keeps the names of two live objects apart: one at 0x1f00
    // uses "zarn-comms-1f00".
    const QString connection = QStringLiteral("zarn-comms-%1").arg(quintptr(this), 0, 16);
    CommsFile::Outcome outcome = CommsFile::open(connection, path);
    // Kept from the first attempt: after a damaged file is replaced, outcome says NoProblem while
    // Damaged is still what gets reported.
    const Problem problem = outcome.problem;
    if (problem == Damaged) {
        ZU_LOG_WARNING << "The communications history" << path << "is damaged (" << outcome.reason
                       << "); setting it aside";
        m_SetAside = CommsFile::setAside(path, QDateTime::currentDateTimeUtc());
        // outcome still holds Damaged here, so the connection name stays empty and nothing is
        // used.
        if (m_SetAside.isEmpty()) {
            ZU_LOG_WARNING << "The damaged communications history cannot be moved; it is not used";
        } else {
            ZU_LOG_WARNING << "The damaged communications history is now" << m_SetAside;
            outcome = CommsFile::open(connection, path);
            if (outcome.problem != NoProblem)
                ZU_LOG_WARNING << "A new communications history cannot be made:" << outcome.reason;
        }
    } else if (problem != NoProblem) {
        ZU_LOG_WARNING << "The communications history" << path << "is not used this session:" << outcome.reason;
    }
    if (outcome.problem == NoProblem) {
        // Repeated because opening can create files that the first call did not find, above all
        // after the damaged one was moved away.
        makePrivate(path);
        m_Connection = connection;
        ZU_LOG_INFO << "Communications history opened:" << path;
    }
    setProblem(problem);
    return isOpen();
}

void Comms::reset()
{
    if (isOpen()) {
        CommsFile::close(m_Connection);
        ZU_LOG_INFO << "Communications history closed";
    }
    m_Connection.clear();
    m_Path.clear();
    m_SetAside.clear();
    setProblem(NoProblem);
}

QList<History::Record> Comms::timelineRecords()
{
    if (!isOpen())
        return {};
    QSqlError error;
    // The false argument keeps Qt from reopening a closed connection as a side effect of the
    // lookup.
    const QList<History::Record> records = TimelineTable::read(QSqlDatabase::database(m_Connection, false), &error);
    if (error.isValid()) {
        ZU_LOG_WARNING << "Reading the communications history failed:" << error.text();
        setProblem(CommsFile::classify(error));
    }
    return records;
}

bool Comms::writeTimeline(const TimelineChanges& changes)
{
    if (!isOpen())
        return false;
    if (changes.isEmpty())
        return true;
    return writeInTransaction(
        [&changes](const QSqlDatabase& db) { return TimelineTable::write(db, changes); }, "the communications history");
}

// A failed begin skips write, and a failed write skips the commit; whichever error came first is
// logged and classified. The connection stays open, so later calls try again.
bool Comms::writeInTransaction(const std::function<QSqlError(const QSqlDatabase&)>& write, const char* what)
{
    if (!isOpen())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_Connection, false);
    SqlTransaction transaction(db);
    QSqlError error = transaction.error();
    if (transaction.isActive()) {
        error = write(db);
        if (!error.isValid() && !transaction.commit())
            error = transaction.error();
    }
    if (!error.isValid())
        return true;
    ZU_LOG_WARNING << "Writing " << what << " failed:" << error.text();
    setProblem(CommsFile::classify(error));
    return false;
}

// Repeating the same problem emits nothing. A later successful read or write does not clear an
// earlier problem; Initialize() and reset() do.
void Comms::setProblem(Problem problem)
{
    if (problem == m_Problem)
        return;
    m_Problem = problem;
    emit problemChanged();
}

} // namespace Databases
} // namespace Vorn
