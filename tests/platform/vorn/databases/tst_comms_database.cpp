// The communications history database on its own file: what is written comes back in a new
// object, an older schema is brought up to date, a file it cannot use is set aside (damaged) or
// left alone (locked, unreachable) without failing, and a process ending mid-write loses nothing
// committed before.
#include "support/build_tree.h"
#include "vorn/databases/comms.h"
#include "vorn/databases/comms_schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Databases::Comms;
using Vorn::Databases::TimelineChanges;
using Vorn::History::Record;

// Spoils a database file in place.
using Damage = std::function<void(const QString&)>;
// Lets the std::function travel in a QVariant, which addColumn<Damage>() and QFETCH need. The
// macro has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Damage)

namespace {

// Fields not set here keep the defaults of Record. The default time is an invalid QDateTime, which
// the tests use for an entry whose time is unknown.
Record record(const QString& id, Record::Type type, bool unread, const QDateTime& time = QDateTime())
{
    Record result;
    result.id = id;
    result.type = type;
    result.address = id + QLatin1String("@example.net");
    result.name = QStringLiteral("Name of ") + id;
    result.time = time;
    result.unread = unread;
    return result;
}

// What the timeline reads back of each entry.
QStringList described(const QList<Record>& records)
{
    // Entries are compared as text so that a failure shows which field differs. Times are turned
    // to UTC first, so 08:30:15.250 at +01:00 and the stored instant both read 07:30:15.250Z; an
    // invalid time gives an empty string.
    QStringList lines;
    for (const Record& r : records)
        lines.append(QStringLiteral("%1 type=%2 %3 %4 %5 unread=%6 missed=%7 in=%8 video=%9 %10s local=%11")
                         .arg(r.id)
                         .arg(r.type)
                         .arg(r.address, r.name, r.time.toUTC().toString(Qt::ISODateWithMs))
                         .arg(r.unread)
                         .arg(r.missed)
                         .arg(r.incoming)
                         .arg(r.video)
                         .arg(r.duration)
                         .arg(r.local));
    return lines;
}

// A connection of the test's own to the file, beside the database object's.
class RawFile
{
public:
    // Qt keeps connections by name for the whole process, and a second one of the same name would
    // replace the first, so each object takes a new number. Writing to a path with no file creates
    // one, provided its directory exists.
    explicit RawFile(const QString& path)
        : m_Name(QStringLiteral("raw-") + QString::number(++s_Count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_Name);
        db.setDatabaseName(path);
        db.open();
    }
    // Qt requires that no QSqlDatabase handle to the connection is alive when it is removed. That
    // is why the class keeps the name and not the handle, and closes through a temporary that is
    // gone by the next statement.
    ~RawFile()
    {
        QSqlDatabase::database(m_Name, false).close();
        QSqlDatabase::removeDatabase(m_Name);
    }
    bool run(const QString& statement)
    {
        QSqlQuery query(QSqlDatabase::database(m_Name, false));
        if (query.exec(statement))
            return true;
        qWarning() << statement << query.lastError().text();
        return false;
    }
    // Gives the first column of the first row, or an invalid QVariant when the statement fails or
    // finds no row; toInt() makes that 0.
    QVariant value(const QString& statement)
    {
        QSqlQuery query(QSqlDatabase::database(m_Name, false));
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }

private:
    static int s_Count;
    QString m_Name;
};
int RawFile::s_Count = 0;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY needs a void function and on failure leaves this helper, not the test that called it.
// The parent directory must exist.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each test works in a temporary directory of its own and looks at the file from several sides:
// through a Comms object, through a second Comms on the same path, through a RawFile connection
// beside it, or as plain bytes. Where problemChanged is counted, one change of problem() must give
// one signal. Database objects live inside the test functions, so they are closed before cleanup()
// removes the directory.
class TestCommsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writtenEntriesComeBackInANewObject();
    void failedWriteLeavesTheFileAsItWas();
    void chatBatchAddsOnlyWhatIsNotKept();
    void olderSchemaIsBroughtUpToDate();
    void unusableFileIsSetAside_data();
    void unusableFileIsSetAside();
    void lockedFileIsLeftAlone();
    void unreachableFileIsReported();
    void resetClosesTheFile();
    void endingMidWriteKeepsWhatWasCommitted();

private:
    // The 'user' directory does not exist in a fresh m_Dir. Initialize() has to create it;
    // olderSchemaIsBroughtUpToDate(), which writes the file before that call, creates the
    // directory itself.
    QString path() const { return m_Dir->filePath(QStringLiteral("user/comms.db")); }
    QStringList filesBeside() const;
    // A file of the current schema holding n call logs, closed again.
    void makeDatabase(int n);

    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestCommsDatabase::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
}

