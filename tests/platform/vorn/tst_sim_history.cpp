// The history domain as a signed-in session lives it: entries the service adds and the
// message-waiting count reach the session and the history model while signed in, and catch up
// after a reconnection.
#include "support/sim_fixtures.h"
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

const QString Alice = QStringLiteral("alice@example.net");

const QByteArray kFixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'alice@example.net', 'password': 'pw', 'messageWaiting': 2,"
    "  'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1234'}}],"
    "  'history': [{'type': 'chat', 'address': 'ada@example.net', 'time': '2026-12-01T09:30:00Z'}]}]}");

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

private:
    void signIn();

    std::unique_ptr<Service> m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<SessionManager> m_Session;
};

void TestSimHistory::init()
{
    m_Service = std::make_unique<Service>();
    QString error;
    QVERIFY2(m_Service->loadJson(kFixture, &error), qPrintable(error));
    m_Config = SimFixtures::config(QStringLiteral("A"));
}

void TestSimHistory::cleanup()
{
    m_Session.reset();
    m_Service.reset();
}

void TestSimHistory::signIn()
{
    SessionManager::Options options;
    options.reconnectDelay = 10;
    m_Session = std::make_unique<SessionManager>(m_Service.get(), SimFixtures::credentials(Alice, QStringLiteral("pw")),
        m_Config.get(), QString(), nullptr, options, nullptr);
    QSignalSpy opened(m_Session.get(), &SessionManager::opened);
    m_Session->start();
    QVERIFY(opened.wait());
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
    const QByteArray fixture
        = "{\"format\": 1, \"accounts\": [{\"user\": \"x@example.net\", \"password\": \"p\", " + account + "}]}";
    QString error;
    QVERIFY(!m_Service->loadJson(fixture, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_Service->account(Alice)->messageWaiting, 2);
    QCOMPARE(m_Service->account(Alice)->history.size(), 1);
}

void TestSimHistory::entriesArriveLive_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("waitsForCallLogs");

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
    Vorn::Models::Timeline timeline(m_Session->contactsManager(), m_Session->historyRecords());
    connect(m_Session.get(), &SessionManager::historyRecordAdded, &timeline, &Vorn::Models::Timeline::addRecord);
    QAbstractItemModelTester tester(&timeline, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(m_Session.get(), &SessionManager::historyRecordAdded);
    QCOMPARE(timeline.rowCount(), 1);

    QVERIFY(m_Service->history().addRecord(Alice, record(Record::Type(type), QStringLiteral("+49 (30) 1234"))));
    QVERIFY(!m_Service->history().addRecord(QStringLiteral("nobody@example.net"), record(Record::Chat, "x")));
    QVERIFY(added.wait());
    QCOMPARE(m_Session->historyRecords().size(), 2);
    QCOMPARE(int(m_Session->historyRecords().last().type), type);
    QCOMPARE(m_Service->history().of(Alice).records.size(), 2);

    if (waitsForCallLogs) {
        QCOMPARE(timeline.rowCount(), 1);
        timeline.fetchCallLogs();
    }
    QCOMPARE(timeline.rowCount(), 2);
    Vorn::Models::TimelineEntry* entry = timeline.entryAt(1);
    QCOMPARE(entry->getItemType(), type);
    // Linked to the stored contact of that number.
    QCOMPARE(entry->getContact(), m_Session->contactsManager()->getContact(1));
}

void TestSimHistory::messageWaitingCountFollowsTheService()
{
    signIn();
    QCOMPARE(m_Session->messageWaitingCount(), 2);
    QSignalSpy changed(m_Session.get(), &SessionManager::messageWaitingCountChanged);
    QVERIFY(m_Service->history().setMessageWaiting(Alice, 5));
    QVERIFY(changed.wait());
    QCOMPARE(changed.first().at(0).toInt(), 5);
    QCOMPARE(m_Session->messageWaitingCount(), 5);

    QVERIFY(m_Service->history().setMessageWaiting(Alice, 5)); // no change: nothing to hear
    QVERIFY(!m_Service->history().setMessageWaiting(Alice, -1));
    QVERIFY(!m_Service->history().setMessageWaiting(QStringLiteral("nobody@example.net"), 1));
    QVERIFY(m_Service->history().setMessageWaiting(Alice, 0));
    QTRY_COMPARE(m_Session->messageWaitingCount(), 0);
    QCOMPARE(changed.count(), 2);
}

void TestSimHistory::reconnectionCatchesUp()
{
    signIn();
    QSignalSpy added(m_Session.get(), &SessionManager::historyRecordAdded);
    QSignalSpy reconnected(m_Session.get(), &SessionManager::reconnectingFinished);
    m_Service->dropConnections();
    QTRY_VERIFY(!m_Session->isConnected());
    QVERIFY(m_Service->history().addRecord(Alice, record(Record::VoiceMail, QStringLiteral("+1 555"))));
    QVERIFY(m_Service->history().setMessageWaiting(Alice, 3));
    QVERIFY(reconnected.wait());
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_Session->historyRecords().size(), 2);
    QCOMPARE(m_Session->historyRecords().last().address, QStringLiteral("+1 555"));
    QCOMPARE(m_Session->messageWaitingCount(), 3);
}

QTEST_GUILESS_MAIN(TestSimHistory)
#include "tst_sim_history.moc"
