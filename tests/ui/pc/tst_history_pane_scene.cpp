// The history pane as a user meets it in the program's own application object: the note that
// stands in for an empty or failed list, entries the service adds while the pane shows and the
// session's calls joining it as they end.
#include "history_pane_scene_fixture.h"
#include "isolated_application_main.h"
#include "libqml/utils/style.h"
#include "support/scene_items.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/history_domain.h"

#include <QtTest>

using ApplicationSteps::app;
using namespace HistoryPaneScene;
using Record = Vorn::History::Record;
using Filter = Vorn::Models::TimelineFilter;

class TestHistoryPaneScene : public HistoryPaneSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void cleanup() { afterCase(); }

    void noteByTabAndFailure_data();
    void noteByTabAndFailure();
    void entriesArriveWhileShown();
    void endedCallsJoinTheHistory();
};

void TestHistoryPaneScene::noteByTabAndFailure_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("failing"); // the kind whose load fails, -1 none
    QTest::addColumn<QString>("note"); // empty: no note, the list shows

    QTest::newRow("no chats") << Nobody << int(Filter::Chat) << -1 << "Your chat history is empty";
    QTest::newRow("no calls") << Nobody << int(Filter::Call) << -1 << "Your call history is empty";
    QTest::newRow("no voice mail") << Nobody << int(Filter::VoiceMail) << -1 << "You have no voicemails";
    QTest::newRow("calls failed") << Nobody << int(Filter::Call) << int(Record::Call)
                                  << "Call Logs list failed to load";
    QTest::newRow("voice mail failed") << Nobody << int(Filter::VoiceMail) << int(Record::VoiceMail)
                                       << "Voicemail list failed to load";
    // A failure of its own kind, not another's, marks a tab.
    QTest::newRow("voice mail failed, calls shown")
        << Nobody << int(Filter::Call) << int(Record::VoiceMail) << "Your call history is empty";
    QTest::newRow("voice mail failed, chats shown") << Ann << int(Filter::Chat) << int(Record::VoiceMail) << "";
    QTest::newRow("voice mail failed with entries of its own")
        << Ann << int(Filter::VoiceMail) << int(Record::VoiceMail) << "Voicemail list failed to load";
    QTest::newRow("calls shown") << Ann << int(Filter::Call) << -1 << "";
}

void TestHistoryPaneScene::noteByTabAndFailure()
{
    QFETCH(QString, user);
    QFETCH(int, filter);
    QFETCH(int, failing);
    QFETCH(QString, note);
    if (failing >= 0)
        QVERIFY(m_Service.history().failNextLoad(user, Record::Type(failing)));
    showHistory(user, filter);

    QQuickItem* noteItem = item(QStringLiteral("historyNote"));
    QTRY_COMPARE(noteItem->isVisible(), !note.isEmpty());
    if (!note.isEmpty())
        QCOMPARE(noteItem->property("text").toString(), note);
    // The note follows the tab at once, the list once its filter has been applied.
    QTRY_COMPARE(item(QStringLiteral("historyList"))->isVisible(), user == Ann && failing != filter);
}

// A call log and a voice mail the service adds show while the pane is shown, at the top.
void TestHistoryPaneScene::entriesArriveWhileShown()
{
    showHistory(Ann, Filter::Call);
    QTRY_COMPARE(shownNames(), QStringList {"Ada Lovelace"});
    Record call;
    call.type = Record::Call;
    call.address = QStringLiteral("+1 555 0199");
    call.name = QStringLiteral("Zoe");
    call.time = QDateTime::currentDateTimeUtc();
    call.missed = call.unread = true;
    QVERIFY(m_Service.history().addRecord(Ann, call));
    QTRY_COMPARE(shownNames(), (QStringList {"Zoe", "Ada Lovelace"}));
    QCOMPARE(timeline()->missedCallsCount(), 2);

    m_Window->setTimelineFilter(Filter::VoiceMail);
    QTRY_COMPARE(shownNames(), (QStringList {"Walt", "Vera"}));
    Record voiceMail = call;
    voiceMail.type = Record::VoiceMail;
    voiceMail.name = QStringLiteral("Yann");
    voiceMail.missed = false;
    QSignalSpy counts(timeline(), &Vorn::Models::Timeline::newCommsCountChanged);
    QVERIFY(m_Service.history().addRecord(Ann, voiceMail));
    QTRY_COMPARE(shownNames(), (QStringList {"Yann", "Walt", "Vera"}));
    QCOMPARE(timeline()->unreadVoiceMailsCount(), 2);
    QVERIFY(counts.count() >= 1);
    QVERIFY(!item(QStringLiteral("historyNote"))->isVisible());
}

// The session's own calls join the call history as they end: one nobody answered, one answered.
void TestHistoryPaneScene::endedCallsJoinTheHistory()
{
    showHistory(Ann, Filter::Call);
    QTRY_COMPARE(shownNames(), QStringList {"Ada Lovelace"});
    Vorn::Backend::CallRecord caller;
    caller.address = QStringLiteral("+1 555 0177");
    caller.displayName = QStringLiteral("Zed");
    const int missed = m_Service.calls().ringIn(Ann, caller);
    QVERIFY(missed > 0);
    QVERIFY(m_Service.calls().endCall(Ann, missed));
    QTRY_COMPARE(shownNames(), (QStringList {"Zed", "Ada Lovelace"}));
    QCOMPARE(timeline()->missedCallsCount(), 2);

    const int answered = m_Service.calls().ringIn(Ann, QStringLiteral("+49 30 555"));
    QVERIFY(m_Service.calls().connectCall(Ann, answered));
    QVERIFY(m_Service.calls().endCall(Ann, answered));
    QTRY_COMPARE(shownNames(), (QStringList {"Ada Lovelace", "Zed", "Ada Lovelace"}));
    QCOMPARE(timeline()->missedCallsCount(), 2);
    QQuickItem* row = item(QStringLiteral("historyRow_0"));
    QCOMPARE(SceneItems::named(row, QStringLiteral("historyAddress"))->property("text").toString(),
        QStringLiteral("+49 30 555"));
    QVERIFY(SceneItems::named(row, QStringLiteral("historyName"))->property("color").value<QColor>()
        != QColor(QML::Style::instance()->colors().value("redText").toString()));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestHistoryPaneScene>(argc, argv);
}

#include "tst_history_pane_scene.moc"
