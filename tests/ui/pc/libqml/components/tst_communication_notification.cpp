// The incoming-communication popups over a live service: the call popup names the caller as plain
// text whatever the name holds, its buttons ask the service, a conference without a name is a
// "Group Call", a guest with a name too short to trust cannot be let in, a chat popup says who and
// when, a file offer says so, each popup shows whose or what communication it is in its avatar, and
// the sharing toast goes by itself.
#include "Utils/comms/caller_name.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/webcollab_sharing_notification.h"
#include "libqml/utils/style.h"
#include "support/comms_sessions.h"
#include "support/qml_test_main.h"
#include "support/qml_warnings.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/theme_resources.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/chat_model.h"
#include "vorn/sim/chat_domain.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using Popup = QML::CommunicationNotification;

namespace {

// Checks the popup that a session and a type produce, with sessions that come from a simulated
// service or are built by hand on a controller of the test's own. A test gets its session first;
// show() then creates the popup, keeps it in m_Popup and waits until it is exposed. item() and
// click() work on that popup's scene and need it alive. m_Popup is a guarded pointer that turns
// null when the popup is deleted, also when it closes by itself. Where the controller is local to
// a test, the popup has to be gone before the test returns; otherwise cleanup() removes it.
const QString User = QStringLiteral("x@example.net");
// QtQuick's Text.PlainText.
const int PlainText = 0;

} // namespace

class TestCommunicationNotification : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void callerNameStaysPlain_data();
    void callerNameStaysPlain();
    void buttonsAskTheService_data();
    void buttonsAskTheService();
    void conferenceWithoutNameIsAGroupCall();
    void guestNeedsAName_data();
    void guestNeedsAName();
    void chatPopupSaysWhoAndWhen();
    void fileOfferSaysSo();
    void invitationSaysWhyInItsOwnWords();
    void avatarShowsWhoOrWhat_data();
    void avatarShowsWhoOrWhat();
    void unknownTypeMakesNoPopup();
    void sharingToastGoesByItself();

private:
    CommunicationSession* ringIn();
    Popup* show(CommunicationSession* session, int type);
    QQuickItem* item(const QString& name) const { return SceneItems::named(m_Popup->rootObject(), name); }
    void click(const QString& name);

    QML::Style m_Style;
    SimSession m_Sim;
    QPointer<Popup> m_Popup;
};

void TestCommunicationNotification::cleanup()
{
    // The popup goes before the simulation, because in the service tests it shows a session that
    // belongs to m_Sim. Deleting a null pointer does nothing, so tests that made no popup or have
    // already lost it need no special case.
    delete m_Popup;
    m_Sim.reset();
}

CommunicationSession* TestCommunicationNotification::ringIn()
{
    // Order counts: the account is loaded before its user signs in, and the controller is taken
    // from the session only after that.
    m_Sim.load(SimFixtures::oneAccount("\"calls\": {}"));
    m_Sim.signIn(User, QStringLiteral("p"));
    Vorn::Controllers::CommsSessionController* controller = m_Sim.session->getCommsSessionController();
    // The service's call is traced to the session the controller holds for it. Callers check the
    // result for null before they use it.
    return sessionOfCall(controller, m_Sim.service->calls().ringIn(User, QStringLiteral("+4930555")));
}

Popup* TestCommunicationNotification::show(CommunicationSession* session, int type)
{
    // There is room for one popup: a second show() in the same test would lose track of the first,
    // and cleanup() would not delete it.
    m_Popup = Popup::create(session, type);
    // create() gives null for a type it does not know, as unknownTypeMakesNoPopup() shows. The
    // null goes on to the caller, whose QVERIFY stops the test.
    if (!m_Popup)
        return nullptr;
    m_Popup->show();
    // Positions are read and clicks sent only once the window is exposed. On a timeout the caller
    // gets null although m_Popup still holds the popup.
    if (!QTest::qWaitForWindowExposed(m_Popup.data()))
        return nullptr;
    return m_Popup;
}

