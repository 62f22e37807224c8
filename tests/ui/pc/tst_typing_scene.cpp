// Keys the user types reach the window the user types in, over the program's own application object
// on a real window system: a chat that has just opened keeps every key typed into it, also before
// its chat can send, and a window that comes by itself (a share invitation, a presence request, an
// add-in's call) shows without taking the keyboard from the chat, with a popup that says it is there.
#include "Widgets/Notifications/notification.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/main_window.h"
#include "libqml/components/presence_request_dialog.h"
#include "session_scope.h"
#include "support/leak_check.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"
#include "vorn/backend/call_record.h"
#include "vorn/backend/chat_record.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/presence_requests_domain.h"
#include "vorn/sim/service.h"
#include "vorn/sim/share_domain.h"

#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+49 30 555"}},
                  {"id": 2, "firstName": "Cleo", "lastName": "Young", "im": "cleo@example.org"}],
     "chat": {"deliverAfterMs": 20, "timeoutMs": 60000}}
  ]
})";

// What the user sent in the chats, oldest first.
QStringList sentTexts(const Vorn::Sim::Service& service)
{
    QStringList texts;
    for (const Vorn::Backend::ChatMessageRecord& message : service.chat().messages(User))
        if (!message.incoming)
            texts << message.text;
    return texts;
}

// Keys as the window system hands them: to the window that has the keyboard.
void typeIntoFocusWindow(const QString& text)
{
    for (const QChar c : text) {
        QWindow* focus = QGuiApplication::focusWindow();
        QVERIFY2(focus, "no window has the keyboard");
        QTest::keyClick(focus, c.toLatin1());
    }
}

// Whether a popup of that kind shows.
template <typename Popup> bool popupShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Popup*>(widget) && widget->isVisible())
            return true;
    return false;
}

QString inputText(QML::CommunicationsWindow* window)
{
    auto* view = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("ChatWidget")));
    QQuickItem* input = view ? SceneItems::named(view->rootObject(), QStringLiteral("messageInput")) : nullptr;
    return input ? input->property("text").toString() : QString();
}

void pressIntoFocusWindow(Qt::Key key)
{
    QWindow* focus = QGuiApplication::focusWindow();
    QVERIFY2(focus, "no window has the keyboard");
    QTest::keyClick(focus, key);
}

} // namespace

class TestTypingScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void keysTypedIntoANewChatAreKept();
    void arrivingWindowsLeaveTheKeyboard_data();
    void arrivingWindowsLeaveTheKeyboard();

private:
    // The user opens a chat with the contact from the main window, as with the bottom bar's button.
    void openChatWith(int contactId, QPointer<QML::CommunicationsWindow>* opened);

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    QPointer<QML::MainWindow> m_Window;
};

void TestTypingScene::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    m_Config = SimFixtures::config(QStringLiteral("t"),
        QMap<int, QString> {{6, "true"}, {81, "true"}, {85, "true"}, {129, "true"}, {302, "true"}, {361, "true"}});
    // An add-in the user accepted, connected.
    Vorn::ApiProvider::ConnectorData* addin = app()->addinsController()->addConnector(
        QStringLiteral("Desk Notes"), QString(), QString(), QStringLiteral("1.0"));
    addin->setState(Vorn::ApiProvider::ConnectorData::Accepted);
    addin->setConnected(true);
    ApplicationSteps::signInWith(m_Config.get(), User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
}

void TestTypingScene::init()
{
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
}

void TestTypingScene::cleanup()
{
    // Each case starts with no communication and no request left.
    for (const Vorn::Backend::CallRecord& call : m_Service.calls().calls(User))
        m_Service.calls().endCall(User, call.session);
    QTRY_VERIFY(m_Service.calls().calls(User).isEmpty());
    for (QML::CommunicationsWindow* window : app()->communicationsWindowManager()->windows())
        window->close();
    QTRY_VERIFY(app()->communicationsWindowManager()->windows().isEmpty());
    if (QML::PresenceRequestDialog* requests = app()->sessionScope()->presenceRequestDialog())
        requests->hide();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QML::CommunicationNotification*>(widget)
            || qobject_cast<Widgets::Notifications::Notification*>(widget))
            widget->close();
}

void TestTypingScene::cleanupTestCase()
{
    ApplicationSteps::signOut();
    ZARN_VERIFY_NO_LEAKS();
}

