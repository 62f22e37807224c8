// The history pane's rows as a user meets them in the program's own application object: what a row
// shows, Enter and clicks on rows, the Delete key's question and what the service refuses.
#include "Dialogs/message_window.h"
#include "Utils/history/timeline_ui_helper.h"
#include "Utils/menus/menu_handler.h"
#include "history_pane_scene_fixture.h"
#include "isolated_application_main.h"
#include "libqml/utils/style.h"
#include "support/message_window_test_answer.h"
#include "support/scene_items.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sim/history_domain.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

using ApplicationSteps::app;
using namespace HistoryPaneScene;
using Record = Vorn::History::Record;
using Vorn::Backend::Request;
using Filter = Vorn::Models::TimelineFilter;

namespace {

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

class TestHistoryPaneRowsScene : public HistoryPaneSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void cleanup() { afterCase(); }

    void rowsShowTheirEntry();
    void enterOnAMissedCallCallsBack();
    void voiceMailRowsExpandWhileCurrent();
    void deleteKeyAsksThenTheServiceDeletes();
    void questionGoesWithTheSession();
    void refusalsShowOneBoxEach_data();
    void refusalsShowOneBoxEach();
};

// Names are plain text and new entries bold; a missed call is red; details come from the entry.
void TestHistoryPaneRowsScene::rowsShowTheirEntry()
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

// Enter on a call row: the missed call is seen and the party called back.
void TestHistoryPaneRowsScene::enterOnAMissedCallCallsBack()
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
void TestHistoryPaneRowsScene::voiceMailRowsExpandWhileCurrent()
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

void TestHistoryPaneRowsScene::deleteKeyAsksThenTheServiceDeletes()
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
void TestHistoryPaneRowsScene::questionGoesWithTheSession()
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

void TestHistoryPaneRowsScene::refusalsShowOneBoxEach_data()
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
void TestHistoryPaneRowsScene::refusalsShowOneBoxEach()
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
    return runInIsolatedHome<TestHistoryPaneRowsScene>(argc, argv);
}

#include "tst_history_pane_rows_scene.moc"
