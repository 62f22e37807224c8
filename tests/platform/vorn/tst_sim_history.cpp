// The history domain as a signed-in session lives it: entries the service adds and the
// message-waiting count reach the session and the history model while signed in, and catch up
// after a reconnection.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::History::Record;
using Vorn::Sessions::SessionManager;
using Vorn::Sim::Service;

namespace {

// The account that most of the tests here sign in as or ask the service about; it has to match the
// first user in kFixture letter for letter.
const QString Alice = QStringLiteral("alice@example.net");

// The tests count from these values: Alice starts with one history entry, a waiting count of 2 and
// one contact whose number is '+49 30 1234'. Bob mixes entries with and without an id of their
// own, which entriesCarryIds needs. Changing an entry here changes the expected sizes and ids
// below.
const QByteArray kFixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'alice@example.net', 'password': 'pw', 'messageWaiting': 2,"
    "  'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1234'}}],"
    "  'history': [{'type': 'chat', 'address': 'ada@example.net', 'time': '2026-12-01T09:30:00Z'}]},"
    " {'user': 'bob@example.net', 'password': 'pw', 'history': ["
    "  {'type': 'call', 'address': '+1 1', 'time': '2026-12-01T09:30:00Z'},"
    "  {'type': 'call', 'id': 'vm-7', 'address': '+1 2', 'time': '2026-12-01T09:31:00Z'},"
    "  {'type': 'call', 'address': '+1 3', 'time': '2026-12-01T09:32:00Z'}]}]}");

// Makes an entry without an id, so the service has to number it. Its time, 3 December 2026, is
// later than that of every fixture entry, so it belongs last by arrival as well as by time. Only a
// call counts as missed; each entry is unread.
Record record(Record::Type type, const QString& address)
{
    Record result;
    result.type = type;
    result.address = address;
    result.time = QDateTime(QDate(2026, 12, 3), QTime(8, 0), Qt::UTC);
    result.missed = type == Record::Call;
    result.unread = true;
    return result;
}

} // namespace

class TestSimHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusesBrokenHistory_data();
    void refusesBrokenHistory();
    void entriesArriveLive_data();
    void entriesArriveLive();
    void messageWaitingCountFollowsTheService();
    void reconnectionCatchesUp();
    void entriesCarryIds();

private:
    void signIn();

    SimSession m_Sim;
};

// Qt Test runs this before each test function and again before each data row, so an entry added by
// one row is gone in the next and the expected size of 2 holds for all rows.
void TestSimHistory::init()
{
    m_Sim.load(kFixture);
}

// Runs after a failed test too, so a session left open by an early return from QVERIFY does not
// reach the next test.
void TestSimHistory::cleanup()
{
    m_Sim.reset();
}

// Kept out of init() because refusesBrokenHistory and entriesCarryIds ask the service alone and
// need no session. It relies on init() having loaded the fixture.
void TestSimHistory::signIn()
{
    m_Sim.signIn(Alice, QStringLiteral("pw"));
}

void TestSimHistory::refusesBrokenHistory_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::newRow("history not a list") << SimFixtures::json("'history': {}");
    QTest::newRow("count not a number") << SimFixtures::json("'messageWaiting': 'two'");
    QTest::newRow("count below 0") << SimFixtures::json("'messageWaiting': -1");
}

void TestSimHistory::refusesBrokenHistory()
{
    QFETCH(QByteArray, account);
    QString error;
    // The service already holds the fixture at this point. A refused load has to give a reason and
    // leave the earlier accounts as they were, so Alice still shows her count of 2 and her one
    // entry.
    QVERIFY(!m_Sim.service->loadJson(SimFixtures::oneAccount(account), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_Sim.service->account(Alice)->messageWaiting, 2);
    QCOMPARE(m_Sim.service->account(Alice)->history.size(), 1);
}

void TestSimHistory::entriesArriveLive_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("waitsForCallLogs");

    // The timeline holds call logs back until they are fetched; the other two types become rows as
    // soon as they arrive.
    QTest::newRow("call log") << int(Record::Call) << true;
    QTest::newRow("voice mail") << int(Record::VoiceMail) << false;
    QTest::newRow("chat") << int(Record::Chat) << false;
}