void TestCommsDatabase::cleanup()
{
    m_Dir.reset();
}

QStringList TestCommsDatabase::filesBeside() const
{
    return QDir(m_Dir->filePath(QStringLiteral("user"))).entryList(QDir::Files, QDir::Name);
}

// Entries are h0, h1, h2 and so on; the odd ones are unread. The Comms object ends with this
// function, which closes the file so that the caller may alter or lock it.
void TestCommsDatabase::makeDatabase(int n)
{
    Comms database;
    QVERIFY(database.Initialize(path()));
    TimelineChanges changes;
    for (int i = 0; i < n; ++i)
        changes.kept.append(record(QStringLiteral("h%1").arg(i), Record::Call, i % 2));
    QVERIFY(database.writeTimeline(changes));
}

void TestCommsDatabase::writtenEntriesComeBackInANewObject()
{
    const QDateTime monday(QDate(2026, 12, 7), QTime(8, 30, 15, 250), Qt::OffsetFromUTC, 3600);
    Record call = record(QStringLiteral("h2"), Record::Call, true, monday);
    call.missed = true;
    call.incoming = false;
    call.video = true;
    call.duration = 75;
    // A call the session reported live.
    call.local = true;
    // A name the SQL must not read as SQL.
    Record chat = record(QStringLiteral("h1"), Record::Chat, false, monday.addDays(-1));
    chat.name = QStringLiteral("O'Brien\"; DROP TABLE timeline_entries; --");
    const Record voiceMail = record(QStringLiteral("h3"), Record::VoiceMail, true);
    // An entry with no id could not be found again; the write succeeds without keeping it, as it
    // is absent from the list compared at the end.
    const Record withoutId = record(QString(), Record::Chat, true);

    {
        Comms database;
        QSignalSpy problems(&database, &Comms::problemChanged);
        QVERIFY(database.Initialize(path()));
        QCOMPARE(database.problem(), Comms::NoProblem);
        QVERIFY(problems.isEmpty());
        QVERIFY(database.timelineRecords().isEmpty());

        TimelineChanges first;
        first.kept = {chat, call, voiceMail, withoutId};
        QVERIFY(database.writeTimeline(first));
        // Read state by id, an entry replaced keeps its place, one forgotten goes.
        TimelineChanges second;
        second.unread.insert(QStringLiteral("h1"), true);
        // An id that is not in the file is passed over and does not fail the write.
        second.unread.insert(QStringLiteral("unknown"), true);
        // The service's list names it later: it stays the user's own.
        Record calledBack = call;
        calledBack.unread = false;
        calledBack.local = false;
        // Writing h2 again replaces its values but neither its place after h1 nor its local mark:
        // the end of the test expects unread off and local still on.
        second.kept = {calledBack};
        second.forgotten = {QStringLiteral("h3")};
        QVERIFY(database.writeTimeline(second));
        QVERIFY(database.writeTimeline(TimelineChanges()));
    }

    // The first object is gone by now, so what is read here comes from the file and not from
    // memory.
    Comms again;
    QVERIFY(again.Initialize(path()));
    Record chatRead = chat;
    chatRead.unread = true;
    Record callRead = call;
    callRead.unread = false;
    QCOMPARE(described(again.timelineRecords()), described({chatRead, callRead}));
    QCOMPARE(again.timelineRecords().at(1).time, monday);
    QCOMPARE(filesBeside().filter(QStringLiteral("damaged")), QStringList());
}