void TestCommunicationNotification::click(const QString& name)
{
    QQuickItem* target = item(name);
    // A hidden item is refused as well, so a test cannot press what the user would not see. A
    // failure here marks the test as failed but returns from click() only; the calling test goes
    // on with its next line.
    QVERIFY2(target && target->isVisible(), qPrintable(name));
    // The event is sent to the whole popup, so the item's middle is converted to scene
    // coordinates. An 80 x 20 button at (100, 60) is pressed at (140, 70).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_Popup.data(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestCommunicationNotification::callerNameStaysPlain_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("markup") << QStringLiteral("<b>Boss</b> <img src=\"http://evil.example/x.png\">");
    QTest::newRow("script") << QStringLiteral("<script>alert('x')</script>");
    QTest::newRow("link") << QStringLiteral("<a href=\"javascript:alert(1)\">click</a>");
    // The leading character is a right-to-left override: what follows it is drawn reversed, so
    // that "gnp.exe" looks like "exe.png". The popup must still hold the string unchanged.
    QTest::newRow("right to left") << QStringLiteral("\u202Egnp.exe Ann");
    // 4000 wide letters cannot fit into a popup 350 wide, so this row puts the size checks to the
    // test.
    QTest::newRow("very long") << QString(4000, QLatin1Char('W'));
}

void TestCommunicationNotification::callerNameStaysPlain()
{
    QFETCH(QString, name);

    CommunicationSession* session = ringIn();
    QVERIFY(session);
    // As the call helper names them: the call, and the caller's temporary contact.
    session->getCall()->setDisplayName(name);
    Utils::CallerName::Result caller;
    caller.name = name;
    Utils::CallerName::nameTemporaryContact(session->getContact(), caller);
    QVERIFY(show(session, Popup::CallNotification));

    QQuickItem* header = item(QStringLiteral("headerText"));
    QVERIFY(header);
    QCOMPARE(header->property("text").toString(), name);
    // Equal text alone proves little, since a rich text item also returns its source string
    // unchanged. The format decides whether markup is drawn as typed.
    QCOMPARE(header->property("textFormat").toInt(), PlainText);
    // However long the name, the popup keeps its size and the header stays inside it.
    QCOMPARE(m_Popup->rootObject()->width(), 350.0);
    // The right edge is taken in scene coordinates, so the header's own offset counts: one that
    // began at x = 90 could be at most 260 wide.
    QVERIFY(header->mapToScene(QPointF(header->width(), 0)).x() <= m_Popup->rootObject()->width());
    QQuickItem* second = item(QStringLiteral("secondText"));
    QVERIFY(second);
    QCOMPARE(second->property("textFormat").toInt(), PlainText);
}

void TestCommunicationNotification::buttonsAskTheService_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("signal");

    QTest::newRow("audio") << QStringLiteral("answerAudio") << int(Request::AnswerCall)
                           << QStringLiteral("callNotificationAccepted");
    QTest::newRow("decline") << QStringLiteral("answerDecline") << int(Request::EndCall)
                             << QStringLiteral("callNotificationIgnored");
}

void TestCommunicationNotification::buttonsAskTheService()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(QString, signal);

    CommunicationSession* session = ringIn();
    QVERIFY(session);
    QVERIFY(show(session, Popup::CallNotification));
    // An audio call offers no video answer.
    QVERIFY(!item(QStringLiteral("answerVideo"))->isVisible());
    // Both spies are attached before the click, as a spy does not see signals sent before it
    // existed.
    QSignalSpy accepted(m_Popup.data(), &Popup::callNotificationAccepted);
    QSignalSpy ignored(m_Popup.data(), &Popup::callNotificationIgnored);
    // Forgets whatever was asked of the service so far, so the single request awaited below comes
    // from after this point and not from signing in or ringing.
    m_Sim.service->clearRequests();

    click(button);
    QTRY_COMPARE(m_Sim.service->requests(Request::Kind(kind)).size(), 1);
    // Both signals are counted in both rows: 1 and 0 for audio, 0 and 1 for decline. A button that
    // sent the two together would fail.
    QCOMPARE(accepted.size(), signal == QLatin1String("callNotificationAccepted") ? 1 : 0);
    QCOMPARE(ignored.size(), signal == QLatin1String("callNotificationIgnored") ? 1 : 0);
    // The session id in the payload ties the request to this call; the right kind of request for
    // another call would not do.
    QCOMPARE(m_Sim.service->requests(Request::Kind(kind)).first().payload.value(QStringLiteral("session")).toInt(),
        session->getId());
}

