/*
 * Checks the history model from its records up to the filtered list a view shows. Before each
 * test, init() builds contacts and a Timeline over five fixed records, and the tests read rows
 * through model roles or through the entry objects behind them. The two call records stay out of
 * the rows until fetchCallLogs(), so row numbers depend on whether a test has fetched: three rows
 * before, five after. Clearing, counting and filtering are then checked against those rows.
 */
#include "support/contact_records.h"
#include "vorn/actions/action.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/roles.h"
#include "vorn/models/selection_handler.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_filter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Contacts::Contacts;
using Vorn::History::Record;
using namespace Vorn::Models;

namespace {

// Only the day varies; month, year and 09:00 UTC are fixed, so a higher day always means a newer
// record and no result depends on the machine's time zone.
Record record(Record::Type type, const QString& address, int day, bool unread = false, bool missed = false)
{
    Record result;
    result.type = type;
    result.address = address;
    result.time = QDateTime(QDate(2026, 12, day), QTime(9, 0), Qt::UTC);
    result.unread = unread;
    result.missed = missed;
    return result;
}

// Oldest first, one record a day. Without the calls the rows are ada 0, voice mail 1, cleo 2.
// Fetching adds the missed call at row 3 after them, although it is older than rows 1 and 2. The
// tests use these row numbers directly, so a record added or moved here shifts them.
QList<Record> history()
{
    return {
        record(Record::Chat, "ada@example.net", 1),
        record(Record::Call, "+49 30 99999", 2, true, true),
        record(Record::VoiceMail, "+1 555 0100", 3, true),
        record(Record::Chat, "cleo@example.net", 4, true),
        record(Record::Call, "+1 202 555 0199", 5),
    };
}

// Reads through the model interface alone, so the same helper serves the Timeline and the
// selection model stacked on top of it.
QStringList addresses(const QAbstractItemModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(model->index(row, 0).data(DisplayAddressRole).toString());
    return result;
}

} // namespace

class TestTimeline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsAndRoles();
    void callLogsArriveWhenFetched();
    void filterByType_data();
    void filterByType();
    void clearingNewEntries();
    void entriesFollowTheirContact();
    void countsFollowNewEntries();

private:
    Contacts* m_Contacts = nullptr;
    Timeline* m_Timeline = nullptr;
};

// Qt Test calls this before each test function and each data row, so the clearing and removing
// done by one test is not seen by the next.
void TestTimeline::init()
{
    m_Contacts = new Contacts;
    m_Contacts->load(ContactRecords::own(), ContactRecords::six(), {});
    m_Timeline = new Timeline(Vorn::Utils::SharedPointer<Contacts>(m_Contacts), nullptr, history());
}

// The timeline goes before the contacts it was built on.
void TestTimeline::cleanup()
{
    delete m_Timeline;
    delete m_Contacts;
}

void TestTimeline::rowsAndRoles()
{
    // The tester watches the model for as long as it lives and turns a broken model rule, such as
    // a wrong row insertion, into a test failure.
    QAbstractItemModelTester tester(m_Timeline, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(addresses(m_Timeline), (QStringList {"ada@example.net", "+1 555 0100", "cleo@example.net"}));
    const QModelIndex voiceMail = m_Timeline->index(1, 0);
    QCOMPARE(voiceMail.data(ItemKindRole).toInt(), int(TimelineItem));
    QCOMPARE(voiceMail.data(TimelineItemTypeRole).toInt(), int(TimelineEntry::VoiceMail));
    QCOMPARE(voiceMail.data(TimelineEntryObjectRole).value<QObject*>(), m_Timeline->entryAt(1));
    QCOMPARE(voiceMail.data(TimestampRole).toDateTime(), QDateTime(QDate(2026, 12, 3), QTime(9, 0), Qt::UTC));
    // The number finds Bert although it is written otherwise.
    QCOMPARE(voiceMail.data(ContactObjectRole).value<QObject*>(), m_Contacts->getContact(2));
    const QHash<int, QByteArray> names = m_Timeline->roleNames();
    for (const char* name : {"timeline_entry", "timeline_itemtype", "timeline_itemsubtype", "timestamp", "display",
             "username", "contact", "isMyRoom", "isAdHocRoom", "itemType"})
        QVERIFY2(names.values().contains(name), name);
    // The number is pinned as well as the name, so moving the role within its enum fails here.
    QCOMPARE(names.key("timeline_entry"), 350);
}

void TestTimeline::callLogsArriveWhenFetched()
{
    QAbstractItemModelTester tester(m_Timeline, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(m_Timeline, &Timeline::countChanged);
    QVERIFY(!m_Timeline->callLogsFetched());
    m_Timeline->fetchCallLogs();
    m_Timeline->fetchCallLogs();
    // Two rows arrive and the fetch is asked twice, yet the count is announced once: the second
    // call finds the logs already fetched.
    QCOMPARE(count.count(), 1);
    QCOMPARE(m_Timeline->rowCount(), 5);
    TimelineEntry* missed = m_Timeline->entryAt(3);
    QVERIFY(missed->isCallEntry());
    QVERIFY(missed->isMissed());
    QVERIFY(missed->hasNewComms());
    // An unknown number still offers a call.
    QCOMPARE(missed->getContact(), nullptr);
    QVERIFY(missed->getActions().contains(Vorn::Actions::ActionData(Vorn::Actions::Action::Call)));
}

void TestTimeline::filterByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("chat") << int(TimelineFilter::Chat) << QStringList {"cleo@example.net", "ada@example.net"};
    QTest::newRow("calls") << int(TimelineFilter::Call) << QStringList {"+1 202 555 0199", "+49 30 99999"};
    QTest::newRow("voice mail") << int(TimelineFilter::VoiceMail) << QStringList {"+1 555 0100"};
}

// Newest first; the history list shows the filter through its selection model.
void TestTimeline::filterByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, shown);
    TimelineFilter filter;
    // The type is set before there is a source, and the calls are fetched after the whole chain
    // stands. The call rows therefore reach the list as insertions, which the filter has to place
    // or hold back.
    filter.resetFilter(type);
    filter.setSourceModel(m_Timeline);
    SelectionHandler list(&filter, TimelineItem);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_Timeline->fetchCallLogs();
    QCOMPARE(filter.filterType(), type);
    QCOMPARE(addresses(&list), shown);
    QVERIFY(list.flags(list.index(0, 0)) & Qt::ItemIsSelectable);
}

