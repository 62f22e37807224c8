// The rooms pane and My Room in the program signed in to a live service: the list the service
// gives, with its headers; keyboard travel that passes over the headers; joining a room by a double
// click; Add Room, whose active row follows the name its owner gives; the My Room invitation copied
// and mailed; the guest link entries following the guest handler; guests knocking at My Room
// counted on the rooms button and marking the My Room row.
#include "Providers/menu_action_provider.h"
#include "Utils/menus/menu_handler.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "support/desktop_url_capture.h"
#include "support/leak_check.h"
#include "support/menu_text.h"
#include "support/qml_scene.h"
#include "support/qml_warnings.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/session_guests.h"
#include "vorn/my_room/controller.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QQuickItem>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString User = QStringLiteral("ann@example.org");
const QString Team = QStringLiteral("team@rooms.example.org");
const QString Plaza = QStringLiteral("plaza@rooms.example.org");
const QString Mine = QStringLiteral("ann@myroom.example.org");

// Written with single quotes (see SimFixtures::json): the addresses hold "//".
const QByteArray Fixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'ann@example.org', 'password': 'pw1', 'displayName': 'Ann Example',"
    " 'presence': 'available',"
    " 'rooms': [{'jid': 'team@rooms.example.org', 'name': 'Team Room', 'owner': true},"
    "           {'jid': 'sales@rooms.example.org', 'name': 'Sales & Co'}],"
    " 'publicRooms': [{'jid': 'plaza@rooms.example.org', 'name': 'Plaza'}],"
    " 'myRoom': {'jid': 'ann@myroom.example.org', 'name': 'Ann Room', 'dialIn': '+1 555 0100',"
    "            'conferenceId': '4711', 'securityPin': '1234#', 'moderatorPin': '9999',"
    "            'webCollaboration': 'https://meet.example.org/ann?a=1&b=2', 'guests': true}}]}");

using ApplicationSteps::app;
using Vorn::Backend::Request;

} // namespace

class TestMainWindowRooms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void paneShowsTheServiceRooms();
    void roomsShowTheThemesIcons();
    void keyboardTravelPassesOverHeaders_data();
    void keyboardTravelPassesOverHeaders();
    void doubleClickJoinsARoom_data();
    void doubleClickJoinsARoom();
    void rightClickOpensTheRoomMenus();
    void withoutTheChatServiceRoomsOnlySelect();
    void addRoomCreatesAndJoinsARoom();
    void invitationIsCopiedWithTheGuestLink();
    void invitationIsMailedEncoded();
    void guestEntriesFollowTheGuestHandler();
    void waitingGuestsMarkTheRoomsButtonAndMyRoom_data();
    void waitingGuestsMarkTheRoomsButtonAndMyRoom();

private:
    QQuickItem* list() const { return m_Scene->item(QStringLiteral("roomsListView")); }
    // The rows as shown, top to bottom: a header's title in brackets, else the room's name.
    QStringList shownRows() const;
    Vorn::Sessions::SessionManagerBase* session() const { return app()->session(); }
    QAction* menuAction(int id) const { return app()->getMenuActionProvider()->action(id); }

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestMainWindowRooms::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestMainWindowRooms::init()
{
    // Each test starts from the fixture: rooms created, links reset and rooms listed are undone.
    QVERIFY(m_Service.loadJson(Fixture));
    m_Service.clearRequests();
    QGuiApplication::clipboard()->clear();
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
    QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
    QTRY_VERIFY(m_Window->isMyRoomReady());
    m_Window->showRoomsList();
    QTRY_VERIFY(list() && list()->isVisible());
    // Showing the pane asks for the list again.
    QTRY_COMPARE(m_Service.requests(Request::ListRooms).size(), 1);
    QTRY_VERIFY(!m_Scene->item(QStringLiteral("roomsFetching"))->isVisible());
}