void TestCommsDatabase::failedWriteLeavesTheFileAsItWas()
{
    Comms database;
    QVERIFY(database.Initialize(path()));
    TimelineChanges first;
    first.kept = {record(QStringLiteral("h1"), Record::Chat, true)};
    QVERIFY(database.writeTimeline(first));

    // Another connection holds the write lock: the whole write fails, nothing of it lands.
    RawFile other(path());
    // IMMEDIATE takes the write lock at once; a plain BEGIN would put that off until the first
    // write and block nobody.
    QVERIFY(other.run(QStringLiteral("BEGIN IMMEDIATE")));
    QSignalSpy problems(&database, &Comms::problemChanged);
    TimelineChanges second;
    // One entry added and one removed, so a write that landed in part would show as h1 missing or
    // h2 present.
    second.kept = {record(QStringLiteral("h2"), Record::Chat, true)};
    second.forgotten = {QStringLiteral("h1")};
    QVERIFY(!database.writeTimeline(second));
    QCOMPARE(database.problem(), Comms::Locked);
    QCOMPARE(problems.count(), 1);
    QVERIFY(other.run(QStringLiteral("ROLLBACK")));
    QCOMPARE(described(database.timelineRecords()), described(first.kept));

    // Once free, writes go through again.
    QVERIFY(database.writeTimeline(second));
    QCOMPARE(described(database.timelineRecords()), described(second.kept));
}

void TestCommsDatabase::chatBatchAddsOnlyWhatIsNotKept()
{
    using Vorn::Data::Message::Data;
    const auto described = [](const QList<Data>& messages) {
        QStringList found;
        for (const Data& message : messages)
            found.append(QStringLiteral("%1 %2 %3").arg(message.id(), message.text()).arg(message.status()));
        return found;
    };
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    const QString ada = QStringLiteral("ada@example.net");
    Comms database;
    QVERIFY(database.Initialize(path()));
    // Kept at 60 seconds as Delivered; the batch below brings the same id at 30 seconds as Sent,
    // with other text.
    QVERIFY(database.writeChatMessage(ada,
        Data(QStringLiteral("m1"), Data::Outgoing, start.addSecs(60), QStringLiteral("me"), QStringLiteral("sent"),
            Data::Delivered)));
    // The service's copy of a kept message changes nothing of it; the others join by time, each once,
    // and another chat's message of the same id is its own.
    const QList<Data> batch = {
        Data(QStringLiteral("m0"), Data::Incoming, start, ada, QStringLiteral("older")),
        Data(QStringLiteral("m1"), Data::Outgoing, start.addSecs(30), QStringLiteral("me"), QStringLiteral("copy"),
            Data::Sent),
        Data(QStringLiteral("m0"), Data::Incoming, start, ada, QStringLiteral("older again")),
    };
    QVERIFY(database.addChatMessages(ada, batch));
    QVERIFY(database.addChatMessages(QStringLiteral("bob@example.net"), {batch.first()}));
    QVERIFY(database.addChatMessages(ada, {}));
    // Order is by time: m0 at 0 seconds comes before m1 at 60, though it was written later. Of the
    // two m0 in the batch the first one wins, and m1 keeps its text, status and time.
    const QStringList expected = {QStringLiteral("m0 older 0"), QStringLiteral("m1 sent %1").arg(int(Data::Delivered))};
    QCOMPARE(described(database.chatMessages(ada, QDateTime())), expected);
    QCOMPARE(database.chatMessages(ada, QDateTime()).at(1).timeStamp(), start.addSecs(60));
    QCOMPARE(database.chatMessages(QStringLiteral("bob@example.net"), QDateTime()).size(), 1);

    // A batch that cannot be written leaves nothing of it.
    RawFile other(path());
    QVERIFY(other.run(QStringLiteral("BEGIN IMMEDIATE")));
    // One new message and one already there: with the lock held, the m2 that would have been added
    // must be absent afterwards.
    QVERIFY(!database.addChatMessages(ada,
        {Data(QStringLiteral("m2"), Data::Incoming, start.addSecs(90), ada, QStringLiteral("later")), batch.first()}));
    QVERIFY(other.run(QStringLiteral("ROLLBACK")));
    QCOMPARE(described(database.chatMessages(ada, QDateTime())), expected);
}

