// The timeline kept in the communications database: what it showed comes back at the next
// sign-in before the service answers, the service's lists then win, read states are written
// together at the end of the event loop's turn, and without an open database nothing is kept.
#include "vorn/contacts/contacts.h"
#include "vorn/databases/comms.h"
#include "vorn/databases/timeline_store.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Databases::Comms;
using Vorn::History::Record;
using Vorn::Models::Timeline;
using Vorn::Models::TimelineEntry;

namespace {

Record record(const QString& id, Record::Type type, bool unread)
{
    Record result;
    result.id = id;
    result.type = type;
    result.address = id + QLatin1String("@example.net");
    result.time = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    result.unread = unread;
    return result;
}

// "id" for a read entry, "id*" for an unread one, in the timeline's order.
QStringList shown(const Timeline& timeline)
{
    QStringList ids;
    for (int row = 0; row < timeline.rowCount(); ++row) {
        const TimelineEntry* entry = timeline.entryAt(row);
        ids.append(entry->getEntryId() + (entry->hasNewComms() ? QStringLiteral("*") : QString()));
    }
    return ids;
}

QStringList kept(Comms& database)
{
    QStringList ids;
    for (const Record& r : database.timelineRecords())
        ids.append(r.id + (r.unread ? QStringLiteral("*") : QString()));
    return ids;
}

Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> noContacts()
{
    return Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>();
}

} // namespace

class TestTimelineStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptHistoryShowsUntilTheServiceListWins();
    void readStatesAreWrittenTogether();
    void entriesAddedLaterAreKept();
    void entryOfAPartyWithoutContactIsKeptUnderItsAddress_data();
    void entryOfAPartyWithoutContactIsKeptUnderItsAddress();
    void withoutAnOpenDatabaseNothingIsKept();
    void storeNeverWritesIntoAnotherFile();

private:
    QString path() const { return m_Dir->filePath(QStringLiteral("comms.db")); }
    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestTimelineStore::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
}

