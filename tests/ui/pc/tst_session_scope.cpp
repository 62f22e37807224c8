// The session's objects live in one scope: in the program's own application object, signed in to
// the simulated service, each way a session ends (sign-out, the service's forced logout, the
// connection dropping and reconnection giving up) takes them all down, newest first, and brings the
// login window back, also while a drag, a menu or a question box of the session is open; what
// returns afterwards touches nothing (the sanitizers watch).
#include "Dialogs/message_window.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/factory.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/alerts/contact_notification.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/pane_name.h"
#include "libqml/items/qml_menu.h"
#include "libqml/window/qml_view.h"
#include "session_scope.h"
#include "support/message_window_test_answer.h"
#include "support/ui_test_tuning.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [
       {"id": 1, "firstName": "Ada", "lastName": "Lovelace", "favourite": true, "presence": "available"},
       {"id": 2, "firstName": "Bert", "lastName": "Zander", "favourite": true}
     ]}
  ]
})";

// How a session ends.
enum class End {
    SignOut,
    ForcedLogout,
    ReconnectionGivesUp,
};

using ApplicationSteps::app;

// Records the order in which objects are destroyed, and whether the application still handed
// out the session's objects while those of the scope's teardown went.
class DestructionLog : public QObject
{
public:
    void watch(QObject* object, const QString& name, bool goesWithTheScope = true)
    {
        QVERIFY2(object, qPrintable(name));
        connect(object, &QObject::destroyed, this, [this, name, goesWithTheScope] {
            m_Order.append(name);
            if (goesWithTheScope && (app()->sessionScope() || app()->factory() || app()->communicationsWindowManager()))
                m_SeenWhileGoing.append(name);
        });
    }
    const QStringList& order() const { return m_Order; }
    const QStringList& seenWhileGoing() const { return m_SeenWhileGoing; }

private:
    QStringList m_Order;
    QStringList m_SeenWhileGoing;
};

} // namespace

Q_DECLARE_METATYPE(End)

class TestSessionScope : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void endingTheSessionDeletesItsObjectsNewestFirst_data();
    void endingTheSessionDeletesItsObjectsNewestFirst();
    void contactOnlineSoundLivesWithTheSession();
    void roomJoinLinkWaitsForTheSessionAndGoesWithIt();
    void whatTheSessionReportsReachesTheMainWindow();
    void sessionEndsDuringADrag_data();
    void sessionEndsDuringADrag();
    void sessionEndsWhileMenusAreOpen_data();
    void sessionEndsWhileMenusAreOpen();
    void sessionEndsWhileAQuestionIsOpen_data();
    void sessionEndsWhileAQuestionIsOpen();

private:
    void addEnds();
    void signIn();
    // Ends the session the given way and waits until it is gone and the boxes that the end
    // announces were shown and answered with Ok.
    void endSession(End end, Dialogs::MessageWindowTestAnswer& answer);
    // The titles of the boxes that the end announces.
    static QStringList announcements(End end);
    void verifySignedOut();

    Vorn::Sim::Service m_Service;
};

void TestSessionScope::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    // A dropped connection is given up after one quick try.
    Vorn::Sessions::SessionManager::Options options;
    options.reconnectDelay = 5;
    options.reconnectAttempts = 1;
    app()->client()->setSessionOptions(options);
}