void TestCommsDatabase::olderSchemaIsBroughtUpToDate()
{
    QDir().mkpath(m_Dir->filePath(QStringLiteral("user")));
    {
        // Version 1 kept the time as text.
        RawFile old(path());
        QVERIFY(old.run(QStringLiteral(
            "CREATE TABLE timeline_entries (id TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, address TEXT NOT "
            "NULL, name TEXT NOT NULL, time TEXT NOT NULL, incoming INTEGER NOT NULL, missed INTEGER NOT NULL, unread "
            "INTEGER NOT NULL, video INTEGER NOT NULL, duration INTEGER NOT NULL)")));
        // 10:00:00.500 at +02:00 is 08:00:00.500 UTC, the time expected for h9 below. The next two
        // rows bring an unreadable time and one that is already in UTC.
        QVERIFY(old.run(QStringLiteral("INSERT INTO timeline_entries VALUES ('h9', 1, '+1 555 0100', 'Bert', "
                                       "'2026-12-05T10:00:00.500+02:00', 0, 1, 1, 0, 12)")));
        QVERIFY(old.run(QStringLiteral(
            "INSERT INTO timeline_entries VALUES ('h4', 0, 'ada@example.net', 'Ada', 'not a time', 1, 0, 0, 0, 0)")));
        QVERIFY(old.run(QStringLiteral(
            "INSERT INTO timeline_entries VALUES ('h5', 2, '*86', '', '2026-12-06T07:00:00Z', 1, 0, 1, 1, 30)")));
        QVERIFY(old.run(QStringLiteral("PRAGMA user_version = 1")));
        QVERIFY(old.run(QStringLiteral("PRAGMA application_id = %1").arg(Vorn::Databases::CommsSchema::ApplicationId)));
    }

    {
        Comms database;
        QVERIFY(database.Initialize(path()));
        QCOMPARE(database.problem(), Comms::NoProblem);
        const QList<Record> records = database.timelineRecords();
        QCOMPARE(records.size(), 3);
        Record bert = record(
            QStringLiteral("h9"), Record::Call, true, QDateTime(QDate(2026, 12, 5), QTime(8, 0, 0, 500), Qt::UTC));
        bert.address = QStringLiteral("+1 555 0100");
        bert.name = QStringLiteral("Bert");
        bert.incoming = false;
        bert.missed = true;
        bert.duration = 12;
        Record ada = record(QStringLiteral("h4"), Record::Chat, false);
        ada.address = QStringLiteral("ada@example.net");
        ada.name = QStringLiteral("Ada");
        Record voiceMail = record(
            QStringLiteral("h5"), Record::VoiceMail, true, QDateTime(QDate(2026, 12, 6), QTime(7, 0), Qt::UTC));
        voiceMail.address = QStringLiteral("*86");
        voiceMail.name = QString();
        voiceMail.video = true;
        voiceMail.duration = 30;
        // In the order they were kept; an unreadable time is unknown.
        QCOMPARE(described(records), described({bert, ada, voiceMail}));
        QVERIFY(!records.at(1).time.isValid());
    }

    RawFile now(path());
    QCOMPARE(now.value(QStringLiteral("PRAGMA user_version")).toInt(), 4);
    // What an older version kept came from the service's lists.
    QCOMPARE(now.value(QStringLiteral("SELECT count(*) FROM timeline_entries WHERE local = 0")).toInt(), 3);
    QCOMPARE(
        now.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'timeline_entries_by_time'")).toInt(),
        1);
    QCOMPARE(
        now.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'timeline_entries_v2'")).toInt(), 0);
}

void TestCommsDatabase::unusableFileIsSetAside_data()
{
    QTest::addColumn<Damage>("damage");

    QTest::newRow("not a database") << Damage([](const QString& path) {
        writeFile(path, QByteArray("This is a text file, not a database.\n").repeated(200));
    });
    QTest::newRow("another program's database") << Damage([](const QString& path) {
        QVERIFY(QFile::remove(path));
        RawFile other(path);
        other.run(QStringLiteral("CREATE TABLE notes (text TEXT)"));
    });
    QTest::newRow("another program's, by its id") << Damage([](const QString& path) {
        QVERIFY(QFile::remove(path));
        RawFile other(path);
        other.run(QStringLiteral("PRAGMA application_id = 1234"));
    });
    QTest::newRow("a schema newer than ours") << Damage([](const QString& path) {
        RawFile ours(path);
        ours.run(QStringLiteral("PRAGMA user_version = 99"));
    });
    QTest::newRow("tables not as the version says") << Damage([](const QString& path) {
        RawFile ours(path);
        // The version number stays right while the table lacks all columns but id, so the version
        // alone cannot be relied on.
        ours.run(QStringLiteral("DROP TABLE timeline_entries"));
        ours.run(QStringLiteral("CREATE TABLE timeline_entries (id TEXT)"));
    });
    QTest::newRow("failed integrity check") << Damage([](const QString& path) {
        int page = 0, pageSize = 0;
        {
            // The connection is closed at the end of this block, before the bytes are changed
            // underneath it.
            RawFile ours(path);
            page = ours.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND "
                                             "tbl_name = 'timeline_entries' ORDER BY name LIMIT 1"))
                       .toInt();
            pageSize = ours.value(QStringLiteral("PRAGMA page_size")).toInt();
        }
        // 0 would mean that no index was found; page 1 holds the file header, and spoiling that
        // would test something else.
        QVERIFY(page > 1 && pageSize > 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page p ends at p * pageSize. For page 5 of 4096 bytes
        // this is offset 20416, the last 64 bytes of the page, and a b-tree page fills its cells
        // in from the end. The file header and the table itself stay as they were, so it takes an
        // integrity check to notice.
        QVERIFY(file.seek(qint64(page) * pageSize - 64));
        file.write(QByteArray(64, '\x7f'));
    });
}

