// A window that comes by itself while the user types in a chat, over the program's own application
// object on a real window system: a share invitation, a presence request, a call an add-in placed,
// the other party's wish for video, the user's own call answered while the user chats, the password
// notice, the popups of a room invitation, a file offer and a message, an add-in that asks to
// connect. Each shows without taking the keyboard from the chat, with a popup that says it is there
// where the window itself does not.
#include "isolated_application_main.h"
#include "libqml/components/connector_notification.h"
#include "typing_scene_fixture.h"
#include "vorn/backend/call_record.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sim/credentials_domain.h"
#include "vorn/sim/presence_requests_domain.h"
#include "vorn/sim/share_domain.h"

#include <functional>

class TestArrivingWindowsScene : public TypingSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startAndSignIn(); }
    void init() { activateMainWindow(); }
    void cleanup()
    {
        if (m_Answer)
            m_Answer();
        m_Answer = nullptr;
        endCommunications();
    }
    void cleanupTestCase() { signOut(); }

    void arrivingWindowsLeaveTheKeyboard_data();
    void arrivingWindowsLeaveTheKeyboard();

private:
    // What ends a case's arrival that outlives it.
    std::function<void()> m_Answer;
};

void TestArrivingWindowsScene::arrivingWindowsLeaveTheKeyboard_data()
{
    QTest::addColumn<QString>("arrival");
    QTest::newRow("share invitation") << QStringLiteral("share");
    QTest::newRow("presence request") << QStringLiteral("request");
    QTest::newRow("add-in call") << QStringLiteral("addin");
    QTest::newRow("video asked for in an own call") << QStringLiteral("video request");
    QTest::newRow("own video call answered") << QStringLiteral("video call");
    QTest::newRow("password notice") << QStringLiteral("password");
    QTest::newRow("room invitation") << QStringLiteral("room");
    QTest::newRow("file offer") << QStringLiteral("file");
    QTest::newRow("chat message") << QStringLiteral("message");
    QTest::newRow("add-in asks to connect") << QStringLiteral("addin connects");
}

