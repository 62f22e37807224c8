// The calls in the active-communications list of the signed-in main window over a live service:
// keys typed on a selected call reach the service as tones, a call's buttons ask the service and
// show what it reports, an incoming call is answered or declined from its row, an active row
// starts a drag, and Tab goes row by row and on through the rows' buttons, out of the list both ways. The dial pad and
// "Call As:" are tst_active_comms_dialpad_scene's.
#include "active_comms_scene_fixture.h"
#include "isolated_application_main.h"
#include "support/log_capture.h"
#include "support/scene_items.h"
#include "support/ui_test_tuning.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::MediaEngine::CallBasePtr;

class TestActiveCommsCallsScene : public ActiveCommsSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { signIn(); }
    void cleanup() { signOut(); }

    void keysOnASelectedCallAreTones();
    void callRowFollowsTheService();
    void answerButtonsAnswerAnIncomingCall();
    void activeRowStartsADrag();
    void tabGoesThroughTheCallsAndLeavesTheListBothWays();
};

void TestActiveCommsCallsScene::keysOnASelectedCallAreTones()
{
    Vorn::Controllers::CommunicationSession* session = connectedCall(1);
    QVERIFY(session);
    const QString row = QStringLiteral("activecomm_%1").arg(session->getId());
    QTRY_VERIFY(item(row));
    // On its title: the call's buttons take the right half.
    m_Scene->click(row, Qt::LeftButton, Qt::NoModifier, titlePoint());
    QTRY_VERIFY(item(row) && item(row)->hasActiveFocus());
    LogCapture log;
    m_Scene->type(QStringLiteral("4711"));
    m_Scene->key(Qt::Key_NumberSign);
    m_Scene->key(Qt::Key_Return);
    m_Scene->key(Qt::Key_Asterisk);
    m_Scene->key(Qt::Key_A); // no tone
    QTRY_COMPARE(requests(Request::SendDtmf).size(), 7);
    QStringList digits;
    for (const Request& request : requests(Request::SendDtmf)) {
        QCOMPARE(request.payload.value("session").toInt(), session->getId());
        digits << request.payload.value("digits").toString();
    }
    QCOMPARE(digits, (QStringList {"4", "7", "1", "1", "#", "#", "*"}));
    // The keys are logged, their values are not.
    for (const QString& message : log.messages())
        QVERIFY2(!message.contains(QLatin1String("event.key")), qPrintable(message));
    QVERIFY(log.messages().filter(QStringLiteral("Activecomm key event")).size() >= 7);

    // A call that is not under way takes no tones.
    m_Service.clearRequests();
    QVERIFY(calls().endCall(user(), session->getId()));
    QTRY_VERIFY(!item(row));
    m_Scene->type(QStringLiteral("9"));
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(30);
    QVERIFY(requests(Request::SendDtmf).isEmpty());
}

