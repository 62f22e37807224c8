// The active-communications list and the dial pad of the signed-in main window over a live
// service: the list's header and height follow the calls the service reports, keys typed on a
// selected call and digits typed on the dial pad during a call reach the service as tones, the
// dial pad calls and recalls the last number, its clear button deletes as it is held, a call's
// buttons ask the service and show what it reports, and an active row starts a drag.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "support/log_capture.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/client.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QStyleHints>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "numbers": {"work": "+49305551"}},
                  {"id": 2, "firstName": "Alan", "lastName": "Turing", "numbers": {"work": "+44161555"},
                   "executive": true},
                  {"id": 3, "firstName": "Bea", "lastName": "Berg", "numbers": {"work": "+4940555"}},
                  {"id": 4, "firstName": "Cid", "lastName": "Cole", "numbers": {"work": "+4989555"}}]}
  ]
})";

const QStringList Numbers = {"+49305551", "+44161555", "+4940555", "+4989555"};
// A point on an active row's title.
const QPointF TitlePoint(10, 8);

} // namespace

class TestActiveCommsScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerTextsAndHeight_data();
    void headerTextsAndHeight();
    void headerClosesAndOpensTheList();
    void keysOnASelectedCallAreTones();
    void dialpadDigitsDuringACallAreTones();
    void dialpadCallsAndEnterRecallsTheLastNumber();
    void clearButtonHeldEmptiesTheField();
    void callRowFollowsTheService();
    void answerButtonsAnswerAnIncomingCall();
    void activeRowStartsADrag();
    void callsGoOutForTheChosenExecutive();
    void callAsSelectorChoosesTheExecutive();
    void sortingTellsTheSelectorToReadItsName();

private:
    Vorn::Sim::CallsDomain& calls() { return m_Service.calls(); }
    Vorn::Controllers::CommsSessionController* controller() const
    {
        return app()->session() ? app()->session()->getCommsSessionController() : nullptr;
    }
    // A call from the contact's number rings in; its session once the list has it.
    Vorn::Controllers::CommunicationSession* ringIn(int contact);
    Vorn::Controllers::CommunicationSession* connectedCall(int contact);
    QQuickItem* item(const QString& name) const { return m_Scene->item(name); }
    QString headerText() const { return item("activeHeaderText")->property("text").toString(); }
    QString fieldText() const { return item("dialpadInput")->property("text").toString(); }
    void showDialpad() { m_Window->setActiveView(QStringLiteral("dialpadView")); }
    QList<Request> requests(Request::Kind kind) const { return m_Service.requests(kind); }

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestActiveCommsScene::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestActiveCommsScene::init()
{
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    m_Window->resize(300, 700);
    m_Window->show();
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
    QTRY_COMPARE(app()->session()->getRequestChannel()->pendingCount(), 0);
    m_Service.clearRequests();
}

void TestActiveCommsScene::cleanup()
{
    m_Scene.reset();
    Application::setDragRunner(nullptr);
    if (app()->session()) {
        app()->client()->signout();
        QTRY_VERIFY(!app()->session());
    }
    QTRY_VERIFY(!m_Window);
    for (const Vorn::Backend::CallRecord& call : calls().calls(User))
        calls().endCall(User, call.session);
}

Vorn::Controllers::CommunicationSession* TestActiveCommsScene::ringIn(int contact)
{
    const int id = calls().ringIn(User, Numbers.at(contact - 1));
    Vorn::Controllers::CommunicationSession* found = nullptr;
    const bool arrived = QTest::qWaitFor([&] {
        for (Vorn::Controllers::CommunicationSession* session : controller()->commsList()) {
            if (session->getId() == id)
                found = session;
        }
        return found != nullptr;
    });
    return arrived ? found : nullptr;
}

Vorn::Controllers::CommunicationSession* TestActiveCommsScene::connectedCall(int contact)
{
    Vorn::Controllers::CommunicationSession* session = ringIn(contact);
    if (!session)
        return nullptr;
    calls().connectCall(User, session->getId());
    const bool up = QTest::qWaitFor([session] { return session->callState() == CallBasePtr::InACall; });
    return up ? session : nullptr;
}