void TestMainWindowRooms::cleanup()
{
    m_Scene.reset();
    if (app()->session()) {
        app()->client()->signout();
        QTRY_VERIFY(!app()->session());
        QTRY_VERIFY(!app()->client()->getCurrentSession());
    }
    QTRY_VERIFY(!m_Window);
}

void TestMainWindowRooms::cleanupTestCase()
{
    ZARN_VERIFY_NO_LEAKS();
}

QStringList TestMainWindowRooms::shownRows() const
{
    QMap<qreal, QString> byPosition;
    QList<QQuickItem*> items;
    SceneItems::collect(list(), &items);
    for (QQuickItem* item : items) {
        const bool header = item->objectName().startsWith(QLatin1String("roomGroup_"));
        if ((!header && !item->objectName().startsWith(QLatin1String("room_"))) || !item->isVisible())
            continue;
        // A room's name as text: a search marks its hit in rich text.
        const QString shown = header
            ? SceneItems::named(item, QStringLiteral("roomGroupTitle"))->property("text").toString()
            : item->property("shownName").toString();
        byPosition.insert(item->mapToItem(list(), QPointF(0, 0)).y(), header ? "[" + shown + "]" : shown);
    }
    return byPosition.values();
}

// Every room row shows its icon, drawn for the list's size, and none is an image the program lacks.
void TestMainWindowRooms::roomsShowTheThemesIcons()
{
    m_Window->showContactList();
    QmlWarnings warnings;
    m_Window->showRoomsList();
    QTRY_COMPARE(m_Service.requests(Request::ListRooms).size(), 2);
    QTRY_COMPARE(shownRows().size(), 6);
    QList<QQuickItem*> items;
    SceneItems::collect(list(), &items);
    QStringList icons;
    for (QQuickItem* item : items) {
        if (item->objectName() != QLatin1String("roomIcon") || !item->isVisible())
            continue;
        icons << item->property("source").toUrl().toString();
        // QtQuick's Image.Ready, at the list's size.
        QTRY_COMPARE(item->property("status").toInt(), 1);
        QCOMPARE(item->implicitWidth(), 17.0);
    }
    QCOMPARE(icons.size(), 4);
    QCOMPARE(icons.count(QStringLiteral("qrc:/presence/avatar_myroom.png")), 1);
    QCOMPARE(icons.count(QStringLiteral("qrc:/presence/avatar_publicroom.png")), 3);
    QVERIFY2(warnings.messages().filter(QStringLiteral("Cannot open")).isEmpty(),
        qPrintable(warnings.messages().join(QLatin1Char('\n'))));
}

void TestMainWindowRooms::paneShowsTheServiceRooms()
{
    QCOMPARE(shownRows(), (QStringList {"[My Room]", "My Room", "[All Rooms]", "Team Room", "Sales & Co", "Plaza"}));
    // A name is text, "&" and all; the My Room row tells its room.
    QCOMPARE(m_Scene->property(QStringLiteral("room_") + Mine, "shownName").toString(), QStringLiteral("My Room"));
    QCOMPARE(m_Window->getMyRoomToolTip(),
        QStringLiteral("My Room\nAnn Room\nConference ID: 4711\nSecurity PIN: 1234#\nModerator PIN: 9999"));

    // A public room the service lists later shows when the pane is shown again.
    m_Service.rooms().addPublicRoom(User, {QStringLiteral("new@rooms.example.org"), "Newcomers", "", false});
    m_Window->showContactList();
    m_Window->showRoomsList();
    QTRY_COMPARE(m_Service.requests(Request::ListRooms).size(), 2);
    QTRY_VERIFY(shownRows().contains(QStringLiteral("Newcomers")));

    // The typed search narrows the list; a header goes with its last room.
    m_Window->searchTextChanged(QStringLiteral("pla"));
    QTRY_COMPARE(shownRows(), (QStringList {"[All Rooms]", "Plaza"}));
    // The hit is marked; the name stays text around it.
    QQuickItem* name = SceneItems::named(m_Scene->item(QStringLiteral("room_") + Plaza), QStringLiteral("roomName"));
    QCOMPARE(name->property("textFormat").toInt(), int(Qt::RichText));
    QVERIFY(name->property("text").toString().endsWith(QStringLiteral(">Pla</span>za")));
    m_Window->searchTextChanged(QString());
}

