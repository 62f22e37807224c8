// The history button's count: what is new in the history plus the voice messages waiting, as the
// history and the session's message-waiting source report them.
#include "Utils/history/badge_handler.h"
#include "support/configured_session.h"
#include "vorn/models/timeline.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Vorn::History::Record;

Record record(Record::Type type, bool unread)
{
    Record entry;
    entry.type = type;
    entry.address = QStringLiteral("+1 555 0101");
    entry.time = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    entry.unread = unread;
    return entry;
}

// A session whose message-waiting count a test sets.
class WaitingSession : public ConfiguredSession
{
public:
    WaitingSession()
        : ConfiguredSession(QString())
    {
    }
    using ConfiguredSession::setMessageWaitingCount;
};

} // namespace

class TestBadgeHandler : public QObject
{
    Q_OBJECT

private slots:
    void countsNewHistoryAndVoiceMessages();
    void followsTheHistory();
    void followsTheMessageWaitingSource();
    void endsAtZero();
};

void TestBadgeHandler::countsNewHistoryAndVoiceMessages()
{
    Vorn::Models::Timeline timeline({},
        {record(Record::Chat, true), record(Record::Call, true), record(Record::VoiceMail, true),
            record(Record::Chat, false)});
    Utils::BadgeHandler badge(&timeline, nullptr, nullptr);
    QCOMPARE(badge.badgeCount(), 3);

    QSignalSpy changed(&badge, &Utils::BadgeHandler::badgeCountChanged);
    badge.onMessages(2, 7);
    QCOMPARE(badge.badgeCount(), 5);
    QCOMPARE(changed.count(), 1);
    // The same report again, or another video count, changes nothing.
    badge.onMessages(QStringLiteral("2"), 0);
    QCOMPARE(changed.count(), 1);
}

void TestBadgeHandler::followsTheHistory()
{
    Vorn::Models::Timeline timeline({}, {record(Record::Chat, true), record(Record::Call, true)});
    Utils::BadgeHandler badge(&timeline, nullptr, nullptr);
    QSignalSpy changed(&badge, &Utils::BadgeHandler::badgeCountChanged);

    // A missed call not yet fetched counts, and fetching it changes nothing but is reported.
    timeline.addRecord(record(Record::Call, true));
    QCOMPARE(badge.badgeCount(), 3);
    timeline.fetchCallLogs();
    QCOMPARE(badge.badgeCount(), 3);
    timeline.clearMissedCalls();
    QCOMPARE(badge.badgeCount(), 1);
    timeline.addRecord(record(Record::VoiceMail, true));
    QCOMPARE(badge.badgeCount(), 2);
    QVERIFY(changed.count() >= 4);

    // Only the history's own report counts.
    const int reports = changed.count();
    badge.communicationCountChanged();
    QCOMPARE(changed.count(), reports);
}

void TestBadgeHandler::followsTheMessageWaitingSource()
{
    WaitingSession session;
    Vorn::Models::Timeline timeline({}, {});
    Utils::BadgeHandler badge(&timeline, &session, nullptr);
    QSignalSpy changed(&badge, &Utils::BadgeHandler::badgeCountChanged);
    session.setMessageWaitingCount(4);
    QCOMPARE(badge.badgeCount(), 4);
    session.setMessageWaitingCount(0);
    QCOMPARE(badge.badgeCount(), 0);
    QCOMPARE(changed.count(), 2);
}

void TestBadgeHandler::endsAtZero()
{
    Vorn::Models::Timeline timeline({}, {record(Record::VoiceMail, true)});
    auto badge = std::make_unique<Utils::BadgeHandler>(&timeline, nullptr, nullptr);
    badge->onMessages(3, 0);
    int last = -1;
    connect(badge.get(), &Utils::BadgeHandler::badgeCountChanged, this,
        [&last, handler = badge.get()] { last = handler->badgeCount(); });
    badge.reset();
    QCOMPARE(last, 0);
}

QTEST_MAIN(TestBadgeHandler)

#include "tst_badge_handler.moc"
