// The dial pad of the signed-in main window over a live service: digits typed during a call reach
// the service as tones, it calls and recalls the last number, its clear button deletes as it is
// held; and calls go out for the executive chosen under "Call As:", whose name follows the
// contacts' sort order. A call's row in the list is tst_active_comms_calls_scene's.
#include "active_comms_scene_fixture.h"
#include "isolated_application_main.h"
#include "vorn/contacts/icontact.h"

#include <QMenu>
#include <QTimer>
#include <QtTest>

using Vorn::Backend::Request;

class TestActiveCommsDialpadScene : public ActiveCommsSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { signIn(); }
    void cleanup() { signOut(); }

    void dialpadDigitsDuringACallAreTones();
    void heldCallLeavesTheDialpadToDialAnother();
    void dialpadCallsAndEnterRecallsTheLastNumber();
    void clearButtonHeldEmptiesTheField();
    void callsGoOutForTheChosenExecutive();
    void callAsSelectorChoosesTheExecutive();
    void sortingTellsTheSelectorToReadItsName();
};

void TestActiveCommsDialpadScene::dialpadDigitsDuringACallAreTones()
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
    calls().endCall(user(), session->getId());
    QTRY_COMPARE(fieldText(), QString());
    QTRY_COMPARE(item("dialpadPlaceholder")->property("text").toString(), QStringLiteral("Start new call"));
}

// Tones go only to a connected call: with the one call held the dial pad dials a second call, and
// with the call resumed it takes tones again.
void TestActiveCommsDialpadScene::heldCallLeavesTheDialpadToDialAnother()
{
    Vorn::Controllers::CommunicationSession* session = connectedCall(2);
    QVERIFY(session);
    showDialpad();
    QTRY_VERIFY(item("dialpad")->isVisible());
    QCOMPARE(item("dialpadPlaceholder")->property("text").toString(), QStringLiteral("Enter digits"));

    session->getCall()->hold();
    QTRY_COMPARE(session->callState(), int(Vorn::MediaEngine::CallBasePtr::OnHold));
    QTRY_COMPARE(item("dialpadPlaceholder")->property("text").toString(), QStringLiteral("Start new call"));
    m_Scene->focus(QStringLiteral("dialpadInput"));
    m_Scene->type(QStringLiteral("03012"));
    QCOMPARE(fieldText(), QStringLiteral("03012"));
    QTRY_VERIFY(item("dialpadCall4") && item("dialpadCall4")->isEnabled());
    m_Scene->key(Qt::Key_Return);
    QTRY_COMPARE(requests(Request::StartCall).size(), 1);
    QCOMPARE(requests(Request::StartCall).first().payload.value("addresses").toStringList(), QStringList {"03012"});
    QVERIFY(requests(Request::SendDtmf).isEmpty());
    QTRY_COMPARE(controller()->commsList().size(), 2);

    // The second call ends; the first, resumed, takes tones again.
    Vorn::Controllers::CommunicationSession* second = controller()->commsList().last();
    calls().endCall(user(), second->getId());
    QTRY_COMPARE(controller()->commsList().size(), 1);
    session->getCall()->resume();
    QTRY_COMPARE(session->callState(), int(Vorn::MediaEngine::CallBasePtr::InACall));
    QTRY_COMPARE(item("dialpadPlaceholder")->property("text").toString(), QStringLiteral("Enter digits"));
    m_Window->activateWindow();
    QTRY_VERIFY(m_Window->isActiveWindow());
    m_Scene->focus(QStringLiteral("dialpadInput"));
    m_Scene->type(QStringLiteral("5"));
    QTRY_COMPARE(requests(Request::SendDtmf).size(), 1);
    QCOMPARE(requests(Request::SendDtmf).first().payload.value("digits").toString(), QStringLiteral("5"));
}

void TestActiveCommsDialpadScene::dialpadCallsAndEnterRecallsTheLastNumber()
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
    calls().connectCall(user(), controller()->commsList().first()->getId());
    QTRY_COMPARE(fieldText(), QString());
    calls().endCall(user(), controller()->commsList().first()->getId());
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

void TestActiveCommsDialpadScene::clearButtonHeldEmptiesTheField()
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

void TestActiveCommsDialpadScene::callsGoOutForTheChosenExecutive()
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
void TestActiveCommsDialpadScene::callAsSelectorChoosesTheExecutive()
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
void TestActiveCommsDialpadScene::sortingTellsTheSelectorToReadItsName()
{
    QSignalSpy changed(m_Window.data(), &QML::MainWindow::executiveCallContactChanged);
    m_Window->contactSortByLastNameTriggered();
    QCOMPARE(changed.size(), 1);
    m_Window->contactSortByFirstNameTriggered();
    QCOMPARE(changed.size(), 2);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestActiveCommsDialpadScene>(argc, argv);
}

#include "tst_active_comms_dialpad_scene.moc"
