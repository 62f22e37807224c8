// The tray and room-join links in the program's own application object, signed in to the simulated
// service: the tray's menu in each session state, closing the main window with and without a tray,
// the tray opening the window, a link from another process put to the user before the room is
// joined, a link clicked in the window joining at once, and crash restarts without links.
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/rooms/my_room_helper.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "support/leak_check.h"
#include "support/menu_text.h"
#include "support/message_window_test_answer.h"
#include "support/sim_fixtures.h"
#include "support/tray_availability.h"
#include "tray.h"
#include "vorn/my_room/controller.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using ConfigValues = QMap<int, QString>;
using Vorn::Backend::Request;

// User and password must match Ann's account in the fixture, and BobRoom the room address given
// there, or sign-in and the join checks fail.
const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");
const QString BobRoom = QStringLiteral("bob@myroom.example.org");
// The default-call-type chooser (id 5) with the call types it chooses from: calls on this computer,
// through the desk phone and video calls.
const ConfigValues CallTypeChooser {{5, "true"}, {85, "true"}, {388, "true"}, {100, "true"}};

const QByteArray Fixture = SimFixtures::json(
    "{'format': 1, 'accounts': ["
    " {'user': 'ann@example.org', 'password': 'pw1', 'displayName': 'Ann Example', 'presence': 'available',"
    "  'myRoom': {'jid': 'ann@myroom.example.org'},"
    "  'contacts': [{'id': 1, 'name': 'Bob Builder', 'im': 'bob@example.org', 'roomChat': 'bob@myroom.example.org'}]},"
    " {'user': 'bob@example.org', 'password': 'pw2', 'myRoom': {'jid': 'bob@myroom.example.org'}}]}");

const QStringList FixedCommands {"Open Application", "-", "About", "-", "Sign Out", "Exit"};

// The entries of a menu's first level.
QStringList topLevel(const QMenu* menu)
{
    QStringList lines;
    // Entries inside a sub-menu are indented, so a leading blank marks them: of "Availability >"
    // and the indented lines below it, only the first is kept.
    for (const QString& line : MenuText::describe(menu)) {
        if (!line.startsWith(QLatin1Char(' ')))
            lines << line;
    }
    return lines;
}

} // namespace

// One application object, tray and simulated service serve all tests. A test signs in through
// signInWith(), and cleanup() brings everything back to the signed-out state that the next one
// starts from.
class TestTraySession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void trayIsMadeAtStartUp();
    void trayMenuFollowsTheSession_data();
    void trayMenuFollowsTheSession();
    void closingTheMainWindow_data();
    void closingTheMainWindow();
    void trayOpensTheMainWindow();
    void withoutATrayTheApplicationMenuOffersTheCallType();
    void linkFromAnotherProcessAsksFirst_data();
    void linkFromAnotherProcessAsksFirst();
    void linkBeforeSignInAsksOnceSignedIn();
    void linkClickedInTheWindowJoinsAtOnce();
    void crashRestartLeavesLinksOut_data();
    void crashRestartLeavesLinksOut();

private:
    void signInWith(const ConfigValues& values);

    // Declared first and so destroyed last, after the configuration.
    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    QStringList m_SignedOutMenu;
};

void TestTraySession::initTestCase()
{
    // Done once for the whole run, which is why later tests find the same tray and must not leave
    // a session behind.
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestTraySession::cleanup()
{
    // The order matters: the session was given a raw pointer to m_Config, so it has to end before
    // the configuration is deleted. Requests are cleared last, so that those made while signing
    // out do not count in the next test. Tests that never signed in, or have already signed out,
    // pass through here as well.
    ApplicationSteps::signOut();
    m_Config.reset();
    m_Service.clearRequests();
}

void TestTraySession::cleanupTestCase()
{
    // Runs after the last cleanup(), when the session and its configuration are already gone.
    ZARN_VERIFY_NO_LEAKS();
}

void TestTraySession::signInWith(const ConfigValues& values)
{
    // A copy, so that entry 361 can be added to each sign-in, even one called with an empty map.
    ConfigValues all = values;
    all.insert(361, QStringLiteral("true"));
    m_Config = SimFixtures::config(QStringLiteral("t"), all);
    // Only a raw pointer is passed, so m_Config keeps the configuration alive for as long as the
    // session lasts.
    app()->signin(User, Password, m_Config.get(), QString());
    // The window appears some time after signin() returns. Waiting here lets the tests use
    // mainWindow() at once.
    QTRY_VERIFY(app()->mainWindow());
}

void TestTraySession::trayIsMadeAtStartUp()
{
    Tray* tray = app()->tray();
    QVERIFY(tray);
    QCOMPARE(tray->icon()->toolTip(), QCoreApplication::applicationName());
    // The theme holds the icon.
    QVERIFY(!tray->icon()->icon().isNull());
    QCOMPARE(tray->icon()->contextMenu(), tray->menu());
    // No session: only the fixed commands, named once the language is applied.
    QTRY_COMPARE(topLevel(tray->menu()), FixedCommands);
}

void TestTraySession::trayMenuFollowsTheSession_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<QStringList>("subMenus");

    QTest::newRow("neither") << ConfigValues() << QStringList();
    QTest::newRow("presence") << ConfigValues {{6, "true"}} << QStringList {"Availability >"};
    QTest::newRow("default call type") << CallTypeChooser << QStringList {"Default Call Type >"};
    // Entry 6 brings the availability sub-menu and CallTypeChooser the other. A QMap sorts its
    // keys, so the order of insertion cannot decide the order of the sub-menus.
    ConfigValues both = CallTypeChooser;
    both.insert(6, QStringLiteral("true"));
    QTest::newRow("both, availability first") << both << QStringList {"Availability >", "Default Call Type >"};
}

