// Joining rooms and My Room in the program signed in to a live service: a room joined by a double
// click; the My Room invitation copied and mailed; the guest link entries following the guest
// handler; guests knocking at My Room counted on the rooms button and marking the My Room row.
#include "Providers/menu_action_id.h"
#include "Utils/menus/menu_handler.h"
#include "isolated_application_main.h"
#include "main_window_rooms_fixture.h"
#include "support/desktop_url_capture.h"
#include "support/menu_text.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/session_guests.h"

#include <QFont>
#include <QMenu>
#include <QMimeData>
#include <QUrlQuery>

using namespace RoomsScene;
using Vorn::Backend::Request;

// Each test acts through the scene's rows or the menu handler's signals, then checks what came out
// at the other end: requests recorded by m_Service, the clipboard, a mail address, menu actions or
// scene items. Answers arrive later than the action that asks for them, so results are polled with
// the QTRY macros, and hold() and release() keep an answer back while the state in between is
// checked. The program starts once, but sign-in and sign-out surround each data row. Exact request
// counts therefore rely on a record that is empty when a test begins.
class TestMainWindowMyRoom : public MainWindowRoomsFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { signInToTheRooms(); }
    void cleanup() { signOut(); }
    // Runs after the last cleanup(), so the check sees the program signed out.
    void cleanupTestCase() { ZARN_VERIFY_NO_LEAKS(); }

    void doubleClickJoinsARoom_data();
    void doubleClickJoinsARoom();
    void invitationIsCopiedWithTheGuestLink();
    void invitationIsMailedEncoded();
    void guestEntriesFollowTheGuestHandler();
    void waitingGuestsMarkTheRoomsButtonAndMyRoom_data();
    void waitingGuestsMarkTheRoomsButtonAndMyRoom();
};

void TestMainWindowMyRoom::doubleClickJoinsARoom_data()
{
    // The column's name and type must match the QFETCH in the test; the value also completes the
    // scene item's name, "room_" plus jid.
    QTest::addColumn<QString>("jid");
    QTest::newRow("one of the user's rooms") << Team;
    QTest::newRow("a public room") << Plaza;
    QTest::newRow("My Room") << Mine;
}

// A single click must only select. Waiting for the selection first proves the click was handled,
// so the empty request list means no join was asked for, not that the click is still pending.
void TestMainWindowMyRoom::doubleClickJoinsARoom()
{
    QFETCH(QString, jid);
    m_Scene->click(QStringLiteral("room_") + jid);
    QTRY_COMPARE(m_Scene->item(QStringLiteral("room_") + jid)->property("isSelected").toBool(), true);
    QVERIFY(m_Service.requests(Request::JoinRoom).isEmpty());

    m_Scene->doubleClick(QStringLiteral("room_") + jid);
    QTRY_COMPARE(m_Service.requests(Request::JoinRoom).size(), 1);
    QCOMPARE(m_Service.requests(Request::JoinRoom).first().payload.value("jid").toString(), jid);
}

void TestMainWindowMyRoom::invitationIsCopiedWithTheGuestLink()
{
    // Held before the signal goes out; otherwise the answer could fill the clipboard before the
    // check that it is still empty.
    m_Service.hold(Request::GuestInvitation);
    emit m_Window->menuHandler()->copyMyRoomInvitation();
    // The invitation waits for the service's guest link.
    QTRY_COMPARE(m_Service.requests(Request::GuestInvitation).size(), 1);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    m_Service.release(Request::GuestInvitation);

    const QString guest = QStringLiteral("https://guest.zarn.example/ann@myroom.example.org/1");
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(guest));
    // The clipboard owns this data and may drop it when its content changes, so text and HTML are
    // both read before anything else is copied.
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
    // The "&" between a=1 and b=2 is "&amp;" inside the href, while the plain text above keeps it
    // bare.
    QVERIFY(html.contains(
        QStringLiteral("<a href=\"https://meet.example.org/ann?a=1&amp;b=2\">Collaboration Session</a>")));
    QVERIFY(html.contains(QStringLiteral("Audio&nbsp;Only:&nbsp;+1&nbsp;555&nbsp;0100,4711#,1234#")));
    // The 5 skips the length of "zarn:". The check above has shown the link is there, so indexOf
    // cannot return -1 here.
    const int start = html.indexOf(QStringLiteral("zarn:")) + 5;
    // Takes what lies between "zarn:" and the href's closing quote: with start at 105 and the
    // quote at 145, 40 characters are decoded.
    const QByteArray attributes
        = QByteArray::fromBase64(html.mid(start, html.indexOf(QLatin1Char('"'), start) - start).toLatin1());
    // Base64 carries the "&" unescaped. The quotes round each value matter: the call value holds a
    // ";" itself, the same sign that separates the attributes.
    QCOMPARE(attributes,
        QByteArray("call=\"sip:+15550100@example.org;4711#1234##\";chat=\"ann@myroom.example.org\";"
                   "webcollab=\"https://meet.example.org/ann?a=1&b=2\";jid=\"ann@example.org\""));
}