void TestTypingScene::openChatWith(int contactId, QPointer<QML::CommunicationsWindow>* opened)
{
    QmlScene scene(m_Window.data());
    QTRY_VERIFY_WITH_TIMEOUT(scene.item(QStringLiteral("contact_%1").arg(contactId)), 10000);
    scene.click(QStringLiteral("contact_%1").arg(contactId));
    QVariant chat;
    QTRY_VERIFY((chat = m_Window->actionsProvider()->getActionAsVariant(Vorn::Actions::Action::Chat)).isValid());
    QTRY_VERIFY(m_Window->actionsProvider()->trigger(Vorn::Actions::Action::Chat));
    Utils::CommunicationsWindowManager* manager = app()->communicationsWindowManager();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->windows().isEmpty(), 10000);
    *opened = manager->windows().constLast();
}

// The user types as soon as the chat's window has the keyboard, while the service has not yet
// started the chat and its page is still loading: every key and the Return are kept, and the
// message goes once the chat is under way.
void TestTypingScene::keysTypedIntoANewChatAreKept()
{
    QPointer<QML::CommunicationsWindow> window;
    openChatWith(1, &window);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    typeIntoFocusWindow(QStringLiteral("tim"));
    pressIntoFocusWindow(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(sentTexts(m_Service), QStringList {QStringLiteral("tim")}, 10000);
}

void TestTypingScene::arrivingWindowsLeaveTheKeyboard_data()
{
    QTest::addColumn<QString>("arrival");
    QTest::newRow("share invitation") << QStringLiteral("share");
    QTest::newRow("presence request") << QStringLiteral("request");
    QTest::newRow("add-in call") << QStringLiteral("addin");
}

// The user types in a chat when a window comes by itself: it shows, a popup says it is there, and
// the keys stay in the chat.
void TestTypingScene::arrivingWindowsLeaveTheKeyboard()
{
    QFETCH(QString, arrival);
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
        QVERIFY(m_Service.shares().offerShare(User, offer) > 0);
        Utils::CommunicationsWindowManager* manager = app()->communicationsWindowManager();
        QTRY_VERIFY_WITH_TIMEOUT(manager->windows().size() == 2 && manager->windows().constLast()->isVisible(), 10000);
        arrived = manager->windows().constLast();
        // Its popup, and the strip that asks, which would bring the window forward.
        QTRY_VERIFY(popupShown<QML::CommunicationNotification>());
        QTRY_VERIFY(static_cast<QML::CommunicationsWindow*>(arrived.data())
                        ->pane(QStringLiteral("NotificationsWidget"))
                        ->isVisible());
    } else if (arrival == QLatin1String("addin")) {
        QVERIFY(
            m_Service.calls().requestCallFromAddin(User, QStringLiteral("Desk Notes"), QStringLiteral("+49 30 555")));
        Utils::CommunicationsWindowManager* manager = app()->communicationsWindowManager();
        QTRY_VERIFY_WITH_TIMEOUT(manager->windows().size() == 2 && manager->windows().constLast()->isVisible(), 10000);
        arrived = manager->windows().constLast();
        QTRY_VERIFY(popupShown<Widgets::Notifications::Notification>());
        // Until the call is answered, each of its changes could bring the window forward.
        QTRY_COMPARE(m_Service.calls().calls(User).size(), 1);
        QVERIFY(m_Service.calls().connectCall(User, m_Service.calls().calls(User).first().session));
        QTRY_COMPARE(static_cast<QML::CommunicationsWindow*>(arrived.data())->getSession()->callState(),
            int(Vorn::Backend::CallRecord::Connected));
    } else {
        QVERIFY(m_Service.presenceRequests().addRequest(
            User, QStringLiteral("noor@partner.example"), QStringLiteral("Noor Haddad")));
        QTRY_VERIFY_WITH_TIMEOUT(app()->sessionScope()->presenceRequestDialog()->isVisible(), 10000);
        arrived = app()->sessionScope()->presenceRequestDialog();
        QTRY_VERIFY(popupShown<Widgets::Notifications::Notification>());
    }
    QVERIFY(arrived->testAttribute(Qt::WA_ShowWithoutActivating));
    // What the window system would show and where its keys go.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), chat.data());
    QVERIFY(chat->isActiveWindow());
    typeIntoFocusWindow(QStringLiteral("cd"));
    QCOMPARE(inputText(chat), QStringLiteral("abcd"));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestTypingScene>(argc, argv);
}

#include "tst_typing_scene.moc"