void TestTimelineStore::keptHistoryShowsUntilTheServiceListWins()
{
    Comms database;
    QVERIFY(database.Initialize(path()));
    {
        Timeline first(noContacts(), &database,
            {record("h1", Record::Chat, true), record("h2", Record::Call, true), record("h3", Record::VoiceMail, true),
                record("h4", Record::Call, false)});
        first.fetchCallLogs();
        first.entryAt(0)->dismissUnreadMessages();
        QCOMPARE(shown(first), (QStringList {"h1", "h3*", "h2*", "h4"}));
    }
    QCOMPARE(kept(database), (QStringList {"h1", "h3*", "h2*", "h4"}));

    // The next sign-in: the service still has h1 unread and h2 read now, no longer lists h3 or
    // h4, and has a new call h5.
    Timeline second(noContacts(), &database,
        {record("h1", Record::Chat, true), record("h2", Record::Call, false), record("h5", Record::Call, true)});
    QAbstractItemModelTester tester(&second, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Chats and voice mail are the service's at once; the kept call logs show until fetched.
    QCOMPARE(shown(second), (QStringList {"h1*", "h2*", "h4"}));
    QSignalSpy count(&second, &Timeline::countChanged);
    second.fetchCallLogs();
    QCOMPARE(shown(second), (QStringList {"h1*", "h2", "h5*"}));
    QVERIFY(count.count() >= 1);
    QCOMPARE(second.count(), 3);

    QTRY_COMPARE(kept(database), (QStringList {"h1*", "h2", "h5*"}));
}

void TestTimelineStore::readStatesAreWrittenTogether()
{
    Comms database;
    QVERIFY(database.Initialize(path()));
    Timeline timeline(noContacts(), &database,
        {record("h1", Record::Chat, true), record("h2", Record::VoiceMail, true), record("h3", Record::Chat, true)});
    QTRY_COMPARE(kept(database), (QStringList {"h1*", "h2*", "h3*"}));

    timeline.clearMissedChatItems();
    timeline.entryAt(1)->setNewComms(false);
    timeline.entryAt(1)->setNewComms(true);
    timeline.entryAt(1)->setNewComms(false);
    // Nothing is written within the turn...
    QCOMPARE(kept(database), (QStringList {"h1*", "h2*", "h3*"}));
    // ...and all of it at its end.
    QTRY_COMPARE(kept(database), (QStringList {"h1", "h2", "h3"}));
}

void TestTimelineStore::entriesAddedLaterAreKept()
{
    Comms database;
    QVERIFY(database.Initialize(path()));
    {
        Timeline timeline(noContacts(), &database, {record("h1", Record::Chat, false)});
        timeline.addRecord(record("h2", Record::VoiceMail, true));
        // A call log shows once the calls are fetched, but is kept at once: the user made it.
        timeline.addRecord(record("h3", Record::Call, true));
        Record withoutId = record(QString(), Record::Chat, true);
        timeline.addRecord(withoutId);
        QCOMPARE(timeline.count(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(kept(database), (QStringList {"h1", "h2*", "h3*"}));
        timeline.addRecord(record("h4", Record::Chat, true));
        // What is still to write goes when the timeline does.
    }
    QCOMPARE(kept(database), (QStringList {"h1", "h2*", "h3*", "h4*"}));

    // The next run of a service that knows none of them: the call and the chat that came live
    // stay; the voice mail, which lives on the service, and the chat of its old list go.
    Timeline next(noContacts(), &database, {record("h9", Record::Chat, false)});
    next.fetchCallLogs();
    QCOMPARE(shown(next), (QStringList {"h3*", "h4*", "h9"}));
    QTRY_COMPARE(kept(database), (QStringList {"h3*", "h4*", "h9"}));
}

void TestTimelineStore::entryOfAPartyWithoutContactIsKeptUnderItsAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("a number on the dial pad") << QStringLiteral("+49 30 5550 123");
    QTest::newRow("an address in the search field") << QStringLiteral("sip:eve@example.org");
    QTest::newRow("a name in the search field") << QStringLiteral("nora");
}

// A call to what the user typed (a number, an address, a name nobody has) has no name from the
// service and no stored contact: it shows and is kept under what was dialled, as its call window
// named it.
void TestTimelineStore::entryOfAPartyWithoutContactIsKeptUnderItsAddress()
{
    QFETCH(QString, address);
    Comms database;
    QVERIFY(database.Initialize(path()));
    {
        Timeline timeline(noContacts(), &database, {});
        timeline.fetchCallLogs();
        Record typed = record("h1", Record::Call, false);
        typed.address = address;
        timeline.addRecord(typed);
        Record named = record("h2", Record::Call, false);
        named.name = QStringLiteral("Zoe");
        timeline.addRecord(named);
        QCOMPARE(timeline.entryAt(0)->getUserName(), address);
        QCOMPARE(timeline.entryAt(1)->getUserName(), QStringLiteral("Zoe"));
    }
    const QList<Record> kept = database.timelineRecords();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(0).name, address);
    QCOMPARE(kept.at(1).name, QStringLiteral("Zoe"));
}

void TestTimelineStore::withoutAnOpenDatabaseNothingIsKept()
{
    Comms database;
    {
        Timeline timeline(noContacts(), &database, {record("h1", Record::Chat, true)});
        timeline.clearMissedHistory();
        timeline.addRecord(record("h2", Record::Chat, true));
        QCOMPARE(shown(timeline), (QStringList {"h1", "h2*"}));
        QCoreApplication::processEvents();
    }
    Timeline withNone(noContacts(), nullptr, {record("h1", Record::Chat, true)});
    QCOMPARE(shown(withNone), QStringList {"h1*"});
    QCoreApplication::processEvents();
    QVERIFY(QDir(m_Dir->path()).entryList(QDir::Files).isEmpty());
}

void TestTimelineStore::storeNeverWritesIntoAnotherFile()
{
    Comms database;
    QVERIFY(database.Initialize(path()));
    const QString other = m_Dir->filePath(QStringLiteral("other/comms.db"));
    {
        Vorn::Databases::TimelineStore store(&database, nullptr);
        store.keep({record("h1", Record::Chat, true)});
        // The database moved on to another user's file before the write.
        QVERIFY(database.Initialize(other));
        store.setUnread("h1", false);
        QVERIFY(store.storedRecords().isEmpty());
    }
    QVERIFY(kept(database).isEmpty());
    QVERIFY(database.Initialize(path()));
    QVERIFY(kept(database).isEmpty());
}

QTEST_GUILESS_MAIN(TestTimelineStore)
#include "tst_timeline_store.moc"