void TestSessionScope::cleanup()
{
    TestTuning::setDragRunner(nullptr);
    m_Service.setReachable(true);
    if (app()->session()) {
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
        QTRY_VERIFY(!app()->session());
    }
    QTRY_VERIFY(!app()->client()->getCurrentSession());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSessionScope::addEnds()
{
    QTest::addColumn<End>("end");
    QTest::newRow("sign out") << End::SignOut;
    QTest::newRow("forced logout") << End::ForcedLogout;
    QTest::newRow("reconnection gives up") << End::ReconnectionGivesUp;
}

void TestSessionScope::signIn()
{
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    QVERIFY(app()->sessionScope());
}

QStringList TestSessionScope::announcements(End end)
{
    switch (end) {
    case End::SignOut:
        return {};
    case End::ForcedLogout:
        return {QStringLiteral("Forced Logout")};
    case End::ReconnectionGivesUp:
        return {QStringLiteral("Connection Error")};
    }
    return {};
}

void TestSessionScope::endSession(End end, Dialogs::MessageWindowTestAnswer& answer)
{
    const int shownBefore = answer.shown().size();
    const QStringList titles = announcements(end);
    for (int i = 0; i < titles.size(); ++i)
        answer.press(QDialogButtonBox::Ok);
    switch (end) {
    case End::SignOut:
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
        break;
    case End::ForcedLogout:
        m_Service.forceLogout(User);
        break;
    case End::ReconnectionGivesUp:
        m_Service.setReachable(false);
        m_Service.dropConnections();
        break;
    }
    QTRY_VERIFY(!app()->session());
    QTRY_VERIFY(!app()->client()->getCurrentSession());
    // The user can read and answer what the end announces; no box is left for later.
    QTRY_COMPARE(answer.shown().size(), shownBefore + titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(answer.shown().at(shownBefore + i).title, titles.at(i));
        QTRY_VERIFY(answer.shown().at(shownBefore + i).answered);
    }
}

void TestSessionScope::verifySignedOut()
{
    QVERIFY(!app()->sessionScope());
    QVERIFY(!app()->mainWindow());
    QVERIFY(!app()->factory());
    QVERIFY(!app()->communicationsWindowManager());
    QVERIFY(!app()->defaultCallActionProvider());
    QVERIFY(!app()->zarnUrlHandler());
    QVERIFY(app()->loginWindow());
    QTRY_VERIFY(app()->loginWindow()->isVisible());
    QQuickItem* form = app()->loginWindow()->view()->rootObject();
    QVERIFY(form);
    QTRY_COMPARE(form->property("state").toString(), QStringLiteral("signin"));
}

void TestSessionScope::endingTheSessionDeletesItsObjectsNewestFirst_data()
{
    addEnds();
}

void TestSessionScope::endingTheSessionDeletesItsObjectsNewestFirst()
{
    QFETCH(End, end);
    Dialogs::MessageWindowTestAnswer answer;
    signIn();
    SessionScope* scope = app()->sessionScope();
    QCOMPARE(app()->factory(), scope->factory());
    QCOMPARE(app()->communicationsWindowManager(), scope->communicationsWindowManager());
    QCOMPARE(app()->mainWindow(), scope->mainWindow());
    QCOMPARE(app()->defaultCallActionProvider(), scope->defaultCallActionProvider());
    QCOMPARE(app()->session(), scope->session());

    DestructionLog log;
    log.watch(scope, QStringLiteral("scope"));
    log.watch(scope->defaultCallActionProvider(), QStringLiteral("default call type"));
    // Sign Out and the forced ends take the main window away before the session ends.
    log.watch(scope->mainWindow(), QStringLiteral("main window"), end == End::ReconnectionGivesUp);
    log.watch(scope->factory(), QStringLiteral("factory"));
    log.watch(scope->communicationsWindowManager(), QStringLiteral("communications windows"));

    endSession(end, answer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    verifySignedOut();
    QCOMPARE(answer.shown().size(), announcements(end).size());

    const QStringList order = log.order();
    QCOMPARE(order.size(), 5);
    // The main window points at the factory and the communications-window manager; the default
    // call type was set up from the factory.
    QVERIFY2(order.indexOf(QStringLiteral("main window")) < order.indexOf(QStringLiteral("factory")),
        qPrintable(order.join(QLatin1String(", "))));
    QVERIFY2(order.indexOf(QStringLiteral("default call type")) < order.indexOf(QStringLiteral("factory")),
        qPrintable(order.join(QLatin1String(", "))));
    QVERIFY2(order.indexOf(QStringLiteral("factory")) < order.indexOf(QStringLiteral("communications windows")),
        qPrintable(order.join(QLatin1String(", "))));
    QCOMPARE(order.last(), QStringLiteral("scope"));
    // Nothing reached the session's objects through the application while they went.
    QCOMPARE(log.seenWhileGoing(), QStringList());
}

void TestSessionScope::contactOnlineSoundLivesWithTheSession()
{
    Dialogs::MessageWindowTestAnswer answer;
    signIn();
    QPointer<Utils::ContactNotification::ContactOnlinePlayer> player = app()->sessionScope()->contactOnlinePlayer();
    QVERIFY(player);
    endSession(End::SignOut, answer);
    QVERIFY(!player);
}

void TestSessionScope::roomJoinLinkWaitsForTheSessionAndGoesWithIt()
{
    app()->onMessageReceived(QStringLiteral("--zarn:early"));
    QPointer<Utils::ZarnUrlHandler> early = app()->zarnUrlHandler();
    QVERIFY(early);

    signIn();
    // The session took the waiting handler over.
    QCOMPARE(app()->sessionScope()->zarnUrlHandler(), early.data());
    QCOMPARE(app()->zarnUrlHandler(), early.data());

    // A link during the session replaces it within the session.
    app()->onMessageReceived(QStringLiteral("--zarn:later"));
    QVERIFY(!early);
    QPointer<Utils::ZarnUrlHandler> later = app()->zarnUrlHandler();
    QVERIFY(later);
    QCOMPARE(later->payload(), QStringLiteral("later"));
    QCOMPARE(app()->sessionScope()->zarnUrlHandler(), later.data());

    Dialogs::MessageWindowTestAnswer answer;
    endSession(End::SignOut, answer);
    QVERIFY(!later);
    QVERIFY(!app()->zarnUrlHandler());
}

// The factory and the communications windows know no main window: the scope wires their reports.
void TestSessionScope::whatTheSessionReportsReachesTheMainWindow()
{
    signIn();
    SessionScope* scope = app()->sessionScope();
    QPointer<QML::MainWindow> window = scope->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    Utils::CommunicationsWindowManager* windows = scope->communicationsWindowManager();
    QVERIFY(windows);

    // The window tells its scene which pane to show once the scene is there.
    QTRY_VERIFY(window->view() && window->view()->rootObject());
    const QString rooms = QML::Panes::paneName(QML::Panes::Pane::RoomsView);
    const QString contacts = QML::Panes::paneName(QML::Panes::Pane::ContactsView);
    QVERIFY(window->currentView() != rooms);
    emit windows->getChatHelper()->projectRoomCreated();
    QTRY_COMPARE(window->currentView(), rooms);
    emit scope->factory()->contactAdded();
    QTRY_COMPARE(window->currentView(), contacts);

    // A call accepted without its window brings the shown main window forward.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    emit windows->getCallHelper()->acceptedWithoutWindow();
    QTRY_VERIFY(window->isActiveWindow());

    Dialogs::MessageWindowTestAnswer answer;
    endSession(End::SignOut, answer);
}

void TestSessionScope::sessionEndsDuringADrag_data()
{
    addEnds();
}

void TestSessionScope::sessionEndsDuringADrag()
{
    QFETCH(End, end);
    Dialogs::MessageWindowTestAnswer answer;
    signIn();
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();
    QObject* const expectedSource = mainWindow.data();
    QPointer<SessionScope> scope = app()->sessionScope();

    bool ran = false;
    QPointer<QDrag> drag;
    QObject* source = nullptr;
    TestTuning::setDragRunner([&](QDrag* running, Qt::DropActions) {
        ran = true;
        drag = running;
        source = running->source();
        // The drag's own event loop is where the session ends.
        endSession(end, answer);
        return Qt::MoveAction;
    });
    app()->startDrag(QStringLiteral("application/zarn.contact"), QByteArray("1"), QPixmap());

    QVERIFY(ran);
    // The drag came from the session's window, which took it along.
    QCOMPARE(source, expectedSource);
    QVERIFY(!scope);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mainWindow);
    QVERIFY(!drag);
    verifySignedOut();
}

void TestSessionScope::sessionEndsWhileMenusAreOpen_data()
{
    addEnds();
}

void TestSessionScope::sessionEndsWhileMenusAreOpen()
{
    QFETCH(End, end);
    Dialogs::MessageWindowTestAnswer answer;
    signIn();
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.data()));
    mainWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow.data()));

    // A menu the window pops up for its own entries.
    QPointer<QMenu> windowMenu = new QMenu;
    windowMenu->addAction(QStringLiteral("Entry"));
    mainWindow->openMenu(windowMenu);
    QVERIFY(windowMenu->isVisible());

    // A menu of longer life that a menu item of the window's scene fills from a model of the
    // session and pops up.
    auto sharedMenu = std::make_unique<QMenu>();
    QPointer<QML::QmlMenu> item = new QML::QmlMenu(mainWindow->view()->rootObject());
    QSignalSpy itemTriggered(item.data(), &QML::QmlMenu::triggered);
    item->setMenu(sharedMenu.get());
    item->setModel(mainWindow->contactsPane()->favouritesModel());
    item->showPopup(QPoint(10, 10));
    QVERIFY(sharedMenu->isVisible());
    QVERIFY(!sharedMenu->actions().isEmpty());

    endSession(end, answer);
    verifySignedOut();

    QVERIFY(!item);
    QVERIFY(!sharedMenu->isVisible());
    QTRY_VERIFY(!windowMenu);
    // The menu coming back touches nothing of the session.
    for (QAction* action : sharedMenu->actions())
        action->trigger();
    sharedMenu->popup(QPoint(10, 10));
    sharedMenu->hide();
    QCOMPARE(itemTriggered.count(), 0);
}