void TestTraySession::trayMenuFollowsTheSession()
{
    QFETCH(ConfigValues, values);
    QFETCH(QStringList, subMenus);

    Tray* tray = app()->tray();
    // Needed before signing in: without a tray the call type sub-menu is missing from this menu,
    // as withoutATrayTheApplicationMenuOffersTheCallType() shows.
    TrayAvailability shown(true);
    signInWith(values);
    // Each sub-menu is followed by its separator. For "both" that gives four lines, then the six
    // fixed ones.
    QStringList expected;
    for (const QString& subMenu : subMenus)
        expected << subMenu << QStringLiteral("-");
    expected << FixedCommands;
    QTRY_COMPARE(topLevel(tray->menu()), expected);

    ApplicationSteps::signOut();
    // The tray outlives the session, so the same object must still be there. The sub-menus are
    // checked without waiting: they have to be gone by the time signOut() returns.
    QCOMPARE(app()->tray(), tray);
    QCOMPARE(topLevel(tray->menu()), FixedCommands);
}

void TestTraySession::closingTheMainWindow_data()
{
    QTest::addColumn<bool>("trayAvailable");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

void TestTraySession::closingTheMainWindow()
{
    QFETCH(bool, trayAvailable);
    TrayAvailability tray(trayAvailable);
    // Records the message windows shown from here on, so that the test can prove there were none.
    Dialogs::MessageWindowTestAnswer boxes;
    signInWith({});
    QML::MainWindow* window = app()->mainWindow();
    // The window must be on screen before it is closed, or finding it hidden afterwards would
    // prove nothing.
    QTRY_VERIFY(window->isVisible());

    window->close();
    QCoreApplication::processEvents();
    // The window stays, as the session does; without a tray it stays on the task bar.
    QCOMPARE(app()->mainWindow(), window);
    QVERIFY(app()->session());
    // With a tray the window is hidden and not minimized. Without one it is minimized, which Qt
    // still counts as visible, so both checks expect the same value.
    QCOMPARE(window->isVisible(), !trayAvailable);
    QCOMPARE(window->isMinimized(), !trayAvailable);
    // Nothing tells of a tray.
    QVERIFY(boxes.shown().isEmpty());
}

void TestTraySession::trayOpensTheMainWindow()
{
    signInWith({});
    QML::MainWindow* window = app()->mainWindow();
    Tray* tray = app()->tray();
    window->hide();

    // The activations that must not open the window come first, while it is hidden. After the
    // double click they could no longer be told apart.
    emit tray->icon()->activated(QSystemTrayIcon::Context);
    emit tray->icon()->activated(QSystemTrayIcon::MiddleClick);
    QCoreApplication::processEvents();
    QVERIFY(!window->isVisible());

    emit tray->icon()->activated(QSystemTrayIcon::DoubleClick);
    QTRY_VERIFY(window->isVisible());
}

void TestTraySession::withoutATrayTheApplicationMenuOffersTheCallType()
{
    TrayAvailability tray(false);
    signInWith(CallTypeChooser);
    QVERIFY(!topLevel(app()->tray()->menu()).contains(QStringLiteral("Default Call Type >")));
    // The caller owns the returned menu. The call type is offered here because the tray menu,
    // checked just above, does not have it.
    std::unique_ptr<QMenu> menu(app()->getMenuActionProvider()->applicationMenu(true));
    QVERIFY2(topLevel(menu.get()).contains(QStringLiteral("Default Call Type >")),
        qPrintable(topLevel(menu.get()).join(QLatin1Char('|'))));

    // The menu goes with its session.
    ApplicationSteps::signOut();
    // The configuration with the chooser lives until cleanup(), so it is the end of the session
    // that removes the entry. A new menu is built because the old one belongs to the session that
    // has ended.
    menu.reset(app()->getMenuActionProvider()->applicationMenu(true));
    QVERIFY(!topLevel(menu.get()).contains(QStringLiteral("Default Call Type >")));
}

void TestTraySession::linkFromAnotherProcessAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("joins");
    QTest::newRow("yes") << int(QDialogButtonBox::Yes) << 1;
    QTest::newRow("no") << int(QDialogButtonBox::No) << 0;
}