void TestTimeline::clearingNewEntries()
{
    m_Timeline->fetchCallLogs();
    QSignalSpy changed(m_Timeline, &QAbstractItemModel::dataChanged);
    // Later than the newest record, which is of 5 December. The changes counted below include any
    // this call would cause, and there is one in all, from the missed call.
    m_Timeline->setLastCallLogsVisitedTime(QDateTime(QDate(2026, 12, 6), QTime(8, 0), Qt::UTC));
    QCOMPARE(m_Timeline->lastCallLogsVisitedTime(), QDateTime(QDate(2026, 12, 6), QTime(8, 0), Qt::UTC));
    m_Timeline->clearMissedCalls();
    QVERIFY(!m_Timeline->entryAt(3)->hasNewComms());
    // One change for the missed call at row 3. The other call, at row 4, was not new, so clearing
    // leaves it unannounced.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 3);
    QVERIFY(m_Timeline->entryAt(1)->hasNewComms());
    QVERIFY(m_Timeline->entryAt(2)->hasNewComms());
    m_Timeline->clearUnreadVoiceMails();
    QVERIFY(!m_Timeline->entryAt(1)->hasNewComms());
    QVERIFY(m_Timeline->entryAt(2)->hasNewComms());
    m_Timeline->clearMissedHistory();
    QVERIFY(!m_Timeline->entryAt(2)->hasNewComms());
    // One change for each entry that was new: the call, the voice mail, then the chat that was
    // left for clearMissedHistory().
    QCOMPARE(changed.count(), 3);
}

void TestTimeline::entriesFollowTheirContact()
{
    TimelineEntry* chat = m_Timeline->entryAt(0);
    QCOMPARE(chat->getContact(), m_Contacts->getContact(1));
    QCOMPARE(chat->getActions(), m_Contacts->getContact(1)->getActions());
    m_Contacts->removeContact(1);
    // The entry may hear of the removal later, from the event loop, so the check is repeated until
    // it holds.
    QTRY_COMPARE(chat->getContact(), nullptr);
    QVERIFY(!m_Timeline->index(0, 0).data(ContactObjectRole).isValid());
    QVERIFY(chat->getActions().contains(Vorn::Actions::ActionData(Vorn::Actions::Action::Chat)));
}

// The tab badges' counts: what is new of each kind among the entries shown so far.
void TestTimeline::countsFollowNewEntries()
{
    QSignalSpy counts(m_Timeline, &Timeline::newCommsCountChanged);
    QCOMPARE(m_Timeline->missedChatCount(), 1);
    // Missed calls count before the call logs are fetched: the badge shows them at sign-in.
    QCOMPARE(m_Timeline->missedCallsCount(), 1);
    QCOMPARE(m_Timeline->unreadVoiceMailsCount(), 1);
    QCOMPARE(m_Timeline->newCommsCount(), 3);
    m_Timeline->fetchCallLogs();
    QCOMPARE(m_Timeline->missedCallsCount(), 1);
    QCOMPARE(m_Timeline->newCommsCount(), 3);
    // The fetch shows them and changes no count.
    QCOMPARE(counts.count(), 0);

    // Marking the read chat as new makes two with cleo's. Clearing the chats then leaves the call
    // and the voice mail, hence a total of 2.
    m_Timeline->entryAt(0)->setNewComms(true);
    QCOMPARE(m_Timeline->missedChatCount(), 2);
    m_Timeline->clearMissedChatItems();
    QCOMPARE(m_Timeline->missedChatCount(), 0);
    QCOMPARE(m_Timeline->newCommsCount(), 2);
    // A record added later counts at once: the voice mails go from 1 to 2 without a fetch.
    m_Timeline->addRecord(record(Record::VoiceMail, "+1 555 0111", 6, true));
    QCOMPARE(m_Timeline->unreadVoiceMailsCount(), 2);
    m_Timeline->clearMissedHistory();
    QCOMPARE(m_Timeline->newCommsCount(), 0);
    QCOMPARE(m_Timeline->unreadVoiceMailsCount(), 0);
    QCOMPARE(m_Timeline->missedCallsCount(), 0);
    QVERIFY(!m_Timeline->calllogsRetrievalFailed());
    QVERIFY(!m_Timeline->voicemailRetrievalFailed());
}

// The models need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestTimeline)
#include "tst_timeline.moc"
