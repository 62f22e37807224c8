// The history domain as a signed-in session lives it: entries the service adds and the
// message-waiting count reach the session and the history model while signed in, and catch up
// after a reconnection; the history model loads voice mail and call logs, and asks the service to
// change read states and delete voice mail, applying each change when the service reports it.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/requests/request_channel.h"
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

// Each account serves its own tests. Alice has one chat and a contact with a number to match. Bob
// has three calls of which just the middle one brings an id. Carol has five entries: an unread
// chat, a missed call, an unread voice mail, a voice mail with the fax flag and a call with the
// fax flag. Many expected counts and ids below follow from these lists, so an entry added here
// changes them.
const QByteArray kFixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'alice@example.net', 'password': 'pw', 'messageWaiting': 2,"
    "  'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1234'}}],"
    "  'history': [{'type': 'chat', 'address': 'ada@example.net', 'time': '2026-12-01T09:30:00Z'}]},"
    " {'user': 'bob@example.net', 'password': 'pw', 'history': ["
    "  {'type': 'call', 'address': '+1 1', 'time': '2026-12-01T09:30:00Z'},"
    "  {'type': 'call', 'id': 'vm-7', 'address': '+1 2', 'time': '2026-12-01T09:31:00Z'},"
    "  {'type': 'call', 'address': '+1 3', 'time': '2026-12-01T09:32:00Z'}]},"
    " {'user': 'carol@example.net', 'password': 'pw', 'history': ["
    "  {'type': 'chat', 'id': 'c1', 'address': 'ada@example.net', 'time': '2026-12-01T09:00:00Z', 'unread': true},"
    "  {'type': 'call', 'id': 'm1', 'address': '+1 4', 'time': '2026-12-01T09:10:00Z', 'missed': true},"
    "  {'type': 'voicemail', 'id': 'v1', 'address': '+1 5', 'time': '2026-12-01T09:20:00Z', 'unread': true},"
    "  {'type': 'voicemail', 'id': 'v2', 'address': '+1 6', 'time': '2026-12-01T09:30:00Z', 'fax': true},"
    "  {'type': 'call', 'id': 'f1', 'address': '+1 7', 'time': '2026-12-01T09:40:00Z', 'fax': true}]}]}");

const QString Carol = QStringLiteral("carol@example.net");

// Builds a request for HistoryDomain::handle(), which lets a test change the service's history
// directly, without the session or its channel.
Vorn::Backend::Request request(Vorn::Backend::Request::Kind kind, const QVariantMap& payload)
{
    Vorn::Backend::Request result;
    result.kind = kind;
    result.payload = payload;
    return result;
}

// Lists what the model shows, in row order. Kinds that are not loaded yet are absent, even when
// the session already holds their records.
QStringList ids(const Vorn::Models::Timeline& timeline)
{
    QStringList result;
    for (int row = 0; row < timeline.rowCount(); ++row)
        result << timeline.entryAt(row)->getEntryId();
    return result;
}

// The id stays unset, so the service has to give one. The time lies two days after the fixture's
// entries, and unread is set for all types, missed for calls alone.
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

// The service pushes changes through a connection, so the tests act on it and then wait for a
// signal or a state. Values are compared without waiting just where an earlier wait covers them.
class TestSimHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entriesArriveLive_data();
    void entriesArriveLive();
    void messageWaitingCountFollowsTheService();
    void reconnectionCatchesUp();
    void entriesCarryIds();
    void kindsLoadOnRequest_data();
    void kindsLoadOnRequest();
    void readStateIsAskedThenApplied();
    void refusedRequestsAreReported_data();
    void refusedRequestsAreReported();
    void deletedVoiceMailLeavesWhenTheServiceSays();
    void reconnectionBringsChangesAndDeletions();

private:
    void signIn();
    // Carol's history model as the main window makes it, following the session; voice mail loaded.
    std::unique_ptr<Vorn::Models::Timeline> carolsTimeline();

    // Holds the service and, after a sign-in, the session. Tests may use the service before
    // signing in, but m_Sim.session only afterwards.
    SimSession m_Sim;
};

// Runs before every test and every data row, so read states and deletions of one run do not reach
// the next.
void TestSimHistory::init()
{
    m_Sim.load(kFixture);
}

// Runs after the test function has returned, when its local timeline is already gone; the timeline
// therefore does not outlive the session whose contacts and channel it was given.
void TestSimHistory::cleanup()
{
    m_Sim.reset();
}