void TestMainWindowRooms::keyboardTravelPassesOverHeaders_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("rows");

    // Rows: 0 [My Room], 1 My Room, 2 [All Rooms], 3 Team Room, 4 Sales & Co, 5 Plaza.
    QTest::newRow("down from nothing") << QList<int> {Qt::Key_Down} << QList<int> {1};
    QTest::newRow("down over a header") << QList<int> {Qt::Key_Down, Qt::Key_Down} << QList<int> {1, 3};
    QTest::newRow("up over a header") << QList<int> {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << QList<int> {1, 3, 1};
    QTest::newRow("up onto the first header stays") << QList<int> {Qt::Key_Down, Qt::Key_Up} << QList<int> {1, 1};
    QTest::newRow("down at the end stays")
        << QList<int> {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down} << QList<int> {1, 3, 4, 5, 5};
    QTest::newRow("tab and backtab") << QList<int> {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab}
                                     << QList<int> {1, 3, 1, 1};
}

void TestMainWindowRooms::keyboardTravelPassesOverHeaders()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, rows);
    m_Scene->focus(QStringLiteral("roomsListView"));
    QList<int> visited;
    for (int key : keys) {
        m_Scene->key(Qt::Key(key));
        visited << list()->property("currentIndex").toInt();
    }
    QCOMPARE(visited, rows);
}

void TestMainWindowRooms::doubleClickJoinsARoom_data()
{
    QTest::addColumn<QString>("jid");
    QTest::newRow("one of the user's rooms") << Team;
    QTest::newRow("a public room") << Plaza;
    QTest::newRow("My Room") << Mine;
}

void TestMainWindowRooms::doubleClickJoinsARoom()
{
    QFETCH(QString, jid);
    m_Scene->click(QStringLiteral("room_") + jid);
    QTRY_COMPARE(m_Scene->item(QStringLiteral("room_") + jid)->property("isSelected").toBool(), true);
    QVERIFY(m_Service.requests(Request::JoinRoom).isEmpty());

    m_Scene->doubleClick(QStringLiteral("room_") + jid);
    QTRY_COMPARE(m_Service.requests(Request::JoinRoom).size(), 1);
    QCOMPARE(m_Service.requests(Request::JoinRoom).first().payload.value("jid").toString(), jid);
}