void TestCommunicationNotification::conferenceWithoutNameIsAGroupCall()
{
    // This controller gets null for both arguments and m_Sim is not loaded, so what the popup
    // shows has to come from the session alone.
    Vorn::Controllers::CommsSessionController controller(nullptr, nullptr);
    CommunicationSession* session = controller.createSession(7, true);
    session->setCall(new CallBasePtr(CallBasePtr::AudioConference, CallBasePtr::Incoming, nullptr));
    QVERIFY(show(session, Popup::CallNotification));
    QCOMPARE(item(QStringLiteral("headerText"))->property("text").toString(), QStringLiteral("Group Call"));

    // The name arrives while the popup is already open, so the header has to follow the change.
    // U+2068 and U+2069 around the name isolate its direction: a right-to-left name cannot reorder
    // the words and brackets beside it.
    session->getCall()->setDisplayName(QStringLiteral("<i>Board</i>"));
    QTRY_COMPARE(item(QStringLiteral("headerText"))->property("text").toString(),
        QStringLiteral("Group Call (\u2068<i>Board</i>\u2069)"));
    QCOMPARE(item(QStringLiteral("secondText"))->property("text").toString(), QStringLiteral("Incoming call"));
    // The controller is destroyed when the test returns, which is before cleanup() runs, so the
    // popup showing its session has to go first.
    delete m_Popup;
}

void TestCommunicationNotification::guestNeedsAName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");

    // The two rows lie on either side of the limit without marking it exactly: two characters are
    // too few, the ten of "Joanna <b>" are enough. A refused name is not shown at all but replaced
    // by "Unknown".
    QTest::newRow("two letters") << QStringLiteral("Jo")
                                 << QStringLiteral("Unknown (guest) requests to join your room.") << false;
    QTest::newRow("a name") << QStringLiteral("Joanna <b>")
                            << QStringLiteral("\u2068Joanna <b>\u2069 (guest) requests to join your room.") << true;
}

void TestCommunicationNotification::guestNeedsAName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, acceptable);

    Vorn::Controllers::CommsSessionController controller(nullptr, nullptr);
    CommunicationSession* session = controller.createSession(3, true);
    // The contact lives on this test's stack and the popup keeps its address, so the popup must be
    // gone before the test returns. Declining at the end sees to that.
    Vorn::Contacts::IContact guest(-5);
    guest.setPropertyValue(Vorn::Contacts::Properties::DisplayName, name);
    QVERIFY(show(session, Popup::GuestNotification));
    // The contact is set after the popup is shown, so the sentence has to follow a late change;
    // hence the wait on the label's text below.
    m_Popup->setGuestContact(&guest);
    QCOMPARE(m_Popup->guestContact().data(), &guest);

    QQuickItem* label = item(QStringLiteral("guestText"));
    QTRY_COMPARE(label->property("text").toString(), text);
    QCOMPARE(label->property("textFormat").toInt(), PlainText);
    QCOMPARE(item(QStringLiteral("acceptButton"))->isVisible(), acceptable);
    // The sentence stays clear of the buttons below it and of the close button.
    QQuickItem* decline = item(QStringLiteral("declineButton"));
    QQuickItem* close = item(QStringLiteral("closeButton"));
    QVERIFY(decline && close);
    // contentHeight is the height of the lines as laid out, which can exceed the item's own
    // height. Using it catches a sentence that wraps to more lines than its item has room for.
    const QRectF sentence
        = label->mapRectToScene(QRectF(0, 0, label->width(), label->property("contentHeight").toReal()));
    // Touching is allowed: with the button's top at 100, a sentence that ends at 100 passes and
    // one that ends at 101 fails.
    QVERIFY2(sentence.bottom() <= decline->mapRectToScene(decline->boundingRect()).top(), qPrintable(text));
    QVERIFY(!sentence.intersects(close->mapRectToScene(close->boundingRect())));
    // Declining still works, and closes the popup.
    click(QStringLiteral("declineButton"));
    // The guarded pointer turns null only when the popup is deleted; a popup that was merely
    // hidden would let this time out.
    QTRY_VERIFY(!m_Popup);
}