void TestSimHistory::signIn()
{
    m_Sim.signIn(Alice, QStringLiteral("pw"));
}

void TestSimHistory::entriesArriveLive_data()
{
    // The enum travels as an int and is cast back to Record::Type where it is used.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("waitsForCallLogs");

    // A call reaches the session at once, but the timeline holds it back until the call logs are
    // fetched.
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
    // The constructor took the records known so far, and later ones come through this signal. No
    // event loop runs between the two steps, so no record can slip through.
    connect(m_Sim.session.get(), &SessionManager::historyRecordAdded, &timeline, &Vorn::Models::Timeline::addRecord);
    // Checks the model's signals and indexes at each change and reports a breach as a test
    // failure. Declared after the timeline, it is destroyed before it.
    QAbstractItemModelTester tester(&timeline, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(m_Sim.session.get(), &SessionManager::historyRecordAdded);
    QCOMPARE(timeline.rowCount(), 1);

    QVERIFY(m_Sim.service->history().addRecord(Alice, record(Record::Type(type), QStringLiteral("+49 (30) 1234"))));
    // An unknown user is refused by the return value; the counts below show that nothing was
    // stored for Alice instead.
    QVERIFY(!m_Sim.service->history().addRecord(QStringLiteral("nobody@example.net"), record(Record::Chat, "x")));
    QVERIFY(added.wait());
    // The fixture's chat and the new record make two, whether or not the timeline shows the new
    // one yet.
    QCOMPARE(m_Sim.session->historyRecords().size(), 2);
    QCOMPARE(int(m_Sim.session->historyRecords().last().type), type);
    QCOMPARE(m_Sim.service->history().of(Alice).records.size(), 2);

    // This timeline was made without a request channel, so fetching shows the held record at once
    // and the row count can be compared without a wait.
    if (waitsForCallLogs) {
        QCOMPARE(timeline.rowCount(), 1);
        timeline.fetchCallLogs();
    }
    QCOMPARE(timeline.rowCount(), 2);
    // The new entry stands behind the fixture's chat. Its address is written +49 (30) 1234 and the
    // contact's number +49 30 1234, so the link below depends on a match that ignores the
    // brackets.
    Vorn::Models::TimelineEntry* entry = timeline.entryAt(1);
    QCOMPARE(entry->getItemType(), type);
    // Linked to the stored contact of that number.
    QCOMPARE(entry->getContact(), m_Sim.session->contactsManager()->getContact(1));
}

void TestSimHistory::messageWaitingCountFollowsTheService()
{
    signIn();
    // The fixture's count is there straight after the sign-in, before any change is signalled.
    QCOMPARE(m_Sim.session->messageWaitingCount(), 2);
    QSignalSpy changed(m_Sim.session.get(), &SessionManager::messageWaitingCountChanged);
    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 5));
    QVERIFY(changed.wait());
    QCOMPARE(changed.first().at(0).toInt(), 5);
    QCOMPARE(m_Sim.session->messageWaitingCount(), 5);

    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 5)); // no change: nothing to hear
    // A count below 0 and an unknown user return false, while repeating the current value above
    // returns true.
    QVERIFY(!m_Sim.service->history().setMessageWaiting(Alice, -1));
    QVERIFY(!m_Sim.service->history().setMessageWaiting(QStringLiteral("nobody@example.net"), 1));
    // 0 is a valid count, the one that says nothing is waiting.
    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 0));
    QTRY_COMPARE(m_Sim.session->messageWaitingCount(), 0);
    // The two signals are those for 5 and 0. The repeated 5 and the two refused calls must add
    // none.
    QCOMPARE(changed.count(), 2);
}

void TestSimHistory::reconnectionCatchesUp()
{
    signIn();
    QSignalSpy added(m_Sim.session.get(), &SessionManager::historyRecordAdded);
    // Made before the connection drops, so that the whole reconnection is recorded.
    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    m_Sim.service->dropConnections();
    // The session notices the loss later than the call. Without this wait the changes below could
    // still arrive over the old connection, and the test would prove nothing about catching up.
    QTRY_VERIFY(!m_Sim.session->isConnected());
    QVERIFY(m_Sim.service->history().addRecord(Alice, record(Record::VoiceMail, QStringLiteral("+1 555"))));
    QVERIFY(m_Sim.service->history().setMessageWaiting(Alice, 3));
    // The calls since the last wait run no event loop, so the reconnection cannot have finished
    // unseen before this wait. Its signal comes after the catching up, which is why the checks
    // below need no wait of their own.
    QVERIFY(reconnected.wait());
    // One signal, for the entry added while offline; the chat known before must not be announced
    // again.
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_Sim.session->historyRecords().size(), 2);
    QCOMPARE(m_Sim.session->historyRecords().last().address, QStringLiteral("+1 555"));
    QCOMPARE(m_Sim.session->messageWaitingCount(), 3);
}