void TestMainWindowRooms::rightClickOpensTheRoomMenus()
{
    QSignalSpy opened(m_Window->menuHandler(), &Utils::MenuHandler::openMenu);
    m_Scene->click(QStringLiteral("room_") + Team, Qt::RightButton);
    QTRY_COMPARE(opened.count(), 1);
    QPointer<QMenu> roomMenu(opened.at(0).at(0).value<QMenu*>());
    QCOMPARE(MenuText::describe(roomMenu), (QStringList {"Join Room", "Edit Room", "-", "Delete Room"}));
    QCOMPARE(roomMenu->actions().first()->property("roomJid").toString(), Team);
    QCOMPARE(roomMenu->actions().first()->property("roomName").toString(), QStringLiteral("Team Room"));
    QVERIFY(m_Scene->item(QStringLiteral("room_") + Team)->property("isSelected").toBool());
    roomMenu->close();

    m_Scene->click(QStringLiteral("room_") + Mine, Qt::RightButton);
    QTRY_COMPARE(opened.count(), 2);
    QPointer<QMenu> myRoomMenu(opened.at(1).at(0).value<QMenu*>());
    QCOMPARE(MenuText::describe(myRoomMenu).first(), QStringLiteral("Join My Room"));
    myRoomMenu->close();

    // Ctrl and a click on the current row leave no row current.
    m_Scene->click(QStringLiteral("room_") + Mine, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(list()->property("currentIndex").toInt(), -1);
}

void TestMainWindowRooms::withoutTheChatServiceRoomsOnlySelect()
{
    QVERIFY(m_Service.sessions().setSubSessionUp(User, Vorn::Sessions::SubSession::XMPP, false));
    QTRY_VERIFY(!m_Window->xmppConnected());
    QSignalSpy opened(m_Window->menuHandler(), &Utils::MenuHandler::openMenu);
    m_Scene->click(QStringLiteral("room_") + Plaza, Qt::RightButton);
    QVERIFY(m_Scene->item(QStringLiteral("room_") + Plaza)->property("isSelected").toBool());
    m_Scene->doubleClick(QStringLiteral("room_") + Plaza);
    QTest::qWait(50);
    QCOMPARE(opened.count(), 0);
    QVERIFY(m_Service.requests(Request::JoinRoom).isEmpty());

    // Back up, the same double click joins.
    QVERIFY(m_Service.sessions().setSubSessionUp(User, Vorn::Sessions::SubSession::XMPP, true));
    QTRY_VERIFY(m_Window->xmppConnected());
    m_Scene->doubleClick(QStringLiteral("room_") + Plaza);
    QTRY_COMPARE(m_Service.requests(Request::JoinRoom).size(), 1);
}

void TestMainWindowRooms::addRoomCreatesAndJoinsARoom()
{
    QSignalSpy opened(m_Window->menuHandler(), &Utils::MenuHandler::openMenu);
    m_Window->menuHandler()->showAddMenu();
    QCOMPARE(opened.count(), 1);
    std::unique_ptr<QMenu> menu(opened.at(0).at(0).value<QMenu*>());
    const QStringList lines = MenuText::describe(menu.get());
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList {"-", "Add Room"}));

    MenuText::entry(menu.get(), QStringLiteral("Add Room"))->trigger();
    // Gone before the event loop runs, which may close it.
    menu.reset();
    QTRY_COMPARE(m_Service.requests(Request::CreateRoom).size(), 1);
    QTRY_VERIFY(shownRows().contains(QStringLiteral("Room 1")));
    QTRY_COMPARE(m_Service.requests(Request::JoinRoom).size(), 1);
    const QString jid = QStringLiteral("room-1@rooms.zarn.example");
    QCOMPARE(m_Service.requests(Request::JoinRoom).first().payload.value("jid").toString(), jid);

    // Its row among the active communications takes the name its owner then gives it.
    Vorn::Controllers::CommunicationSession* room = nullptr;
    QTRY_VERIFY([&] {
        for (Vorn::Controllers::CommunicationSession* candidate : session()->getCommsSessionController()->commsList())
            if (candidate->getChatInterface() && candidate->getChatInterface()->getRoomAddress() == jid)
                room = candidate;
        return room != nullptr;
    }());
    const QString row = QStringLiteral("activecomm_%1").arg(room->getId());
    const auto title = [&] {
        QQuickItem* text = m_Scene->item(row) ? SceneItems::named(m_Scene->item(row), "activecommTitle") : nullptr;
        return text ? text->property("text").toString() : QString();
    };
    QTRY_COMPARE(title(), QStringLiteral("\u2068Room 1\u2069 (Owner)"));
    session()->getRequestChannel()->send(Request::SubmitRoomConfiguration,
        {{QStringLiteral("jid"), jid}, {QStringLiteral("form"), QVariantMap {{QStringLiteral("name"), "Budget"}}}},
        m_Window.data(), nullptr, nullptr);
    QTRY_COMPARE(title(), QStringLiteral("\u2068Budget\u2069 (Owner)"));
}