void TestActiveCommsScene::headerTextsAndHeight_data()
{
    QTest::addColumn<int>("ringing");
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("closeFirst");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");

    QTest::newRow("nothing under way") << 0 << 0 << false << QString() << -1;
    // One call opens the list the user had closed.
    QTest::newRow("one incoming call") << 1 << 0 << true << QStringLiteral("\u25BC Active (1)") << 1;
    QTest::newRow("two calls, open") << 1 << 1 << false << QStringLiteral("\u25BC Active (2)") << 2;
    QTest::newRow("four calls, closed: the connected one shows")
        << 3 << 1 << true << QStringLiteral("\u25BA Active (1 of 4)") << 1;
    QTest::newRow("four ringing calls, closed") << 4 << 0 << true << QStringLiteral("\u25BA Active (0 of 4)") << 0;
}

void TestActiveCommsScene::headerTextsAndHeight()
{
    QFETCH(int, ringing);
    QFETCH(int, connected);
    QFETCH(bool, closeFirst);
    QFETCH(QString, text);
    QFETCH(int, rows);
    QQuickItem* container = item("activeComms");
    QVERIFY(container);
    if (closeFirst)
        m_Window->activeCommsFilter()->setProperty("open", false);
    for (int i = 0; i < connected; ++i)
        QVERIFY(connectedCall(i + 1));
    for (int i = connected; i < connected + ringing; ++i)
        QVERIFY(ringIn(i + 1));
    if (closeFirst && ringing + connected > 1)
        m_Window->activeCommsFilter()->setProperty("open", false);
    if (rows < 0) {
        QCOMPARE(container->height(), 0.0);
        return;
    }
    QTRY_COMPARE(headerText(), text);
    // A header of 23, 35 a row and a closing line of 2.
    QTRY_COMPARE(container->height(), qreal(23 + 35 * rows + 2));
}

void TestActiveCommsScene::headerClosesAndOpensTheList()
{
    QVERIFY(ringIn(1));
    QVERIFY(ringIn(2));
    QTRY_COMPARE(headerText(), QStringLiteral("\u25BC Active (2)"));
    m_Scene->click(QStringLiteral("activeHeaderMouse"));
    QTRY_COMPARE(headerText(), QStringLiteral("\u25BA Active (0 of 2)"));
    QVERIFY(!m_Window->activeCommsPane()->isExpanded());
    QTRY_COMPARE(item("activeComms")->height(), 25.0);
    m_Scene->click(QStringLiteral("activeHeaderMouse"));
    QTRY_COMPARE(headerText(), QStringLiteral("\u25BC Active (2)"));
    QVERIFY(m_Window->activeCommsPane()->isExpanded());

    // Many calls take at most three quarters of the window's area.
    for (int contact = 3; contact <= 4; ++contact)
        QVERIFY(ringIn(contact));
    for (int extra = 0; extra < 12; ++extra)
        calls().ringIn(User, QStringLiteral("+1555%1").arg(extra));
    QTRY_COMPARE(controller()->commsList().size(), 16);
    const qreal area = item("activeComms")->property("windowAreaHeight").toReal();
    QTRY_COMPARE(item("activeComms")->height(), area * 0.75);
}

void TestActiveCommsScene::keysOnASelectedCallAreTones()
{
    Vorn::Controllers::CommunicationSession* session = connectedCall(1);
    QVERIFY(session);
    const QString row = QStringLiteral("activecomm_%1").arg(session->getId());
    QTRY_VERIFY(item(row));
    // On its title: the call's buttons take the right half.
    m_Scene->click(row, Qt::LeftButton, Qt::NoModifier, TitlePoint);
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
    QVERIFY(calls().endCall(User, session->getId()));
    QTRY_VERIFY(!item(row));
    m_Scene->type(QStringLiteral("9"));
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(30);
    QVERIFY(requests(Request::SendDtmf).isEmpty());
}

void TestActiveCommsScene::dialpadDigitsDuringACallAreTones()
{
    Vorn::Controllers::CommunicationSession* session = connectedCall(2);
    QVERIFY(session);
    showDialpad();
    QTRY_VERIFY(item("dialpad")->isVisible());
    QCOMPARE(item("dialpadPlaceholder")->property("text").toString(), QStringLiteral("Enter digits"));
    m_Scene->focus(QStringLiteral("dialpadInput"));
    m_Scene->type(QStringLiteral("12"));
    m_Scene->key(Qt::Key_Enter);
    m_Scene->click(QStringLiteral("dialpadKey_9"));
    QTRY_COMPARE(requests(Request::SendDtmf).size(), 4);
    QStringList digits;
    for (const Request& request : requests(Request::SendDtmf))
        digits << request.payload.value("digits").toString();
    QCOMPARE(digits, (QStringList {"1", "2", "#", "9"}));
    QCOMPARE(fieldText(), QStringLiteral("12#9"));
    // No call starts from the dial pad during a call, and none of its text becomes the number.
    QVERIFY(requests(Request::StartCall).isEmpty());
    QVERIFY(!item("dialpadClear")->isVisible());

    // The call ends: the field empties and is a number field again.
    calls().endCall(User, session->getId());
    QTRY_COMPARE(fieldText(), QString());
    QTRY_COMPARE(item("dialpadPlaceholder")->property("text").toString(), QStringLiteral("Start new call"));
}