void TestCommsDatabase::unusableFileIsSetAside()
{
    QFETCH(Damage, damage);
    makeDatabase(300);
    damage(path());
    // Taken after the damage and before Initialize(), to compare with the file set aside byte for
    // byte.
    const QByteArray damaged = contents(path());

    Comms database;
    QSignalSpy problems(&database, &Comms::problemChanged);
    // Succeeds despite the damage, because a new file takes the place of the old one; problem()
    // still says Damaged, so the loss is not silent.
    QVERIFY(database.Initialize(path()));
    QCOMPARE(database.problem(), Comms::Damaged);
    QCOMPARE(problems.count(), 1);

    // The damaged file is kept as it was under a new name; a new, empty one is in use.
    const QStringList aside = filesBeside().filter(QStringLiteral("comms.db.damaged-"));
    QCOMPARE(aside.size(), 1);
    QCOMPARE(database.setAsidePath(), m_Dir->filePath(QStringLiteral("user/") + aside.first()));
    QCOMPARE(contents(database.setAsidePath()), damaged);
    QVERIFY(database.timelineRecords().isEmpty());
    TimelineChanges changes;
    changes.kept = {record(QStringLiteral("h1"), Record::Chat, true)};
    QVERIFY(database.writeTimeline(changes));

    // The next object finds a usable file: damage is reported by the object that set the file
    // aside, not again later.
    Comms next;
    QVERIFY(next.Initialize(path()));
    QCOMPARE(next.problem(), Comms::NoProblem);
    QCOMPARE(described(next.timelineRecords()), described(changes.kept));
}