void TestActiveCommsCallsScene::callRowFollowsTheService()
{
    Vorn::Controllers::CommunicationSession* session = ringIn(3);
    QVERIFY(session);
    const int id = session->getId();
    const QString row = QStringLiteral("activecomm_%1").arg(id);
    QTRY_VERIFY(item(row));
    QTRY_COMPARE(
        SceneItems::named(item(row), "activecommTitle")->property("text").toString(), QStringLiteral("Bea Berg"));
    QCOMPARE(
        SceneItems::named(item(row), "activecommStatus")->property("text").toString(), QStringLiteral("Incoming Call"));
    QVERIFY(SceneItems::named(item(row), "answerButtons")->isVisible());
    QVERIFY(!SceneItems::named(item(row), "callButtons")->isVisible());

    // Connected a minute and five seconds ago.
    calls().connectCall(user(), id, QDateTime::currentDateTimeUtc().addSecs(-65));
    QTRY_VERIFY(SceneItems::named(item(row), "callButtons")->isVisible());
    QTRY_VERIFY(SceneItems::named(item(row), "activecommStatus")->property("text").toString().startsWith("01:0"));

    auto button = [&](const char* name) { return SceneItems::named(item(row), QString::fromLatin1(name)); };
    auto click = [&](const char* name) {
        QQuickItem* target = button(name);
        QVERIFY(target);
        QTest::mouseClick(m_Scene->view(), Qt::LeftButton, Qt::NoModifier, m_Scene->viewPos(target));
    };
    // Hold: asked, then shown when the service reports it. The buttons just shown take clicks
    // where they are drawn; a fast build could click before their frame.
    QVERIFY(m_Scene->waitForFrame());
    click("holdButton");
    QTRY_COMPARE(requests(Request::HoldCall).size(), 1);
    QTRY_COMPARE(
        SceneItems::named(item(row), "activecommStatus")->property("text").toString(), QStringLiteral("On Hold"));
    QVERIFY(button("holdButton")->property("active").toBool());
    QVERIFY(!button("muteButton")->property("enabled").toBool());
    click("holdButton");
    QTRY_VERIFY(!button("holdButton")->property("active").toBool());
    QCOMPARE(requests(Request::HoldCall).last().payload.value("hold").toBool(), false);

    click("muteButton");
    QTRY_VERIFY(button("muteButton")->property("active").toBool());
    QCOMPARE(requests(Request::MuteCall).first().payload.value("muted").toBool(), true);

    calls().setRecording(user(), id, true);
    QTRY_VERIFY(SceneItems::named(item(row), "recordingIndicator")->isVisible());

    // The "more" button shows pressed while its menu is open.
    QVERIFY(!button("moreButton")->property("active").toBool());
    click("moreButton");
    QMenu* more = nullptr;
    QTRY_VERIFY((more = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QTRY_VERIFY(button("moreButton")->property("active").toBool());
    more->close();
    QTRY_VERIFY(!button("moreButton")->property("active").toBool());

    click("endButton");
    QTRY_COMPARE(requests(Request::EndCall).size(), 1);
    QTRY_VERIFY(!item(row));
    QTRY_COMPARE(item("activeComms")->height(), 0.0);
}

void TestActiveCommsCallsScene::answerButtonsAnswerAnIncomingCall()
{
    Vorn::Controllers::CommunicationSession* first = ringIn(1);
    Vorn::Controllers::CommunicationSession* second = ringIn(2);
    QVERIFY(first && second);
    QTRY_VERIFY(item(QStringLiteral("activecomm_%1").arg(second->getId())));
    auto answer = [&](Vorn::Controllers::CommunicationSession* session, const char* name) {
        QQuickItem* row = item(QStringLiteral("activecomm_%1").arg(session->getId()));
        QQuickItem* target = SceneItems::named(row, QString::fromLatin1(name));
        QVERIFY(target && target->isVisible());
        QTest::mouseClick(m_Scene->view(), Qt::LeftButton, Qt::NoModifier, m_Scene->viewPos(target));
    };
    // An audio call offers no video.
    QVERIFY(!SceneItems::named(item(QStringLiteral("activecomm_%1").arg(first->getId())), "answerVideo")->isVisible());
    answer(first, "answerAudio");
    QTRY_COMPARE(first->callState(), int(CallBasePtr::InACall));
    QCOMPARE(requests(Request::AnswerCall).first().payload.value("media").toString(), QStringLiteral("audio"));
    answer(second, "answerDecline");
    QTRY_COMPARE(requests(Request::EndCall).size(), 1);
    QTRY_COMPARE(controller()->commsList().size(), 1);
}

void TestActiveCommsCallsScene::activeRowStartsADrag()
{
    Vorn::Controllers::CommunicationSession* session = connectedCall(4);
    QVERIFY(session);
    QStringList formats;
    QString text;
    int drags = 0;
    TestTuning::setDragRunner([&](QDrag* drag, Qt::DropActions) {
        ++drags;
        formats = drag->mimeData()->formats();
        text = drag->mimeData()->text();
        return Qt::MoveAction;
    });
    const QString row = QStringLiteral("activecomm_%1").arg(session->getId());
    QTRY_VERIFY(item(row));
    // A click selects without dragging.
    m_Scene->click(row, Qt::LeftButton, Qt::NoModifier, titlePoint());
    QTRY_VERIFY(item(row) && item(row)->property("isSelected").toBool());
    QCOMPARE(drags, 0);
    const QPoint from = m_Scene->viewPos(item(row), titlePoint());
    m_Scene->press(row, titlePoint());
    m_Scene->moveMouseTo(from + QPoint(0, QGuiApplication::styleHints()->startDragDistance() + 2), Qt::LeftButton);
    QTRY_COMPARE(drags, 1);
    m_Scene->release(row, titlePoint());
    QVERIFY(formats.contains(QStringLiteral("application/zarn.activecomm.contact")));
    // The selected communication, by its contact's id.
    QCOMPARE(text, QStringLiteral("4"));
}

// Tab and Shift+Tab step row by row and, past the first or last row (or at once with Ctrl, let go
// first or not), leave the list; on from there Tab reaches every button of every row. Tab into the
// list gives it the keys without stepping a row on.
void TestActiveCommsCallsScene::tabGoesThroughTheCallsAndLeavesTheListBothWays()
{
    Vorn::Controllers::CommunicationSession* first = connectedCall(1);
    Vorn::Controllers::CommunicationSession* second = connectedCall(3);
    QVERIFY(first && second);
    const QString firstRow = QStringLiteral("activecomm_%1").arg(first->getId());
    const QString secondRow = QStringLiteral("activecomm_%1").arg(second->getId());
    QTRY_VERIFY(item(firstRow) && item(secondRow));
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    QVERIFY(m_Scene->waitForFrame());
    QQuickItem* list = item(QStringLiteral("activeList"));
    QQuickWindow* scene = m_Window->view()->quickWindow();
    const auto inList = [list, scene] {
        const QQuickItem* focused = scene->activeFocusItem();
        return focused == list || list->isAncestorOf(focused);
    };
    const auto current = [list] { return list->property("currentIndex").toInt(); };
    const auto select = [&](const QString& row) {
        m_Scene->click(row, Qt::LeftButton, Qt::NoModifier, titlePoint());
        return QTest::qWaitFor([&] { return item(row)->hasActiveFocus(); });
    };
    // The buttons of the rows a user can press.
    QList<QQuickItem*> buttons;
    for (const QString& row : {firstRow, secondRow}) {
        QList<QQuickItem*> items;
        SceneItems::collect(item(row), &items);
        for (QQuickItem* candidate : qAsConst(items)) {
            if (candidate->activeFocusOnTab() && candidate->isVisible() && candidate->isEnabled())
                buttons << candidate;
        }
    }
    QVERIFY(buttons.size() >= 4);

    // Forward: to the second row, then out and through every button.
    QVERIFY(select(firstRow));
    m_Scene->key(Qt::Key_Tab);
    QTRY_COMPARE(current(), 1);
    QVERIFY(inList() && item(secondRow)->hasActiveFocus());
    QList<QQuickItem*> met;
    for (int press = 0; press < 40 && scene->activeFocusItem() != item(QStringLiteral("searchInput")); ++press) {
        m_Scene->key(Qt::Key_Tab);
        met << scene->activeFocusItem();
    }
    for (QQuickItem* button : qAsConst(buttons))
        QVERIFY2(met.contains(button), qPrintable(button->objectName() + QStringLiteral(" not reached")));
    QCOMPARE(scene->activeFocusItem(), item(QStringLiteral("searchInput")));

    // Back: to the first row, then out before the list.
    QVERIFY(select(secondRow));
    m_Scene->key(Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(current(), 0);
    QVERIFY(inList());
    m_Scene->key(Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(!inList());
    // Tab from there comes back into the list, its row as it was.
    m_Scene->key(Qt::Key_Tab);
    QTRY_VERIFY(inList());
    QCOMPARE(current(), 0);

    // Ctrl goes on to the rows' buttons at once, whichever key is let go first (a row not selected
    // is clicked each time: a click on the selected row leaves the keys where they are).
    const QList<QPair<QString, Qt::KeyboardModifiers>> ctrlCases {
        {secondRow, Qt::ControlModifier}, {firstRow, Qt::NoModifier}};
    for (const auto& ctrlCase : ctrlCases) {
        QVERIFY(select(ctrlCase.first));
        const int row = current();
        QTest::keyPress(m_Scene->view(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(m_Scene->view(), Qt::Key_Tab, ctrlCase.second);
        QTRY_VERIFY(buttons.contains(scene->activeFocusItem()));
        QCOMPARE(current(), row);
    }
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestActiveCommsCallsScene>(argc, argv);
}

#include "tst_active_comms_calls_scene.moc"
