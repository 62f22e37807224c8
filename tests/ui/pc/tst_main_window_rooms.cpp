// The rooms pane in the program signed in to a live service: the list the service gives, with its
// headers and icons; keyboard travel that passes over the headers; the rooms' menus, and a list
// that only selects while the chat service is down; Add Room, whose active row follows the name
// its owner gives. Joining and My Room are tst_main_window_my_room's.
#include "Utils/menus/menu_handler.h"
#include "isolated_application_main.h"
#include "main_window_rooms_fixture.h"
#include "support/menu_text.h"
#include "support/qml_warnings.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sessions/sub_session.h"

#include <QMenu>

using namespace RoomsScene;
using Vorn::Backend::Request;

class TestMainWindowRooms : public MainWindowRoomsFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { signInToTheRooms(); }
    void cleanup() { signOut(); }
    void cleanupTestCase() { ZARN_VERIFY_NO_LEAKS(); }

    void paneShowsTheServiceRooms();
    void roomsShowTheThemesIcons();
    void keyboardTravelPassesOverHeaders_data();
    void keyboardTravelPassesOverHeaders();
    void rightClickOpensTheRoomMenus();
    void withoutTheChatServiceRoomsOnlySelect();
    void addRoomCreatesAndJoinsARoom();
};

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

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowRooms>(argc, argv);
}

#include "tst_main_window_rooms.moc"
