// The history pane as a user meets it in the program's own application object: the note that
// stands in for an empty or failed list, entries the service adds while the pane shows, the Delete
// key's question and what the service refuses.
#include "Dialogs/message_window.h"
#include "Utils/history/timeline_ui_helper.h"
#include "Utils/menus/menu_handler.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/utils/style.h"
#include "support/message_window_test_answer.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/history_domain.h"
#include "vorn/sim/service.h"
#include "vorn/utils/path.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

using Record = Vorn::History::Record;
using Vorn::Backend::Request;
using Filter = Vorn::Models::TimelineFilter;

const QString Ann = QStringLiteral("ann@example.org");
const QString Nobody = QStringLiteral("empty@example.org");

// Ann: a chat, a missed call and two voice mails, one of them new. Emmy has no history.
const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+49 30 555"}}],
     "history": [
       {"type": "chat", "id": "c1", "address": "ada@example.org", "time": "2026-12-01T09:00:00Z"},
       {"type": "call", "id": "m1", "address": "+49 30 555", "time": "2026-12-01T09:10:00Z", "missed": true},
       {"type": "voicemail", "id": "v1", "address": "+1 555 0101", "name": "Vera", "time": "2026-12-01T09:20:00Z",
        "unread": true, "duration": 42},
       {"type": "voicemail", "id": "v2", "address": "+1 555 0102", "name": "Walt", "time": "2026-12-01T09:30:00Z"}]},
    {"user": "empty@example.org", "password": "pw2", "displayName": "Emmy Empty"}
  ]
})";

using ApplicationSteps::app;

// The message boxes open now that are not being closed.
QList<Dialogs::MessageWindow*> openBoxes()
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            boxes << box;
    }
    return boxes;
}

} // namespace

class TestHistoryPaneScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void noteByTabAndFailure_data();
    void noteByTabAndFailure();
    void entriesArriveWhileShown();
    void rowsShowTheirEntry();
    void endedCallsJoinTheHistory();
    void enterOnAMissedCallCallsBack();
    void voiceMailRowsExpandWhileCurrent();
    void deleteKeyAsksThenTheServiceDeletes();
    void questionGoesWithTheSession();
    void refusalsShowOneBoxEach_data();
    void refusalsShowOneBoxEach();

private:
    // Signs in and shows the history at that tab.
    void showHistory(const QString& user, int filter);
    Vorn::Models::Timeline* timeline() const { return m_Window->historyPane()->timeline(); }
    QQuickItem* item(const QString& name) const { return m_Scene->item(name); }
    QStringList shownNames() const;

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestHistoryPaneScene::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestHistoryPaneScene::cleanup()
{
    m_Scene.reset();
    if (app()->session()) {
        app()->client()->signout();
        QTRY_VERIFY(!app()->session());
        QTRY_VERIFY(!app()->client()->getCurrentSession());
    }
    QTRY_VERIFY(!m_Window);
    QVERIFY(m_Service.loadJson(Fixture));
    // What a test did stays in the users' history databases; the next one starts from the fixture.
    for (const QString& user : {Ann, Nobody})
        QFile::remove(Vorn::Utils::Path::writableDataPath() + QLatin1Char('/') + user + QStringLiteral("/comms.db"));
}

void TestHistoryPaneScene::showHistory(const QString& user, int filter)
{
    ApplicationSteps::signIn(user, user == Ann ? QStringLiteral("pw1") : QStringLiteral("pw2"));
    m_Window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
    m_Window->setActiveView(QStringLiteral("historyView"));
    m_Window->setTimelineFilter(filter);
    QVERIFY(item(QStringLiteral("historyContainer"))->isVisible());
    QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
}

// Top to bottom.
QStringList TestHistoryPaneScene::shownNames() const
{
    QList<QQuickItem*> items;
    SceneItems::collect(item(QStringLiteral("historyList")), &items);
    QMap<qreal, QString> byPlace;
    for (QQuickItem* found : items) {
        if (found->objectName() == QLatin1String("historyName") && found->isVisible())
            byPlace.insert(found->mapToScene(QPointF()).y(), found->property("text").toString());
    }
    return byPlace.values();
}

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