void TestTraySession::linkFromAnotherProcessAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, joins);

    signInWith({});
    Dialogs::MessageWindowTestAnswer boxes;
    // The answer is set before the link arrives, so the question can be answered as soon as it
    // appears.
    boxes.press(QDialogButtonBox::StandardButton(answer));
    const QString link = Utils::MyRoomHelper::invitationLink("+1 555 0199", {}, {}, "bob@example.org");
    // The link begins with the five characters "zarn:", which mid(5) cuts off so that the argument
    // form "--zarn:" can take their place. The message carries a --callto as well, yet just one
    // question may be shown.
    app()->onMessageReceived("--callto:1 --zarn:" + link.mid(5));

    QTRY_VERIFY(boxes.shown().size() == 1 && boxes.shown().first().answered);
    // The name comes from Ann's contact list, as the link holds only Bob's address. The number
    // comes from the link itself.
    QVERIFY2(boxes.shown().first().text.contains("Bob Builder"), qPrintable(boxes.shown().first().text));
    QVERIFY2(boxes.shown().first().text.contains("+1 555 0199"), qPrintable(boxes.shown().first().text));
    if (joins) {
        // The requests follow the answer with some delay, so the "yes" row waits for them. A call
        // is started besides the join because this link carries a phone number.
        QTRY_COMPARE(m_Service.requests(Request::JoinRoom).size(), joins);
        QTRY_COMPARE(m_Service.requests(Request::StartCall).size(), joins);
    } else {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(50);
    }
    // For "no" these are the real checks, made after the short wait: both counts must still be 0.
    QCOMPARE(m_Service.requests(Request::JoinRoom).size(), joins);
    QCOMPARE(m_Service.requests(Request::StartCall).size(), joins);
    if (joins)
        QCOMPARE(m_Service.requests(Request::JoinRoom).first().payload.value("jid").toString(), BobRoom);
}

void TestTraySession::linkBeforeSignInAsksOnceSignedIn()
{
    Dialogs::MessageWindowTestAnswer boxes;
    boxes.press(QDialogButtonBox::Yes);
    // No one is signed in yet, so the link has to be kept: the handler exists, but no question may
    // appear before the sign-in below.
    app()->onMessageReceived("--zarn:" + Utils::MyRoomHelper::invitationLink({}, BobRoom, {}, {}).mid(5));
    QVERIFY(app()->zarnUrlHandler());
    QVERIFY(boxes.shown().isEmpty());

    signInWith({});
    QTRY_VERIFY(boxes.shown().size() == 1 && boxes.shown().first().answered);
    QTRY_COMPARE(m_Service.requests(Request::JoinRoom).size(), 1);
    // This link names a room but no phone number, so joining starts no call, unlike in
    // linkFromAnotherProcessAsksFirst().
    QCOMPARE(m_Service.requests(Request::StartCall).size(), 0);
}

void TestTraySession::linkClickedInTheWindowJoinsAtOnce()
{
    signInWith({});
    // Links inside the program wait for the user's own My Room.
    QTRY_VERIFY(app()->session()->myroomController()->isReady());
    Dialogs::MessageWindowTestAnswer boxes;
    // The signal carries the link with its "zarn:" prefix intact, unlike the argument form that
    // another process sends.
    emit app()->mainWindow()->zarnLinkClicked(Utils::MyRoomHelper::invitationLink({}, BobRoom, {}, {}));
    QTRY_COMPARE(m_Service.requests(Request::JoinRoom).size(), 1);
    QVERIFY(boxes.shown().isEmpty());

    // A clicked link that is not well formed joins nothing.
    m_Service.clearRequests();
    // The decoded text ends in one quotation mark too many. The Base64 around it is valid, so it
    // is the content that has to be refused, not the encoding.
    emit app()->mainWindow()->zarnLinkClicked(
        "zarn:" + QString::fromLatin1(QByteArray("chat=\"bob@myroom.example.org\"\"").toBase64()));
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QVERIFY(m_Service.requests(Request::JoinRoom).isEmpty());
}

void TestTraySession::crashRestartLeavesLinksOut_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("other arguments stay") << QStringList {"-style", "fusion"} << QStringList {"-style", "fusion"};
    // Only the link and call arguments go. "--minimized" stands between them and must survive.
    QTest::newRow("link and call") << QStringList {"--zarn:QUJD", "--minimized", "--callto:5551234"}
                                   << QStringList {"--minimized"};
    QTest::newRow("any case, leading blanks") << QStringList {" --ZARN:QUJD", "--CallTo:1"} << QStringList();
}

void TestTraySession::crashRestartLeavesLinksOut()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);
    // A static function that needs no session, so the rows compare plain lists, including the
    // order of what is kept.
    QCOMPARE(Application::restartArguments(arguments), kept);
}

int main(int argc, char** argv)
{
    // QTEST_MAIN would create an application object of its own, and Qt allows just one per
    // process, while these tests need the program's.
    return runInIsolatedHome<TestTraySession>(argc, argv);
}

#include "tst_tray_session.moc"