// The program names entries by id: the fixture's own ids stay, the others are numbered in order,
// and a live entry gets the next number with a tag that another run of the service does not give.
void TestSimHistory::entriesCarryIds()
{
    // No one signs in here, as ids are given by the service alone.
    const QString bob = QStringLiteral("bob@example.net");
    QVERIFY(m_Sim.service->history().addRecord(bob, record(Record::Chat, QStringLiteral("x@example.net"))));
    QStringList ids;
    for (const Record& entry : m_Sim.service->history().of(bob).records)
        ids << entry.id;
    // An entry with an id of its own uses up no number: the calls come out as h1, vm-7 and h2, not
    // h3.
    QCOMPARE(ids.mid(0, 3), QStringList({"h1", "vm-7", "h2"}));
    // The live entry continues the count with 3 and adds twelve hexadecimal digits. value() gives
    // an empty text if the entry is missing, so the match fails instead of the index.
    QVERIFY2(QRegularExpression(QStringLiteral("^h3-[0-9a-f]{12}$")).match(ids.value(3)).hasMatch(),
        qPrintable(ids.value(3)));
    // Numbering starts anew in each account, so h1 exists for Alice as well as for Bob.
    QCOMPARE(m_Sim.service->history().of(Alice).records.value(0).id, QStringLiteral("h1"));

    // The next run starts from the same fixture: its live entry is another one.
    Vorn::Sim::Service nextRun;
    QVERIFY(nextRun.loadJson(kFixture));
    QVERIFY(nextRun.history().addRecord(bob, record(Record::Chat, QStringLiteral("x@example.net"))));
    const QString again = nextRun.history().of(bob).records.value(3).id;
    // The number is the same in both runs, so the tag alone tells the two entries apart.
    QVERIFY(again.startsWith(QStringLiteral("h3-")));
    QVERIFY(again != ids.value(3));
}

// Signs Carol in, hands the timeline the request channel and connects the three record signals.
// With the channel, voice mail starts to load without being asked for, while call logs wait for
// fetchCallLogs(). The answers arrive later, so callers have to wait for the rows they need. A
// test that wants failed loads repeated must connect reconnectingFinished itself.
std::unique_ptr<Vorn::Models::Timeline> TestSimHistory::carolsTimeline()
{
    m_Sim.signIn(Carol, QStringLiteral("pw"));
    SessionManager* session = m_Sim.session.get();
    auto timeline = std::make_unique<Vorn::Models::Timeline>(
        session->contactsManager(), nullptr, session->historyRecords(), session->getRequestChannel(), nullptr);
    connect(session, &SessionManager::historyRecordAdded, timeline.get(), &Vorn::Models::Timeline::addRecord);
    connect(session, &SessionManager::historyRecordChanged, timeline.get(), &Vorn::Models::Timeline::changeRecord);
    connect(session, &SessionManager::historyRecordRemoved, timeline.get(), &Vorn::Models::Timeline::removeRecord);
    return timeline;
}

// The ids are expected in row order. New kinds go behind what is there, not into place by time: v1
// from 09:20 follows f1 from 09:40 when voice mail is the kind that loads last.
void TestSimHistory::kindsLoadOnRequest_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("whileFailed");
    QTest::addColumn<QStringList>("loaded");
    QTest::newRow("voice mail") << int(Record::VoiceMail) << QStringList {"c1", "m1", "f1"}
                                << QStringList {"c1", "m1", "f1", "v1", "v2"};
    QTest::newRow("call logs") << int(Record::Call) << QStringList {"c1", "v1", "v2"}
                               << QStringList {"c1", "v1", "v2", "m1", "f1"};
}