void TestSessionScope::sessionEndsWhileAQuestionIsOpen_data()
{
    addEnds();
}

void TestSessionScope::sessionEndsWhileAQuestionIsOpen()
{
    QFETCH(End, end);
    Dialogs::MessageWindowTestAnswer answer;
    signIn();
    QPointer<QML::MainWindow> mainWindow = app()->mainWindow();

    QPointer<Dialogs::MessageWindow> box;
    bool boxOutlivedTheSession = true;
    answer.run([&](Dialogs::MessageWindow* shown) {
        box = shown;
        endSession(end, answer);
        boxOutlivedTheSession = bool(box);
        return true;
    });
    QDialogButtonBox::StandardButton clicked = QDialogButtonBox::Yes;
    // A question of the session's main window, blocking as some questions are.
    const int result
        = Dialogs::MessageWindow::execQuestion(QStringLiteral("Remove Contact"), QStringLiteral("Remove Ada?"), false,
            false, QDialogButtonBox::Yes | QDialogButtonBox::No, &clicked, QDialogButtonBox::No, mainWindow.data());

    QCOMPARE(answer.shown().first().title, QStringLiteral("Remove Contact"));
    // The question went with its window: nobody answered it.
    QVERIFY(!boxOutlivedTheSession);
    QVERIFY(!box);
    QCOMPARE(result, 0);
    QCOMPARE(clicked, QDialogButtonBox::NoButton);
    QVERIFY(!mainWindow);
    verifySignedOut();
    QCOMPARE(answer.shown().size(), 1 + announcements(end).size());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionScope>(argc, argv);
}

#include "tst_session_scope.moc"