void TestCommunicationNotification::chatPopupSaysWhoAndWhen()
{
    m_Sim.load(SimFixtures::oneAccount(
        SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada <b>', 'im': 'ada@example.net'}]")));
    m_Sim.signIn(User, QStringLiteral("p"));
    Vorn::Controllers::CommsSessionController* controller = m_Sim.session->getCommsSessionController();
    const int id = m_Sim.service->chat().receiveMessage(User, QStringLiteral("ada@example.net"), QStringLiteral("Hi"));
    CommunicationSession* session = nullptr;
    // Session, chat and first message are asked for in that order, so the && stops before a null
    // pointer is followed while the message is still on its way. Waiting for the row matters
    // because the popup's second line is the chat's time stamp.
    QVERIFY(QTest::qWaitFor([&] {
        session = controller->findSession(id);
        return session && session->getChatInterface() && session->getChatInterface()->getChatModel()->rowCount() > 0;
    }));
    Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
    QVERIFY(show(session, Popup::ChatNotification));

    QCOMPARE(item(QStringLiteral("headerText"))->property("text").toString(), QStringLiteral("Ada <b>"));
    // When the message came, as the program writes a date and time.
    QObject* helper = qmlContext(m_Popup->rootObject())->contextProperty(QStringLiteral("qmlHelper")).value<QObject*>();
    QVERIFY(helper);
    // Called by name, because the context hands the helper out as a plain QObject. If the call
    // fails, text stays empty, and the check for a non-empty result below catches it before two
    // empty strings could compare as equal.
    const auto formatted = [helper](const QDateTime& stamp) {
        QString text;
        QMetaObject::invokeMethod(helper, "formatDateTime", Q_RETURN_ARG(QString, text), Q_ARG(QDateTime, stamp));
        return text;
    };
    QVERIFY(chat->timeStamp().isValid());
    QVERIFY(!formatted(chat->timeStamp()).isEmpty());
    QCOMPARE(item(QStringLiteral("secondText"))->property("text").toString(), formatted(chat->timeStamp()));
    // A chat without a share has nothing more to say.
    QCOMPARE(item(QStringLiteral("messageText"))->property("text").toString(), QString());

    // A later message moves the time on.
    const QDateTime first = chat->timeStamp();
    m_Sim.service->chat().receiveMessage(User, QStringLiteral("ada@example.net"), QStringLiteral("Still there?"));
    QTRY_COMPARE(chat->getChatModel()->rowCount(), 2);
    // Equal stamps are accepted, since two messages sent right after each other can fall within
    // the same tick of the clock.
    QVERIFY(chat->timeStamp() >= first);
    QCOMPARE(item(QStringLiteral("secondText"))->property("text").toString(), formatted(chat->timeStamp()));
}

// A room's invitation names who invited the user, also someone who is no contact, and carries the
// inviter's words; they show as they are, never as markup.
void TestCommunicationNotification::invitationSaysWhyInItsOwnWords()
{
    m_Sim.load(SimFixtures::oneAccount("\"calls\": {}"));
    m_Sim.signIn(User, QStringLiteral("p"));
    Vorn::Controllers::CommsSessionController* controller = m_Sim.session->getCommsSessionController();
    const QString words = QStringLiteral("Budget <b>review</b> at 3");
    // A positive id means that an invitation was made, and the controller finds the session under
    // the same id. 0 means that none was, as the second call at the end shows.
    const int id = m_Sim.service->chat().inviteToRoom(User, QStringLiteral("budget@rooms.example.net"),
        QStringLiteral("Budget"), QStringLiteral("ada@example.net"), words);
    QVERIFY(id > 0);
    CommunicationSession* session = nullptr;
    // Only the chat interface is awaited here, not a row in its model as in the chat test: the
    // reason and the inviter are read from the interface itself.
    QVERIFY(QTest::qWaitFor([&] {
        session = controller->findSession(id);
        return session && session->getChatInterface();
    }));
    QCOMPARE(session->getChatInterface()->reason(), words);
    QCOMPARE(session->getChatInterface()->inviter(), QStringLiteral("ada@example.net"));
    QVERIFY(show(session, Popup::ChatNotification));
    // The room has no contact: its name comes from the chat.
    QCOMPARE(item(QStringLiteral("headerText"))->property("text").toString(),
        QStringLiteral("Group Chat (\u2068Budget\u2069)"));
    QQuickItem* message = item(QStringLiteral("messageText"));
    // One string holds both lines: the address in direction isolates, a line break, then the words
    // as typed. Plain text keeps the break and shows the <b> as characters.
    QCOMPARE(message->property("text").toString(), QStringLiteral("Invited by \u2068ada@example.net\u2069\n") + words);
    QCOMPARE(message->property("textFormat").toInt(), int(Qt::PlainText));
    // Asked again into the room it is already in: no second invitation.
    QCOMPARE(m_Sim.service->chat().inviteToRoom(User, QStringLiteral("budget@rooms.example.net"),
                 QStringLiteral("Budget"), QStringLiteral("bert@example.net"), QStringLiteral("again")),
        0);
}

void TestCommunicationNotification::fileOfferSaysSo()
{
    Vorn::Controllers::CommsSessionController controller(nullptr, nullptr);
    CommunicationSession* session = controller.createSession(4, true);
    // The session has been given no call, contact or chat, so the text below depends on the
    // popup's type alone.
    QVERIFY(show(session, Popup::FiletransferNotification));
    QCOMPARE(m_Popup->type(), Popup::FiletransferNotification);
    QCOMPARE(
        item(QStringLiteral("messageText"))->property("text").toString(), QStringLiteral("Incoming file transfer"));

    // A chat popup accepts a click anywhere.
    QSignalSpy accepted(m_Popup.data(), &Popup::chatNotificationAccepted);
    // The point is fixed and not taken from an item, unlike in click(), because the popup as a
    // whole takes the press. The click is delivered before mouseClick() returns, so the count
    // needs no wait.
    QTest::mouseClick(m_Popup.data(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 90));
    QCOMPARE(accepted.size(), 1);
    delete m_Popup;
}

void TestCommunicationNotification::avatarShowsWhoOrWhat_data()
{
    // Chooses how avatarShowsWhoOrWhat() builds the session. "number", "contact" and "conference"
    // have branches of their own; "room", "my room" and "guest" share the last one.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    // The stand-in image, empty for the contact's own picture or for no avatar.
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("shown");

    QTest::newRow("call from a number") << "number" << int(Popup::CallNotification) << QString() << false;
    QTest::newRow("chat of a contact") << "contact" << int(Popup::ChatNotification) << QString() << true;
    QTest::newRow("group call") << "conference" << int(Popup::CallNotification)
                                << QStringLiteral("qrc:/presence/avatar_group.png") << true;
    QTest::newRow("group chat") << "room" << int(Popup::ChatNotification)
                                << QStringLiteral("qrc:/presence/avatar_group.png") << true;
    QTest::newRow("My Room chat") << "my room" << int(Popup::ChatNotification)
                                  << QStringLiteral("qrc:/presence/avatar_myroom.png") << true;
    QTest::newRow("guest") << "guest" << int(Popup::GuestNotification) << QStringLiteral("qrc:/presence/avatar.png")
                           << true;
}

// The avatar frame shows the contact's picture, or the theme's image of a group, a room or a guest
// drawn for the frame (not a list icon stretched), and the log has no image it could not open.
void TestCommunicationNotification::avatarShowsWhoOrWhat()
{
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(QString, image);
    QFETCH(bool, shown);

    // Set up before any popup exists, so the qrc:/presence images can be found when a scene first
    // asks for them.
    ThemeResources theme;
    QVERIFY(theme.registered);
    QmlWarnings warnings;
    // The number and contact rows leave this one idle and take their session from m_Sim.
    Vorn::Controllers::CommsSessionController controller(nullptr, nullptr);
    CommunicationSession* session = nullptr;
    if (kind == QLatin1String("number")) {
        session = ringIn();
    } else if (kind == QLatin1String("contact")) {
        m_Sim.load(SimFixtures::oneAccount(
            SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}]")));
        m_Sim.signIn(User, QStringLiteral("p"));
        const int id
            = m_Sim.service->chat().receiveMessage(User, QStringLiteral("ada@example.net"), QStringLiteral("Hi"));
        QVERIFY(QTest::qWaitFor([&] {
            session = m_Sim.session->getCommsSessionController()->findSession(id);
            return session && session->getChatInterface();
        }));
        // Makes sure there is a contact with a presence before the avatar is judged, so a failure
        // in the setup is not mistaken for one in the popup.
        QVERIFY(session->getContact() && session->getContact()->getPresence());
    } else if (kind == QLatin1String("conference")) {
        session = controller.createSession(7, true);
        session->setCall(new CallBasePtr(CallBasePtr::AudioConference, CallBasePtr::Incoming, nullptr));
    } else {
        // One setup serves three rows: a group chat in which myRoom is true for "my room" and
        // false for "room" and "guest". The guest row differs from the room row by the popup's
        // type alone.
        session = controller.createSession(8, true, [&kind](CommunicationSession* made) {
            made->setState(CommunicationSession::GroupState | CommunicationSession::ChatState);
            CommunicationSession::Roles roles;
            roles.myRoom = kind == QLatin1String("my room");
            made->setRoles(roles);
        });
    }
    QVERIFY(session);
    QVERIFY(show(session, type));

    QQuickItem* frame = item(QStringLiteral("avatar"));
    QVERIFY(frame);
    QCOMPARE(frame->isVisible(), shown);
    QQuickItem* picture = item(QStringLiteral("avatarPicture"));
    QQuickItem* standIn = item(QStringLiteral("avatarImage"));
    QVERIFY(standIn);
    if (shown && image.isEmpty()) {
        QVERIFY(picture && picture->isVisible());
        QVERIFY(!standIn->isVisible());
    }
    if (!image.isEmpty()) {
        QVERIFY(!picture);
        QVERIFY(standIn->isVisible());
        QCOMPARE(standIn->property("source").toUrl(), QUrl(image));
        // QtQuick's Image.Ready: loaded, and as large as the frame inside its border.
        QTRY_COMPARE(standIn->property("status").toInt(), 1);
        // The implicit size follows the loaded image and not the space it is drawn in, so a
        // smaller image stretched to the frame would fail. It is known only once the image is
        // ready, hence the wait before it.
        QCOMPARE(standIn->implicitWidth(), 78.0);
        QCOMPARE(standIn->implicitHeight(), 78.0);
    }
    QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    delete m_Popup;
}

void TestCommunicationNotification::unknownTypeMakesNoPopup()
{
    // The session is null in both calls, so the type alone has to be enough to refuse the popup.
    // show() relies on getting null here and not a popup without a scene.
    QVERIFY(!Popup::create(nullptr, 4));
    QVERIFY(!Popup::create(nullptr, -1));
    QVERIFY(Popup::sceneUrl(4).isEmpty());
}

void TestCommunicationNotification::sharingToastGoesByItself()
{
    QElapsedTimer alive;
    // Started before the toast is made, so the time measured is never shorter than the toast's
    // life. Slow start-up can lengthen it but cannot trip the lower bound at the end.
    alive.start();
    QPointer<QML::WebcollabSharingNotification> toast = new QML::WebcollabSharingNotification();
    toast->show();
    QVERIFY(QTest::qWaitForWindowExposed(toast.data()));
    QQuickItem* text = SceneItems::named(toast->rootObject(), QStringLiteral("sharingText"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(),
        QStringLiteral("You are now sharing your desktop. Stop the sharing from the communications window."));
    // Deletion on close is what lets the wait below see the end: the guarded pointer turns null
    // only if closing also deletes the toast. For the same reason the test does not delete it.
    QVERIFY(toast->testAttribute(Qt::WA_DeleteOnClose));
    // Twice the lifetime leaves room for a slow machine. With a lifetime of 5000 ms, the toast
    // would have to be gone by 10000 ms and not before 4500 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!toast, QML::WebcollabSharingNotification::LifetimeMs * 2);
    // Not before its time, which a coarse timer may end a little early.
    QVERIFY2(alive.elapsed() >= QML::WebcollabSharingNotification::LifetimeMs * 9 / 10,
        qPrintable(QString::number(alive.elapsed())));
}

ZARN_QML_TEST_MAIN(TestCommunicationNotification)
#include "tst_communication_notification.moc"