// A failed load leaves the kind empty and says so; the call logs load again when fetched again,
// whatever failed loads again once the session has reconnected.
void TestSimHistory::kindsLoadOnRequest()
{
    QFETCH(int, type);
    QFETCH(QStringList, whileFailed);
    QFETCH(QStringList, loaded);
    const bool calls = type == Record::Call;
    // Set before carolsTimeline(), because the voice mail load begins with the timeline; set
    // later, it could miss that load. It fails one load, so the repeat succeeds.
    QVERIFY(m_Sim.service->history().failNextLoad(Carol, Record::Type(type)));
    QVERIFY(!m_Sim.service->history().failNextLoad(QStringLiteral("nobody@example.net"), Record::Call));
    std::unique_ptr<Vorn::Models::Timeline> timeline = carolsTimeline();
    connect(m_Sim.session.get(), &SessionManager::reconnectingFinished, timeline.get(),
        &Vorn::Models::Timeline::reloadFailed);
    QAbstractItemModelTester tester(timeline.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy failed(timeline.get(), &Vorn::Models::Timeline::retrievalFailedChanged);
    const auto failedFlag
        = [&] { return calls ? timeline->calllogsRetrievalFailed() : timeline->voicemailRetrievalFailed(); };
    // Needed in both rows: it is the load that fails for calls, and for voice mail it brings m1
    // and f1, which whileFailed expects.
    timeline->fetchCallLogs();
    QTRY_VERIFY(failedFlag());
    QTRY_COMPARE(ids(*timeline), whileFailed);
    // The kind that loaded well must not signal, so there is one change for the one failure. The
    // second comes when the flag is cleared.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(timeline->voicemailRetrievalFailed(), !calls);
    QCOMPARE(timeline->calllogsRetrievalFailed(), calls);

    // The two ways to repeat a load: call logs by fetching again, voice mail by a reconnection,
    // which runs reloadFailed() through the connection above.
    if (calls) {
        timeline->fetchCallLogs();
    } else {
        QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
        m_Sim.service->dropConnections();
        QVERIFY(reconnected.wait());
    }
    QTRY_VERIFY(!failedFlag());
    QTRY_COMPARE(ids(*timeline), loaded);
    QCOMPARE(failed.count(), 2);
    // Chats come with the session, so a load request for any type but these two would be wrong.
    // The total of 3 is one load for each kind plus the one repeat.
    for (const Vorn::Backend::Request& load : m_Sim.service->requests(Vorn::Backend::Request::LoadHistory))
        QVERIFY(
            load.payload.value("type") == int(Record::Call) || load.payload.value("type") == int(Record::VoiceMail));
    // Each kind loaded once more than it failed, and no more.
    QCOMPARE(m_Sim.service->requests(Vorn::Backend::Request::LoadHistory).size(), 3);
    // The service's fax flag is kept only on voice mail.
    QCOMPARE(timeline->entryAt(timeline->rowOf("v2"))->getItemSubType(), int(Vorn::Models::TimelineEntry::Fax));
    QCOMPARE(timeline->entryAt(timeline->rowOf("v1"))->getItemSubType(), int(Vorn::Models::TimelineEntry::Audio));
    // f1 carries the fax flag in the fixture but is a call, so it must come out as Audio.
    if (calls)
        QCOMPARE(timeline->entryAt(timeline->rowOf("f1"))->getItemSubType(), int(Vorn::Models::TimelineEntry::Audio));
}

// Marking an entry seen or new only asks; the entry and the counts change when the service says.
void TestSimHistory::readStateIsAskedThenApplied()
{
    std::unique_ptr<Vorn::Models::Timeline> timeline = carolsTimeline();
    timeline->fetchCallLogs();
    // Waits for c1, v1, v2, m1 and f1, so that the counts below include the calls.
    QTRY_COMPARE(timeline->rowCount(), 5);
    QCOMPARE(timeline->missedChatCount(), 1);
    QCOMPARE(timeline->missedCallsCount(), 1);
    QCOMPARE(timeline->unreadVoiceMailsCount(), 1);
    // The sum of the three counts above: c1, m1 and v1. The two fax entries are not new.
    QCOMPARE(timeline->newCommsCount(), 3);
    QSignalSpy counts(timeline.get(), &Vorn::Models::Timeline::newCommsCountChanged);
    // This pointer is used through the changes below, which relies on the timeline updating the
    // entry in place and not replacing it.
    Vorn::Models::TimelineEntry* voiceMail = timeline->entryAt(timeline->rowOf("v1"));

    // Holding the answer back keeps the state between asking and applying open long enough to
    // check. Without it the change might already be there when hasNewComms() is read.
    m_Sim.service->hold(Vorn::Backend::Request::SetHistoryUnread);
    emit voiceMail->voiceMailRead();
    QTRY_COMPARE(m_Sim.service->requests(Vorn::Backend::Request::SetHistoryUnread).size(), 1);
    const QVariantMap asked = m_Sim.service->requests(Vorn::Backend::Request::SetHistoryUnread).last().payload;
    QCOMPARE(asked.value("ids").toStringList(), QStringList {"v1"});
    QCOMPARE(asked.value("unread").toBool(), false);
    QVERIFY(voiceMail->hasNewComms()); // not before the service has it
    m_Sim.service->release(Vorn::Backend::Request::SetHistoryUnread);
    QTRY_VERIFY(!voiceMail->hasNewComms());
    QCOMPARE(timeline->unreadVoiceMailsCount(), 0);
    // Down from 3, with the chat and the missed call still new.
    QCOMPARE(timeline->newCommsCount(), 2);
    // Index 2 is v1, as the service keeps the fixture's order c1, m1, v1, v2, f1.
    QVERIFY(!m_Sim.service->history().of(Carol).records.at(2).unread);

    emit voiceMail->voiceMailUnRead();
    QTRY_VERIFY(voiceMail->hasNewComms());
    QCOMPARE(timeline->unreadVoiceMailsCount(), 1);

    // The history menu's "Mark All as Viewed": one request for what is new.
    timeline->clearMissedHistory();
    QTRY_COMPARE(timeline->newCommsCount(), 0);
    // The last request names all three new entries; v2 and f1 are left out as they are not new.
    QCOMPARE(
        m_Sim.service->requests(Vorn::Backend::Request::SetHistoryUnread).last().payload.value("ids").toStringList(),
        QStringList({"c1", "v1", "m1"}));
    // A lower bound, since the test does not fix how often the count is announced while three
    // entries are cleared.
    QVERIFY(counts.count() >= 4);
    // A missed call seen from its row.
    QVERIFY(m_Sim.service->history()
                .handle(Carol,
                    request(Vorn::Backend::Request::SetHistoryUnread, {{"ids", QStringList {"m1"}}, {"unread", true}}))
                .error.code
        == Vorn::Backend::RequestError::NoError);
    Vorn::Models::TimelineEntry* missed = timeline->entryAt(timeline->rowOf("m1"));
    // m1 was cleared a moment ago, so the test waits for the service's change to make it new
    // again; otherwise the last check would pass without resetMissedCalls() doing anything.
    QTRY_VERIFY(missed->hasNewComms());
    missed->resetMissedCalls();
    QTRY_VERIFY(!missed->hasNewComms());
}

// In the first two rows the request is valid and failNext makes the service refuse it. In the
// third the service refuses by its own rule, because m1 is a call.
void TestSimHistory::refusedRequestsAreReported_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("failNext");
    QTest::newRow("read state refused") << int(Vorn::Backend::Request::SetHistoryUnread) << "v1" << true;
    QTest::newRow("deletion refused") << int(Vorn::Backend::Request::DeleteVoiceMail) << "v1" << true;
    QTest::newRow("a call log is no voice mail") << int(Vorn::Backend::Request::DeleteVoiceMail) << "m1" << false;
}