void TestActiveCommsScene::dialpadCallsAndEnterRecallsTheLastNumber()
{
    showDialpad();
    QTRY_VERIFY(item("dialpad")->isVisible());
    m_Scene->focus(QStringLiteral("dialpadInput"));
    // Enter with nothing dialled yet: nothing to recall, nothing called.
    m_Scene->key(Qt::Key_Return);
    QCOMPARE(fieldText(), QString());
    // Letters are not taken.
    m_Scene->type(QStringLiteral("0301a2"));
    QCOMPARE(fieldText(), QStringLiteral("03012"));
    m_Scene->key(Qt::Key_Return);
    QTRY_COMPARE(requests(Request::StartCall).size(), 1);
    QCOMPARE(requests(Request::StartCall).first().payload.value("addresses").toStringList(), QStringList {"03012"});
    // The call connects: the field empties for tones; then the other party hangs up.
    QTRY_COMPARE(controller()->commsList().size(), 1);
    calls().connectCall(User, controller()->commsList().first()->getId());
    QTRY_COMPARE(fieldText(), QString());
    calls().endCall(User, controller()->commsList().first()->getId());
    QTRY_VERIFY(controller()->commsList().isEmpty());

    // The call's own window had the focus while the call was up; the user comes back here.
    m_Scene->window()->activateWindow();
    QTRY_VERIFY(m_Scene->window()->isActiveWindow());
    m_Scene->focus(QStringLiteral("dialpadInput"));
    m_Scene->key(Qt::Key_Return);
    QTRY_COMPARE(fieldText(), QStringLiteral("03012"));
    QTRY_COMPARE(requests(Request::StartCall).size(), 1);
    // With a number typed, the call buttons show; the default one is Call.
    QTRY_VERIFY(item("dialpadCall4"));
    QVERIFY(item("dialpadCall4")->property("primary").toBool());
}

void TestActiveCommsScene::clearButtonHeldEmptiesTheField()
{
    showDialpad();
    QTRY_VERIFY(item("dialpad")->isVisible());
    item("dialpadInput")->setProperty("text", QStringLiteral("123456789"));
    // Every text the field shows while the button is held, in order.
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        const QString now = fieldText();
        if (seen.isEmpty() || seen.last() != now)
            seen << now;
    });
    seen << fieldText();
    poll.start();
    m_Scene->press(QStringLiteral("dialpadClear"));
    // Press, hold (800 ms), three repeats of 300 ms, then the field empties.
    QTRY_COMPARE_WITH_TIMEOUT(fieldText(), QString(), 5000);
    m_Scene->release(QStringLiteral("dialpadInputField"));
    poll.stop();
    QCOMPARE(seen.join(QLatin1Char('|')), QStringLiteral("123456789|12345678|1234567|123456|12345|1234|"));

    // A short press deletes one.
    item("dialpadInput")->setProperty("text", QStringLiteral("987"));
    m_Scene->click(QStringLiteral("dialpadClear"));
    QCOMPARE(fieldText(), QStringLiteral("98"));
}

void TestActiveCommsScene::callRowFollowsTheService()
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
    calls().connectCall(User, id, QDateTime::currentDateTimeUtc().addSecs(-65));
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

    calls().setRecording(User, id, true);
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

void TestActiveCommsScene::answerButtonsAnswerAnIncomingCall()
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

void TestActiveCommsScene::activeRowStartsADrag()
{
    Vorn::Controllers::CommunicationSession* session = connectedCall(4);
    QVERIFY(session);
    QStringList formats;
    QString text;
    int drags = 0;
    Application::setDragRunner([&](QDrag* drag, Qt::DropActions) {
        ++drags;
        formats = drag->mimeData()->formats();
        text = drag->mimeData()->text();
        return Qt::MoveAction;
    });
    const QString row = QStringLiteral("activecomm_%1").arg(session->getId());
    QTRY_VERIFY(item(row));
    // A click selects without dragging.
    m_Scene->click(row, Qt::LeftButton, Qt::NoModifier, TitlePoint);
    QTRY_VERIFY(item(row) && item(row)->property("isSelected").toBool());
    QCOMPARE(drags, 0);
    const QPoint from = m_Scene->viewPos(item(row), TitlePoint);
    m_Scene->press(row, TitlePoint);
    m_Scene->moveMouseTo(from + QPoint(0, QGuiApplication::styleHints()->startDragDistance() + 2), Qt::LeftButton);
    QTRY_COMPARE(drags, 1);
    m_Scene->release(row, TitlePoint);
    QVERIFY(formats.contains(QStringLiteral("application/zarn.activecomm.contact")));
    // The selected communication, by its contact's id.
    QCOMPARE(text, QStringLiteral("4"));
}