void TestMainWindowRooms::invitationIsCopiedWithTheGuestLink()
{
    m_Service.hold(Request::GuestInvitation);
    emit m_Window->menuHandler()->copyMyRoomInvitation();
    // The invitation waits for the service's guest link.
    QTRY_COMPARE(m_Service.requests(Request::GuestInvitation).size(), 1);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    m_Service.release(Request::GuestInvitation);

    const QString guest = QStringLiteral("https://guest.zarn.example/ann@myroom.example.org/1");
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(guest));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    const QString plain = copied->text();
    QVERIFY2(plain.startsWith(QStringLiteral("You have been invited to join Ann Example's Session.\r\n")),
        qPrintable(plain));
    QVERIFY(plain.contains(QStringLiteral("Guest Participants: ") + guest));
    QVERIFY(plain.contains(QStringLiteral("Collaboration Session: https://meet.example.org/ann?a=1&b=2")));
    QVERIFY(plain.endsWith(QStringLiteral("Audio Only: +1 555 0100,4711#,1234#")));
    QVERIFY(!plain.contains(QStringLiteral("zarn:")));

    // The HTML carries the room-join link; the room's address is escaped as an attribute.
    const QString html = copied->html();
    QVERIFY2(html.contains(QStringLiteral("<a href=\"zarn:")), qPrintable(html));
    QVERIFY(html.contains(
        QStringLiteral("<a href=\"https://meet.example.org/ann?a=1&amp;b=2\">Collaboration Session</a>")));
    QVERIFY(html.contains(QStringLiteral("Audio&nbsp;Only:&nbsp;+1&nbsp;555&nbsp;0100,4711#,1234#")));
    const int start = html.indexOf(QStringLiteral("zarn:")) + 5;
    const QByteArray attributes
        = QByteArray::fromBase64(html.mid(start, html.indexOf(QLatin1Char('"'), start) - start).toLatin1());
    QCOMPARE(attributes,
        QByteArray("call=\"sip:+15550100@example.org;4711#1234##\";chat=\"ann@myroom.example.org\";"
                   "webcollab=\"https://meet.example.org/ann?a=1&b=2\";jid=\"ann@example.org\""));
}

void TestMainWindowRooms::invitationIsMailedEncoded()
{
    DesktopUrlCapture desktop({"mailto"});
    emit m_Window->menuHandler()->emailMyRoomInvitation();
    QTRY_COMPARE(desktop.opened.size(), 1);
    const QUrl mail = desktop.opened.first();
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QVERIFY(mail.path().isEmpty());
    // "&", "#" and line ends reach the mail program as text, not as address syntax.
    const QUrlQuery query(mail);
    QCOMPARE(query.queryItems().size(), 2);
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QCoreApplication::applicationName() + QStringLiteral(": Join My Room"));
    QVERIFY(body.contains(QStringLiteral("Guest Participants: https://guest.zarn.example/ann@myroom.example.org/1")));
    QVERIFY(body.contains(QStringLiteral("https://meet.example.org/ann?a=1&b=2\r\n")));
    QVERIFY(body.endsWith(QStringLiteral("Audio Only: +1 555 0100,4711#,1234#")));
    QVERIFY(!mail.toEncoded().contains('#'));
}