// Names are plain text and new entries bold; a missed call is red; details come from the entry.
void TestHistoryPaneScene::rowsShowTheirEntry()
{
    showHistory(Ann, Filter::VoiceMail);
    QTRY_COMPARE(shownNames(), (QStringList {"Walt", "Vera"}));
    QQuickItem* vera = item(QStringLiteral("historyRow_1"));
    QQuickItem* name = SceneItems::named(vera, QStringLiteral("historyName"));
    QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(name->property("font").value<QFont>().bold());
    QVERIFY(!SceneItems::named(item(QStringLiteral("historyRow_0")), QStringLiteral("historyName"))
                 ->property("font")
                 .value<QFont>()
                 .bold());
    QCOMPARE(SceneItems::named(vera, QStringLiteral("historyDetails"))->property("text").toString(),
        QStringLiteral("00:42"));
    QCOMPARE(SceneItems::named(vera, QStringLiteral("historyAddress"))->property("text").toString(),
        QStringLiteral("+1 555 0101"));

    m_Window->setTimelineFilter(Filter::Call);
    QTRY_COMPARE(shownNames(), QStringList {"Ada Lovelace"});
    QQuickItem* missed = SceneItems::named(item(QStringLiteral("historyRow_0")), QStringLiteral("historyName"));
    QCOMPARE(missed->property("color").value<QColor>(),
        QColor(QML::Style::instance()->colors().value("redText").toString()));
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

// Enter on a call row: the missed call is seen and the party called back.
void TestHistoryPaneScene::enterOnAMissedCallCallsBack()
{
    showHistory(Ann, Filter::Call);
    QTRY_COMPARE(shownNames(), QStringList {"Ada Lovelace"});
    QList<int> triggered;
    QList<Vorn::Actions::Source*> sources;
    connect(m_Window->actionsProvider(), &Vorn::Actions::Provider::actionTriggered, this,
        [&](Vorn::Actions::ActionData& data, Vorn::Actions::Source& source) {
            triggered << data.getId();
            if (auto* composite = qobject_cast<Vorn::Actions::ContactSourceComposite*>(&source))
                sources = composite->getSources();
        });
    m_Scene->click(QStringLiteral("historyRow_0"));
    m_Scene->focus(QStringLiteral("historyList"));
    m_Scene->key(Qt::Key_Return);
    QCOMPARE(triggered, QList<int> {Vorn::Actions::Action::Call});
    Vorn::Models::TimelineEntry* call = timeline()->entryAt(timeline()->rowOf(QStringLiteral("m1")));
    QCOMPARE(sources, QList<Vorn::Actions::Source*> {call});
    QTRY_VERIFY(!call->hasNewComms());
    QCOMPARE(
        m_Service.requests(Request::SetHistoryUnread).last().payload.value("ids").toStringList(), QStringList {"m1"});
}

// A click expands the voice mail's row, a Ctrl-click selects without expanding, and a row that
// stops being the current one collapses.
void TestHistoryPaneScene::voiceMailRowsExpandWhileCurrent()
{
    showHistory(Ann, Filter::VoiceMail);
    QTRY_COMPARE(shownNames(), (QStringList {"Walt", "Vera"}));
    const auto expanded
        = [this](int row) { return item(QStringLiteral("historyRow_%1").arg(row))->property("expanded").toBool(); };
    m_Scene->click(QStringLiteral("historyRow_0"));
    QVERIFY(expanded(0));
    QVERIFY(item(QStringLiteral("historyRow_0"))->property("isCurrent").toBool());
    m_Scene->click(QStringLiteral("historyRow_1"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(m_Window->historyPane()->timelineSelectionHandler()->selection().size(), 2);
    QVERIFY(!expanded(1));
    // Row 0 gave up its player's room: click where row 1 now is.
    QTRY_COMPARE(item(QStringLiteral("historyRow_1"))->y(),
        item(QStringLiteral("historyRow_0"))->y() + item(QStringLiteral("historyRow_0"))->height());
    m_Scene->click(QStringLiteral("historyRow_1"));
    QVERIFY(expanded(1));
    QVERIFY(!expanded(0));
    QCOMPARE(m_Window->historyPane()->timelineSelectionHandler()->selection().size(), 1);

    // The voice mail's button opens the row's menu and shows pressed while it is open.
    QQuickItem* status = SceneItems::named(item(QStringLiteral("historyRow_1")), "historyStatusButton");
    QVERIFY(status);
    QVERIFY(!status->property("active").toBool());
    QVERIFY(m_Scene->waitForFrame());
    QTest::mouseClick(m_Scene->view(), Qt::LeftButton, Qt::NoModifier, m_Scene->viewPos(status));
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QTRY_VERIFY(status->property("active").toBool());
    menu->close();
    QTRY_VERIFY(!status->property("active").toBool());
}

void TestHistoryPaneScene::deleteKeyAsksThenTheServiceDeletes()
{
    showHistory(Ann, Filter::VoiceMail);
    QTRY_COMPARE(shownNames(), (QStringList {"Walt", "Vera"}));
    m_Scene->click(QStringLiteral("historyRow_0"));
    m_Scene->focus(QStringLiteral("historyList"));

    // Backspace asks nothing; No keeps the message.
    const int deletions = m_Service.requests(Request::DeleteVoiceMail).size();
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::No);
    m_Scene->key(Qt::Key_Backspace);
    QVERIFY(answers.shown().isEmpty());
    m_Scene->key(Qt::Key_Delete);
    QCOMPARE(answers.shown().size(), 1);
    QTRY_VERIFY(answers.shown().first().answered);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Confirm Deletion"));
    QCOMPARE(answers.shown().first().text, QStringLiteral("Are you sure you want to delete this message?"));
    QCOMPARE(answers.shown().first().modality, Qt::NonModal);
    QTest::qWait(50);
    QCOMPARE(m_Service.requests(Request::DeleteVoiceMail).size(), deletions);

    // Both, then Yes: one request per message, and the rows go when the service has them gone.
    m_Scene->click(QStringLiteral("historyRow_1"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(m_Window->historyPane()->timelineSelectionHandler()->selection().size(), 2);
    Dialogs::MessageWindowTestAnswer yes;
    yes.press(QDialogButtonBox::Yes);
    m_Window->handleVoicemailDeleteKeyAction(Qt::Key_Delete);
    QTRY_VERIFY(!yes.shown().isEmpty() && yes.shown().first().answered);
    QCOMPARE(yes.shown().first().text, QStringLiteral("Are you sure you want to delete these messages?"));
    QTRY_COMPARE(m_Service.requests(Request::DeleteVoiceMail).size(), deletions + 2);
    QCOMPARE(m_Service.requests(Request::DeleteVoiceMail).at(deletions).payload.value("id").toString(),
        QStringLiteral("v2"));
    QTRY_VERIFY(shownNames().isEmpty());
    QCOMPARE(
        item(QStringLiteral("historyNote"))->property("text").toString(), QStringLiteral("You have no voicemails"));
}

// The question does not block: the session may end under it, and it goes with the window.
void TestHistoryPaneScene::questionGoesWithTheSession()
{
    showHistory(Ann, Filter::VoiceMail);
    QTRY_COMPARE(shownNames(), (QStringList {"Walt", "Vera"}));
    m_Scene->click(QStringLiteral("historyRow_1"));
    emit m_Window->menuHandler()->deleteVoiceMails();
    QTRY_COMPARE(openBoxes().size(), 1);
    QPointer<Dialogs::MessageWindow> box = openBoxes().first();
    QCOMPARE(box->property("entryIds").toStringList(), QStringList {"v1"});
    const int deletions = m_Service.requests(Request::DeleteVoiceMail).size();
    m_Scene.reset();
    app()->client()->signout();
    QTRY_VERIFY(!m_Window);
    QTRY_VERIFY(!box || !box->isVisible());
    QCOMPARE(m_Service.requests(Request::DeleteVoiceMail).size(), deletions);
}

void TestHistoryPaneScene::refusalsShowOneBoxEach_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("text");
    QTest::newRow("deletion") << true
                              << "Unable to delete selected message(s). Please try again later or contact your "
                                 "administrator.";
    QTest::newRow("read state") << false
                                << "Unable to set selected state for message(s). Please try again later or contact "
                                   "your administrator.";
}

// Two refusals in a row: one box, brought forward the second time; nothing changed.
void TestHistoryPaneScene::refusalsShowOneBoxEach()
{
    QFETCH(bool, deleting);
    QFETCH(QString, text);
    showHistory(Ann, Filter::VoiceMail);
    QTRY_COMPARE(shownNames(), (QStringList {"Walt", "Vera"}));
    QVERIFY(m_Window->historyPane()->voiceMailNotices());
    const Request::Kind kind = deleting ? Request::DeleteVoiceMail : Request::SetHistoryUnread;
    const int asked = m_Service.requests(kind).size();
    const auto refuse = [&] {
        m_Service.failNext(kind, Vorn::Backend::RequestError::Refused);
        if (deleting)
            timeline()->deleteVoiceMail(QStringLiteral("v1"));
        else
            m_Window->menuHandler()->clearUnreadVoiceMails();
    };
    // Each refusal reaches the window; the box for it would be made right then, shown after a delay.
    QSignalSpy refused(timeline(),
        deleting ? &Vorn::Models::Timeline::voicemailDeleteFailed
                 : &Vorn::Models::Timeline::voicemailSetReadStatusFailed);
    Dialogs::MessageWindowTestAnswer answers;
    refuse();
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Action failed"));
    QCOMPARE(answers.shown().first().text, text);
    QCOMPARE(answers.shown().first().buttons, QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    Utils::TimelineUiHelper* helper = m_Window->historyPane()->voiceMailNotices();
    QPointer<Dialogs::MessageWindow> box = deleting ? helper->deleteFailedBox() : helper->readStateFailedBox();
    QVERIFY(box);
    refuse();
    QTRY_COMPARE(m_Service.requests(kind).size(), asked + 2);
    QTRY_COMPARE(refused.count(), 2);
    // The box of the first is still the one: no second box is waiting for its delay.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(deleting ? helper->deleteFailedBox() : helper->readStateFailedBox(), box.data());
    QCOMPARE(shownNames(), (QStringList {"Walt", "Vera"}));
    QVERIFY(timeline()->entryAt(timeline()->rowOf(QStringLiteral("v1")))->hasNewComms());
    box->close();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestHistoryPaneScene>(argc, argv);
}

#include "tst_history_pane_scene.moc"