void TestActiveCommsScene::callsGoOutForTheChosenExecutive()
{
    QSignalSpy changed(m_Window.data(), &QML::MainWindow::executiveCallContactChanged);
    std::unique_ptr<QMenu> menu(m_Window->callAsExecutiveMenu());
    QVERIFY(menu && !menu->parent());
    // A null action, an unknown id and a contact who is no executive choose nobody.
    m_Window->callAsExecutiveMenuTriggered(nullptr);
    menu->addAction(QStringLiteral("Nobody"))->setData(99);
    menu->addAction(QStringLiteral("Ada"))->setData(1);
    menu->addAction(QStringLiteral("Alan"))->setData(2);
    menu->actions().at(0)->trigger();
    QCOMPARE(changed.size(), 0);
    menu->actions().at(1)->trigger();
    QVERIFY(!m_Window->executiveCallContact());
    menu->actions().at(2)->trigger();
    QCOMPARE(changed.size(), 2);
    auto* executive = qobject_cast<Vorn::Contacts::IContact*>(m_Window->executiveCallContact());
    QVERIFY(executive);
    QCOMPARE(executive->getId(), 2);

    // A call from the dial pad goes out on Alan's behalf.
    showDialpad();
    QTRY_VERIFY(item("dialpad")->isVisible());
    m_Scene->focus(QStringLiteral("dialpadInput"));
    m_Scene->type(QStringLiteral("0401"));
    m_Scene->key(Qt::Key_Return);
    QTRY_COMPARE(requests(Request::StartCall).size(), 1);
    QCOMPARE(requests(Request::StartCall).first().payload.value("onBehalfOf").toString(), QStringLiteral("+44161555"));
}

// "Call As:" above the bottom bar names whom the calls go out for; its menu offers the user's own
// calls and the executives, the choice in force checked.
void TestActiveCommsScene::callAsSelectorChoosesTheExecutive()
{
    QVERIFY(m_Window->executivesModel());
    // The menu pops up over the active window.
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    QTRY_VERIFY(item("executiveSelector")->isVisible());
    QCOMPARE(item("callAsName")->property("text").toString(), QStringLiteral("Myself"));
    QCOMPARE(item("callAsName")->property("textFormat").toInt(), int(Qt::PlainText));
    m_Scene->click(QStringLiteral("callAsButton"));
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = item("callAsMenu")->property("menu").value<QMenu*>()) && menu->isVisible());
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(texts, (QStringList {"Myself *", "Alan Turing"}));
    menu->actions().at(1)->trigger();
    menu->close();
    QTRY_COMPARE(item("callAsName")->property("text").toString(), QStringLiteral("Alan Turing"));

    m_Scene->click(QStringLiteral("callAsButton"));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->actions().at(1)->isChecked());
    QVERIFY(!menu->actions().at(0)->isChecked());
    menu->actions().at(0)->trigger();
    menu->close();
    QTRY_COMPARE(item("callAsName")->property("text").toString(), QStringLiteral("Myself"));
    QVERIFY(!m_Window->executiveCallContact());

    // Only the contacts and the dial pad show it.
    m_Window->setActiveView(QStringLiteral("historyView"));
    QTRY_VERIFY(!item("executiveSelector")->isVisible());
    showDialpad();
    QTRY_VERIFY(item("executiveSelector")->isVisible());
}

// The selector names the executive as the contacts are named, so a new sort order reaches it.
void TestActiveCommsScene::sortingTellsTheSelectorToReadItsName()
{
    QSignalSpy changed(m_Window.data(), &QML::MainWindow::executiveCallContactChanged);
    m_Window->contactSortByLastNameTriggered();
    QCOMPARE(changed.size(), 1);
    m_Window->contactSortByFirstNameTriggered();
    QCOMPARE(changed.size(), 2);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestActiveCommsScene>(argc, argv);
}

#include "tst_active_comms_scene.moc"