void TestCommsDatabase::lockedFileIsLeftAlone()
{
    makeDatabase(2);
    const QByteArray before = contents(path());
    {
        RawFile holder(path());
        // Together these shut out readers too. In SQLite's WAL mode BEGIN EXCLUSIVE alone would
        // still let other connections read.
        QVERIFY(holder.run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        QVERIFY(holder.run(QStringLiteral("BEGIN EXCLUSIVE")));

        Comms database;
        QSignalSpy problems(&database, &Comms::problemChanged);
        // A lock passes, so here Initialize() fails and leaves the file in place, unlike a damaged
        // one, which is replaced.
        QVERIFY(!database.Initialize(path()));
        QVERIFY(!database.isOpen());
        QCOMPARE(database.problem(), Comms::Locked);
        QCOMPARE(problems.count(), 1);
        QVERIFY(database.setAsidePath().isEmpty());
        // Nothing is read or written while it is not open.
        QVERIFY(database.timelineRecords().isEmpty());
        TimelineChanges changes;
        changes.forgotten = {QStringLiteral("h0")};
        QVERIFY(!database.writeTimeline(changes));
        QVERIFY(holder.run(QStringLiteral("ROLLBACK")));
    }
    QCOMPARE(filesBeside().filter(QStringLiteral("damaged")), QStringList());
    QCOMPARE(contents(path()), before);

    // Free again, the next session has everything.
    Comms next;
    QVERIFY(next.Initialize(path()));
    QCOMPARE(next.problem(), Comms::NoProblem);
    QCOMPARE(next.timelineRecords().size(), 2);
}

void TestCommsDatabase::unreachableFileIsReported()
{
    // Its directory would have to be where a file is.
    writeFile(m_Dir->filePath(QStringLiteral("user")), "a file");
    Comms database;
    QVERIFY(!database.Initialize(path()));
    QCOMPARE(database.problem(), Comms::Unavailable);
    QVERIFY(database.setAsidePath().isEmpty());
    QCOMPARE(contents(m_Dir->filePath(QStringLiteral("user"))), QByteArray("a file"));
}

void TestCommsDatabase::resetClosesTheFile()
{
    writeFile(m_Dir->filePath(QStringLiteral("comms.db")), "garbage");
    Comms database;
    QVERIFY(database.Initialize(m_Dir->filePath(QStringLiteral("comms.db"))));
    QCOMPARE(database.problem(), Comms::Damaged);
    // Made after the damage was reported, so the single signal counted is the return from Damaged
    // to NoProblem.
    QSignalSpy problems(&database, &Comms::problemChanged);
    database.reset();
    QVERIFY(!database.isOpen());
    QVERIFY(database.path().isEmpty());
    QCOMPARE(database.problem(), Comms::NoProblem);
    QCOMPARE(problems.count(), 1);
    TimelineChanges changes;
    changes.kept = {record(QStringLiteral("h1"), Record::Chat, true)};
    QVERIFY(!database.writeTimeline(changes));

    // Another file after a reset.
    QVERIFY(database.Initialize(path()));
    QVERIFY(database.timelineRecords().isEmpty());
}

void TestCommsDatabase::endingMidWriteKeepsWhatWasCommitted()
{
    QProcess writer;
    // comms_db_writer commits c1 and c2 and then stops inside an open transaction. It must be a
    // process of its own, as killing it is what ends the write with no rollback or close.
    writer.start(BuildTree::path(ZARN_COMMS_DB_WRITER), {path()});
    QVERIFY(writer.waitForStarted());
    QByteArray output;
    // Output may come in pieces, so it is collected. The second condition ends the wait at once if
    // the helper exits early, for example on a failed step; the check after it then fails without
    // the 30 seconds running out.
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += writer.readAllStandardOutput()).contains("writing") || writer.state() == QProcess::NotRunning,
        30000);
    QCOMPARE(writer.state(), QProcess::Running);
    writer.kill();
    QVERIFY(writer.waitForFinished());

    Comms database;
    QVERIFY(database.Initialize(path()));
    QCOMPARE(database.problem(), Comms::NoProblem);
    const QList<Record> records = database.timelineRecords();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).id, QStringLiteral("c1"));
    // The open transaction had marked c1 unread and added u1; neither is there, so c1 is read and
    // the count above is 2.
    QCOMPARE(records.at(0).unread, false);
    QCOMPARE(records.at(1).id, QStringLiteral("c2"));
    QCOMPARE(records.at(1).unread, true);
}

QTEST_GUILESS_MAIN(TestCommsDatabase)
#include "tst_comms_database.moc"