void TestMainWindowRooms::guestEntriesFollowTheGuestHandler()
{
    QAction* copy = menuAction(Providers::MenuActionId::CopyGuestJoinLink);
    QAction* reset = menuAction(Providers::MenuActionId::ResetGuestJoinLink);
    // The room's readiness switched the guest feature on.
    QVERIFY(copy->isVisible() && reset->isVisible());
    QVERIFY(copy->isEnabled() && reset->isEnabled());

    // Waiting for the service, Copy is off; its answer puts the link on the clipboard.
    m_Service.hold(Request::GuestInvitation);
    copy->trigger();
    QVERIFY(!copy->isEnabled());
    QVERIFY(reset->isEnabled());
    m_Service.release(Request::GuestInvitation);
    QTRY_VERIFY(copy->isEnabled());
    QCOMPARE(
        QGuiApplication::clipboard()->text(), QStringLiteral("https://guest.zarn.example/ann@myroom.example.org/1"));

    // Reset asks for a new link; the next copy has it.
    reset->trigger();
    QTRY_COMPARE(m_Service.requests(Request::ResetGuestInvitation).size(), 1);
    copy->trigger();
    QTRY_COMPARE(
        QGuiApplication::clipboard()->text(), QStringLiteral("https://guest.zarn.example/ann@myroom.example.org/2"));

    // The My Room menu offers both under its own entries.
    QSignalSpy opened(m_Window->menuHandler(), &Utils::MenuHandler::openMenu);
    m_Window->menuHandler()->showMyRoomMenu();
    std::unique_ptr<QMenu> menu(opened.at(0).at(0).value<QMenu*>());
    QCOMPARE(MenuText::describe(menu.get()),
        (QStringList {"Join My Room", "-", "Copy My Room Invitation", "Email My Room Invitation", "-",
            "Copy Guest Join Link", "Reset Guest Join Link"}));
}

void TestMainWindowRooms::waitingGuestsMarkTheRoomsButtonAndMyRoom_data()
{
    QTest::addColumn<int>("guests");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("one") << 1 << "1"
                         << "1 Pending Request to Join";
    QTest::newRow("two") << 2 << "2"
                         << "2 Pending Requests to Join";
    QTest::newRow("ten") << 10 << "9+"
                         << "10 Pending Requests to Join";
}

void TestMainWindowRooms::waitingGuestsMarkTheRoomsButtonAndMyRoom()
{
    QFETCH(int, guests);
    QFETCH(QString, badge);
    QFETCH(QString, toolTip);

    const QString roomsButton = QStringLiteral("leftPaneButton_1");
    const auto badgeShown = [&] {
        QQuickItem* item = SceneItems::named(m_Scene->item(roomsButton), QStringLiteral("guestsBadge"));
        return item && item->isVisible() ? item->property("badgeText").toString() : QString();
    };
    const auto myRoomBold = [&] {
        QQuickItem* name = SceneItems::named(m_Scene->item(QStringLiteral("room_") + Mine), QStringLiteral("roomName"));
        return name && name->property("font").value<QFont>().bold();
    };

    m_Scene->doubleClick(QStringLiteral("room_") + Mine);
    Vorn::Controllers::CommunicationSession* room = nullptr;
    QTRY_VERIFY([&] {
        for (Vorn::Controllers::CommunicationSession* candidate : session()->getCommsSessionController()->commsList())
            if (candidate->isOwnMyRoomSession())
                room = candidate;
        return room != nullptr;
    }());
    QVERIFY(!myRoomBold());

    QStringList addresses;
    for (int i = 0; i < guests; ++i) {
        addresses << QStringLiteral("guest%1@guest.example.org").arg(i);
        QVERIFY(m_Service.rooms().guestKnocks(User, addresses.last(), QStringLiteral("Guest %1").arg(i)));
    }
    QTRY_COMPARE(room->guests()->waiting().size(), guests);
    // The rooms view is shown: the My Room row tells, the button does not.
    QTRY_VERIFY(myRoomBold());
    QVERIFY(badgeShown().isEmpty());
    m_Window->showContactList();
    QTRY_COMPARE(badgeShown(), badge);
    QObject* button = m_Scene->item(roomsButton)->property("item").value<QObject*>();
    QCOMPARE(button->property("toolTip").toString(), toolTip);

    // Once none waits, both are plain again.
    for (const QString& address : qAsConst(addresses))
        room->guests()->turnAway(address);
    QTRY_VERIFY(badgeShown().isEmpty());
    m_Window->showRoomsList();
    QTRY_VERIFY(!myRoomBold());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowRooms>(argc, argv);
}

#include "tst_main_window_rooms.moc"