void TestSimHistory::entriesArriveLive()
{
    QFETCH(int, type);
    QFETCH(bool, waitsForCallLogs);

    signIn();
    // The history model as the main window makes it from the session.
    Vorn::Models::Timeline timeline(m_Sim.session->contactsManager(), nullptr, m_Sim.session->historyRecords());
    // Connected before anything is added, since the timeline got only the records known at its
    // construction and learns of later ones through this signal.
    connect(m_Sim.session.get(), &SessionManager::historyRecordAdded, &timeline, &Vorn::Models::Timeline::addRecord);
    // Checks the model's row signals and indexes at every change while the test runs, and reports
    // a breach as a test failure.
    QAbstractItemModelTester tester(&timeline, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(m_Sim.session.get(), &SessionManager::historyRecordAdded);
    QCOMPARE(timeline.rowCount(), 1);

    // The number is written with brackets, unlike the contact's '+49 30 1234', so the link checked
    // at the end has to come from comparing numbers without regard to their punctuation.
    QVERIFY(m_Sim.service->history().addRecord(Alice, record(Record::Type(type), QStringLiteral("+49 (30) 1234"))));
    QVERIFY(!m_Sim.service->history().addRecord(QStringLiteral("nobody@example.net"), record(Record::Chat, "x")));
    // The session hears of the entry only once the event loop runs. wait() needs a signal that
    // comes after it is called, so one sent from within addRecord would not satisfy it.
    QVERIFY(added.wait());
    QCOMPARE(m_Sim.session->historyRecords().size(), 2);
    QCOMPARE(int(m_Sim.session->historyRecords().last().type), type);
    QCOMPARE(m_Sim.service->history().of(Alice).records.size(), 2);

    // With a call the session already has two records while the timeline still has one row.
    // fetchCallLogs() brings in the second row at once, with no event loop in between.
    if (waitsForCallLogs) {
        QCOMPARE(timeline.rowCount(), 1);
        timeline.fetchCallLogs();
    }
    QCOMPARE(timeline.rowCount(), 2);
    // Row 0 is the fixture's chat, row 1 the new entry. The item type uses the same numbers as
    // Record::Type, so the two compare as integers.
    Vorn::Models::TimelineEntry* entry = timeline.entryAt(1);
    QCOMPARE(entry->getItemType(), type);
    // Linked to the stored contact of that number.
    QCOMPARE(entry->getContact(), m_Sim.session->contactsManager()->getContact(1));
}

void TestSimHistory::messageWaitingCountFollowsTheService()
{
    signIn();
    // The fixture's count is there as soon as the sign-in is done, before any change is announced.
    QCOMPARE(m_Sim.session->messageWaitingCount(), 2);
    QSignalSpy changed(m_Sim.session.get(), &SessionManager::messageWaitingCountChanged);
    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 5));
    QVERIFY(changed.wait());
    QCOMPARE(changed.first().at(0).toInt(), 5);
    QCOMPARE(m_Sim.session->messageWaitingCount(), 5);

    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 5)); // no change: nothing to hear
    QVERIFY(!m_Sim.service->history().setMessageWaiting(Alice, -1));
    QVERIFY(!m_Sim.service->history().setMessageWaiting(QStringLiteral("nobody@example.net"), 1));
    // Zero is a valid count, unlike -1, and has to reach the session like any other change.
    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 0));
    QTRY_COMPARE(m_Sim.session->messageWaitingCount(), 0);
    // The two signals are those for 5 and 0. The repeated 5, the refused -1 and the unknown user
    // came between them and added none.
    QCOMPARE(changed.count(), 2);
}

void TestSimHistory::reconnectionCatchesUp()
{
    signIn();
    QSignalSpy added(m_Sim.session.get(), &SessionManager::historyRecordAdded);
    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    m_Sim.service->dropConnections();
    // Waits until the session has noticed the drop. No events are handled from here until
    // reconnected.wait(), so both changes below are made while it is offline.
    QTRY_VERIFY(!m_Sim.session->isConnected());
    QVERIFY(m_Sim.service->history().addRecord(Alice, record(Record::VoiceMail, QStringLiteral("+1 555"))));
    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 3));
    QVERIFY(reconnected.wait());
    // One signal for the one missed entry: the chat known from before the drop is not announced
    // again, and the session ends with two records, not three.
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_Sim.session->historyRecords().size(), 2);
    QCOMPARE(m_Sim.session->historyRecords().last().address, QStringLiteral("+1 555"));
    QCOMPARE(m_Sim.session->messageWaitingCount(), 3);
}

// The program names entries by id: the fixture's own ids stay, the others are numbered in order,
// and a live entry gets the next number.
void TestSimHistory::entriesCarryIds()
{
    const QString bob = QStringLiteral("bob@example.net");
    QVERIFY(m_Sim.service->history().addRecord(bob, record(Record::Chat, QStringLiteral("x@example.net"))));
    QStringList ids;
    for (const Record& entry : m_Sim.service->history().of(bob).records)
        ids << entry.id;
    // Bob's first entry has no id and becomes h1, the second keeps vm-7 without using up a number,
    // the third becomes h2 and the live one h3.
    QCOMPARE(ids, QStringList({"h1", "vm-7", "h2", "h3"}));
    // Numbering is per account: Alice's first entry is h1 as well.
    QCOMPARE(m_Sim.service->history().of(Alice).records.value(0).id, QStringLiteral("h1"));
}

QTEST_GUILESS_MAIN(TestSimHistory)
#include "tst_sim_history.moc"