// The user types in a chat when a window comes by itself: it shows, a popup says it is there, and
// the keys stay in the chat.
void TestArrivingWindowsScene::arrivingWindowsLeaveTheKeyboard()
{
    QFETCH(QString, arrival);
    // The user's own call, under way in its window before the user turns to the chat.
    QPointer<QML::CommunicationsWindow> call;
    int callSession = 0;
    if (arrival == QLatin1String("video request")) {
        placeCall(1, Vorn::Actions::Action::Call, &call, &callSession);
        QVERIFY(callSession > 0);
        QVERIFY(m_Service.calls().connectCall(user(), callSession));
        QTRY_COMPARE(call->getSession()->callState(), int(Vorn::Backend::CallRecord::Connected));
    } else if (arrival == QLatin1String("video call")) {
        // It rings at the other party while the user chats.
        placeCall(1, Vorn::Actions::Action::VideoCall, &call, &callSession);
        QVERIFY(callSession > 0);
    }
    QPointer<QML::CommunicationsWindow> chat;
    openChatWith(2, &chat);
    QVERIFY(chat);
    QVERIFY(QTest::qWaitForWindowActive(chat.data()));
    typeIntoFocusWindow(QStringLiteral("ab"));

    QPointer<QWidget> arrived;
    if (arrival == QLatin1String("share")) {
        Vorn::Sim::ShareDomain::Offer offer;
        offer.from = QStringLiteral("ada@example.org");
        offer.fromName = QStringLiteral("Ada Lovelace");
        QVERIFY(m_Service.shares().offerShare(user(), offer) > 0);
        Utils::CommunicationsWindowManager* manager = ApplicationSteps::app()->communicationsWindowManager();
        QTRY_VERIFY_WITH_TIMEOUT(manager->windows().size() == 2 && manager->windows().constLast()->isVisible(), 10000);
        arrived = manager->windows().constLast();
        // Its popup, and the strip that asks, which would bring the window forward.
        QTRY_VERIFY(shownPopup<QML::CommunicationNotification>());
        QTRY_VERIFY(static_cast<QML::CommunicationsWindow*>(arrived.data())
                        ->pane(QStringLiteral("NotificationsWidget"))
                        ->isVisible());
    } else if (arrival == QLatin1String("addin")) {
        QVERIFY(
            m_Service.calls().requestCallFromAddin(user(), QStringLiteral("Desk Notes"), QStringLiteral("+49 30 555")));
        Utils::CommunicationsWindowManager* manager = ApplicationSteps::app()->communicationsWindowManager();
        QTRY_VERIFY_WITH_TIMEOUT(manager->windows().size() == 2 && manager->windows().constLast()->isVisible(), 10000);
        arrived = manager->windows().constLast();
        QTRY_VERIFY(shownPopup<Widgets::Notifications::Notification>());
        // Until the call is answered, each of its changes could bring the window forward.
        QTRY_COMPARE(m_Service.calls().calls(user()).size(), 1);
        QVERIFY(m_Service.calls().connectCall(user(), m_Service.calls().calls(user()).first().session));
        QTRY_COMPARE(static_cast<QML::CommunicationsWindow*>(arrived.data())->getSession()->callState(),
            int(Vorn::Backend::CallRecord::Connected));
        // The other party asks to add video: the window asks too, without the keys.
        QVERIFY(m_Service.calls().requestVideo(user(), m_Service.calls().calls(user()).first().session));
        QTRY_VERIFY(noticeSays(QStringLiteral("Ada Lovelace asks to add video to the call")));
    } else if (arrival == QLatin1String("video request")) {
        QVERIFY(m_Service.calls().requestVideo(user(), callSession));
        arrived = call.data();
        // A notice names who asks; the window comes forward with the question.
        QTRY_VERIFY(noticeSays(QStringLiteral("Ada Lovelace asks to add video to the call")));
    } else if (arrival == QLatin1String("video call")) {
        QVERIFY(m_Service.calls().connectCall(user(), callSession));
        QTRY_COMPARE(call->getSession()->callState(), int(Vorn::Backend::CallRecord::Connected));
        arrived = call.data();
    } else if (arrival == QLatin1String("password")) {
        QVERIFY(m_Service.credentials().setDaysLeft(user(), 2));
        QTRY_VERIFY_WITH_TIMEOUT((arrived = shownPopup<Dialogs::PasswordChangeNotification>()), 10000);
    } else if (arrival == QLatin1String("room")) {
        QVERIFY(m_Service.chat().inviteToRoom(user(), QStringLiteral("plans@rooms.example.org"),
                    QStringLiteral("Plans"), QStringLiteral("ada@example.org"))
            > 0);
        QTRY_VERIFY_WITH_TIMEOUT((arrived = shownPopup<QML::CommunicationNotification>()), 10000);
    } else if (arrival == QLatin1String("file")) {
        QVERIFY(!m_Service.chat()
                     .offerFile(user(), QStringLiteral("ada@example.org"), QStringLiteral("notes.txt"), 4800)
                     .isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT((arrived = shownPopup<QML::CommunicationNotification>()), 10000);
    } else if (arrival == QLatin1String("message")) {
        QVERIFY(m_Service.chat().receiveMessage(user(), QStringLiteral("ada@example.org"), QStringLiteral("hi")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT((arrived = shownPopup<QML::CommunicationNotification>()), 10000);
    } else if (arrival == QLatin1String("addin connects")) {
        Vorn::ApiProvider::ConnectorData* addin = ApplicationSteps::app()->addinsController()->addConnector(
            QStringLiteral("Mail Helper"), QString(), QString(), QStringLiteral("2.0"));
        QTRY_VERIFY_WITH_TIMEOUT((arrived = shownPopup<QML::ConnectorNotification>()), 10000);
        // Answered later, out of this case's way.
        m_Answer = [addin] { addin->setState(Vorn::ApiProvider::ConnectorData::Rejected); };
    } else {
        QVERIFY(m_Service.presenceRequests().addRequest(
            user(), QStringLiteral("noor@partner.example"), QStringLiteral("Noor Haddad")));
        QTRY_VERIFY_WITH_TIMEOUT(ApplicationSteps::app()->sessionScope()->presenceRequestDialog()->isVisible(), 10000);
        arrived = ApplicationSteps::app()->sessionScope()->presenceRequestDialog();
        QTRY_VERIFY(shownPopup<Widgets::Notifications::Notification>());
    }
    // Where the keys go.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), chat.data());
    QVERIFY(chat->isActiveWindow());
    typeIntoFocusWindow(QStringLiteral("cd"));
    QCOMPARE(inputText(chat), QStringLiteral("abcd"));
    // What a window manager is told: the window and every popup that came show without the keys
    // (the test's display has no window manager that would give them the keyboard on their own).
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()
            && (qobject_cast<QML::CommunicationNotification*>(widget)
                || qobject_cast<Widgets::Notifications::Notification*>(widget)))
            QVERIFY2(widget->testAttribute(Qt::WA_ShowWithoutActivating), widget->metaObject()->className());
    QVERIFY(arrived->testAttribute(Qt::WA_ShowWithoutActivating));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestArrivingWindowsScene>(argc, argv);
}

#include "tst_arriving_windows_scene.moc"