void TestMainWindowMyRoom::invitationIsMailedEncoded()
{
    DesktopUrlCapture desktop({"mailto"});
    emit m_Window->menuHandler()->emailMyRoomInvitation();
    QTRY_COMPARE(desktop.opened.size(), 1);
    const QUrl mail = desktop.opened.first();
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QVERIFY(mail.path().isEmpty());
    // "&", "#" and line ends reach the mail program as text, not as address syntax.
    const QUrlQuery query(mail);
    // Exactly subject and body. A bare "&" in the meeting link's "a=1&b=2" would end the body
    // there and add a third item, b.
    QCOMPARE(query.queryItems().size(), 2);
    // FullyDecoded brings back line ends and signs that the default decoding may leave
    // percent-encoded.
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QCoreApplication::applicationName() + QStringLiteral(": Join My Room"));
    QVERIFY(body.contains(QStringLiteral("Guest Participants: https://guest.zarn.example/ann@myroom.example.org/1")));
    QVERIFY(body.contains(QStringLiteral("https://meet.example.org/ann?a=1&b=2\r\n")));
    QVERIFY(body.endsWith(QStringLiteral("Audio Only: +1 555 0100,4711#,1234#")));
    // A raw "#" would start the address's fragment and cut the body off after "4711".
    QVERIFY(!mail.toEncoded().contains('#'));
}

// Visibility tells whether the guest feature is on; being enabled tells whether an entry can be
// used now. Copy is off only while its own request is unanswered, and Reset stays usable
// meanwhile.
void TestMainWindowMyRoom::guestEntriesFollowTheGuestHandler()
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
    // Triggering a disabled action does nothing, so the later copy needs this wait too.
    QTRY_VERIFY(copy->isEnabled());
    QCOMPARE(
        QGuiApplication::clipboard()->text(), QStringLiteral("https://guest.zarn.example/ann@myroom.example.org/1"));

    // Reset asks for a new link; the next copy has it.
    reset->trigger();
    // The reset must have reached the service before the copy asks, as the copy is expected to
    // bring the link ending in 2 instead of 1.
    QTRY_COMPARE(m_Service.requests(Request::ResetGuestInvitation).size(), 1);
    copy->trigger();
    QTRY_COMPARE(
        QGuiApplication::clipboard()->text(), QStringLiteral("https://guest.zarn.example/ann@myroom.example.org/2"));

    // The My Room menu offers both under its own entries.
    QSignalSpy opened(m_Window->menuHandler(), &Utils::MenuHandler::openMenu);
    // The spy is read straight after this call, so openMenu has to be emitted before it returns.
    m_Window->menuHandler()->showMyRoomMenu();
    // The test takes ownership of the menu and deletes it at the end.
    std::unique_ptr<QMenu> menu(opened.at(0).at(0).value<QMenu*>());
    QCOMPARE(MenuText::describe(menu.get()),
        (QStringList {"Join My Room", "-", "Copy My Room Invitation", "Email My Room Invitation", "-",
            "Copy Guest Join Link", "Reset Guest Join Link"}));
}

void TestMainWindowMyRoom::waitingGuestsMarkTheRoomsButtonAndMyRoom_data()
{
    QTest::addColumn<int>("guests");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("one") << 1 << "1"
                         << "1 Pending Request to Join";
    QTest::newRow("two") << 2 << "2"
                         << "2 Pending Requests to Join";
    // The badge stops at "9+", while the tool tip still gives the full number, 10.
    QTest::newRow("ten") << 10 << "9+"
                         << "10 Pending Requests to Join";
}

void TestMainWindowMyRoom::waitingGuestsMarkTheRoomsButtonAndMyRoom()
{
    QFETCH(int, guests);
    QFETCH(QString, badge);
    QFETCH(QString, toolTip);

    const QString roomsButton = QStringLiteral("leftPaneButton_1");
    // Looks the badge up afresh at each call and gives an empty string when it is missing or
    // hidden, so one comparison covers both.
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
    // The macro evaluates the lambda again at each poll, until joining has produced the user's own
    // room session; room then points at it for the rest of the test.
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
    // The knocks have to be counted in the session before the row and the badge can be judged.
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
    // Checked while the contact list still shows: in the rooms view the badge is hidden even with
    // guests waiting, so the check would prove nothing there.
    QTRY_VERIFY(badgeShown().isEmpty());
    m_Window->showRoomsList();
    QTRY_VERIFY(!myRoomBold());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowMyRoom>(argc, argv);
}

#include "tst_main_window_my_room.moc"