// Nothing changes, and the timeline reports the failure of its kind once.
void TestSimHistory::refusedRequestsAreReported()
{
    QFETCH(int, kind);
    QFETCH(QString, id);
    QFETCH(bool, failNext);
    std::unique_ptr<Vorn::Models::Timeline> timeline = carolsTimeline();
    timeline->fetchCallLogs();
    // All kinds are loaded before anything is asked, so that the row count of 5 can be compared
    // again after the refusal.
    QTRY_COMPARE(timeline->rowCount(), 5);
    QSignalSpy readFailed(timeline.get(), &Vorn::Models::Timeline::voicemailSetReadStatusFailed);
    QSignalSpy deleteFailed(timeline.get(), &Vorn::Models::Timeline::voicemailDeleteFailed);
    if (failNext)
        m_Sim.service->failNext(Vorn::Backend::Request::Kind(kind), Vorn::Backend::RequestError::Refused);
    const bool deleting = kind == Vorn::Backend::Request::DeleteVoiceMail;
    if (deleting)
        timeline->deleteVoiceMail(id);
    else
        timeline->setNewComms({id}, false);
    // A reference to the spy that should fire. The other one stays connected, so the sum below
    // also catches a failure reported under the wrong signal or twice.
    QSignalSpy& reported = deleting ? deleteFailed : readFailed;
    QVERIFY(reported.wait());
    QCOMPARE(readFailed.count() + deleteFailed.count(), 1);
    QCOMPARE(timeline->rowCount(), 5);
    // v1 was new at the start and must still be, also in the row that asks about m1.
    QVERIFY(timeline->entryAt(timeline->rowOf("v1"))->hasNewComms());
    QCOMPARE(m_Sim.service->history().of(Carol).records.size(), 5);
}

void TestSimHistory::deletedVoiceMailLeavesWhenTheServiceSays()
{
    std::unique_ptr<Vorn::Models::Timeline> timeline = carolsTimeline();
    // The call logs are not fetched here, so three rows stand against five records in the session.
    QTRY_COMPARE(ids(*timeline), QStringList({"c1", "v1", "v2"}));
    QAbstractItemModelTester tester(timeline.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // As the deletion is held, the row count of 3 below shows that the timeline does not remove
    // the row ahead of the service.
    m_Sim.service->hold(Vorn::Backend::Request::DeleteVoiceMail);
    timeline->deleteVoiceMail("v1");
    QTRY_COMPARE(m_Sim.service->requests(Vorn::Backend::Request::DeleteVoiceMail).size(), 1);
    QCOMPARE(m_Sim.service->requests(Vorn::Backend::Request::DeleteVoiceMail).last().payload.value("id").toString(),
        QStringLiteral("v1"));
    QCOMPARE(timeline->rowCount(), 3);
    m_Sim.service->release(Vorn::Backend::Request::DeleteVoiceMail);
    QTRY_COMPARE(ids(*timeline), QStringList({"c1", "v2"}));
    QCOMPARE(timeline->unreadVoiceMailsCount(), 0);
    // One fewer than Carol's five: the session drops the record too, not just the model.
    QCOMPARE(m_Sim.session->historyRecords().size(), 4);
    // Made after the first deletion, so it records the second one alone. The timeline no longer
    // has v1 but still passes the request on and reports the refusal.
    QSignalSpy deleteFailed(timeline.get(), &Vorn::Models::Timeline::voicemailDeleteFailed);
    timeline->deleteVoiceMail("v1"); // gone already: the service no longer knows it
    QVERIFY(deleteFailed.wait());
}

// What changed while the connection was down reaches the session and the history model after it.
void TestSimHistory::reconnectionBringsChangesAndDeletions()
{
    std::unique_ptr<Vorn::Models::Timeline> timeline = carolsTimeline();
    // v2 has to be a row before the connection drops, or its removal could not be seen.
    QTRY_COMPARE(ids(*timeline), QStringList({"c1", "v1", "v2"}));
    QSignalSpy changed(m_Sim.session.get(), &SessionManager::historyRecordChanged);
    QSignalSpy removed(m_Sim.session.get(), &SessionManager::historyRecordRemoved);
    QSignalSpy reconnected(m_Sim.session.get(), &SessionManager::reconnectingFinished);
    m_Sim.service->dropConnections();
    QTRY_VERIFY(!m_Sim.session->isConnected());
    // The session is offline and cannot ask, so the changes go straight to the domain, as if they
    // had been made elsewhere.
    Vorn::Sim::HistoryDomain& history = m_Sim.service->history();
    // A deletion answers with the id of the deleted entry.
    QCOMPARE(history.handle(Carol, request(Vorn::Backend::Request::DeleteVoiceMail, {{"id", "v2"}})).result.toString(),
        QStringLiteral("v2"));
    // The payload leaves out unread, which counts as false, so this marks c1 as seen.
    QVERIFY(!history.handle(Carol, request(Vorn::Backend::Request::SetHistoryUnread, {{"ids", QStringList {"c1"}}}))
                 .error.isError());
    QVERIFY(reconnected.wait());
    // One removal and one change, for v2 and c1; the entries that stayed the same are not
    // announced. Both signals come before reconnectingFinished, so the timeline has followed by
    // now as well.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toString(), QStringLiteral("v2"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_Sim.session->historyRecords().size(), 4);
    QCOMPARE(ids(*timeline), QStringList({"c1", "v1"}));
    // Row 0 is c1, the chat marked as seen while the connection was down.
    QVERIFY(!timeline->entryAt(0)->hasNewComms());
}

QTEST_GUILESS_MAIN(TestSimHistory)
#include "tst_sim_history.moc"
