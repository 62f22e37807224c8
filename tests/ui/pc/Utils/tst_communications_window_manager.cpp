// The communications-window manager over a live service: one window per communication the
// service brings, shown at once or kept hidden by the kind of communication and the
// configuration, an incoming call announced by its popup and ringer instead, a window used again
// for the same communication and dropped when it goes (the script objects nothing reaches any
// more freed soon after), the oldest chat-only communication closed at the limit (a read chat before
// one with unread messages, which stays in the history as a missed chat), and every window deleted,
// newest first, with the manager.
#include "Providers/factory.h"
#include "Utils/sounds/sounds_player.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "notification_manager.h"
#include "os/heap_trim.h"
#include "support/comms_sessions.h"
#include "support/comms_window_rig.h"
#include "support/sim_fixtures.h"
#include "support/test_audio.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/chat_model.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using Vorn::Actions::Action;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;

namespace {

const QString User = QStringLiteral("x@example.net");
// Contact 1 is the one place() calls. Its work number is also dialled and looked up by
// mergedCallsShowOneConference, so the two literals have to change together.
const QByteArray Members = SimFixtures::json(
    "'contacts': [{'id': 1, 'firstName': 'Ada', 'lastName': 'Lovelace', 'numbers': {'work': '+49305551'}}],"
    "'calls': {}");

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The tests that need a signed-in user call signIn first, which builds a new rig, and then bring
// up sessions through place, ringIn or the controller. The windows themselves are made by the
// manager as it hears of a session, so the tests look them up with getCommsWindow instead of
// making them.
class TestCommunicationsWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowShownOrAnnounced_data();
    void windowShownOrAnnounced();
    void acceptedPopupShowsTheWindowByTheRule_data();
    void acceptedPopupShowsTheWindowByTheRule();
    void sameSessionKeepsItsWindow();
    void closedWindowLeavesTheList();
    void closedWindowsScriptGarbageIsCollected();
    void limitClosesTheOldestChatOnlySession();
    void limitClosesReadChatsFirstAndKeepsUnreadOnes();
    void managerDeletesWindowsNewestFirst();
    void withoutSessionNothingIsWired();
    void voiceMailNumberIsCalled_data();
    void voiceMailNumberIsCalled();
    void mergedCallsShowOneConference();
    void groupAloneKeepsTheWindowHiddenUntilACallJoins();

private:
    void signIn(bool showAtOnce, bool xmpp = true, bool audioCalls = true, const QString& voiceMail = QString());
    CommunicationSession* place(const QString& media);
    CommunicationSession* ringIn(const QString& media);
    CommunicationSession* waitForSession(int id);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Rig->controller(); }

    QML::Style m_Style;
    // The speaker the ringer plays on.
    TestAudio m_Audio;
    // Null until signIn and again after cleanup. As the last member it would also be destroyed
    // before the audio device and the style.
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestCommunicationsWindowManager::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    QML::registerQmlTypes();
}

// QtTest calls this after each test function and each data row, also after a failed one, so no
// windows or sessions carry over to the next row.
void TestCommunicationsWindowManager::cleanup()
{
    m_Rig.reset();
}

// The arguments decide ids 81, 361 and 85, while 100 is on in each test that signs in here. Id 128
// goes into the map only with a voice-mail number, so otherwise the key is absent rather than
// empty.
void TestCommunicationsWindowManager::signIn(bool showAtOnce, bool xmpp, bool audioCalls, const QString& voiceMail)
{
    m_Rig = std::make_unique<CommsWindowRig>();
    QMap<int, QString> values {{81, flag(showAtOnce)}, {361, flag(xmpp)}, {85, flag(audioCalls)}, {100, flag(true)}};
    if (!voiceMail.isEmpty())
        values.insert(128, voiceMail);
    QVERIFY(m_Rig->signInWired(SimFixtures::oneAccount(Members), values));
}

CommunicationSession* TestCommunicationsWindowManager::waitForSession(int id)
{
    return sessionOfCall(controller(), id);
}

// Starts a call the way a user does, by triggering an action on a contact. The provider needs its
// accepted actions and its contact before the trigger. Any media other than "video" places a plain
// call, and a refused trigger gives null. The provider stays alive until the wait for the session
// is over, since it is destroyed after the return value is made.
CommunicationSession* TestCommunicationsWindowManager::place(const QString& media)
{
    std::unique_ptr<Vorn::Actions::Provider> provider(m_Rig->factory->createActionsProvider(nullptr, false));
    provider->setAcceptedActions({Action::Call, Action::VideoCall}, false);
    provider->setActionSource(m_Rig->sim.session->contactsManager()->getContact(1));
    if (!provider->trigger(media == QLatin1String("video") ? Action::VideoCall : Action::Call))
        return nullptr;
    return waitForSession(0);
}

// The service returns the id of the call it rings with, and that id finds the session. The calling
// number belongs to no contact in the fixture.
CommunicationSession* TestCommunicationsWindowManager::ringIn(const QString& media)
{
    return waitForSession(m_Rig->sim.service->calls().ringIn(User, QStringLiteral("+4989555"), media));
}

void TestCommunicationsWindowManager::windowShownOrAnnounced_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QString>("media");
    QTest::addColumn<bool>("showAtOnce"); // configuration id 81
    QTest::addColumn<bool>("xmpp"); // configuration id 361
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("popup");

    // The first two rows differ only in id 81, which alone decides whether an outgoing audio
    // window shows.
    QTest::newRow("outgoing audio, shown at once") << false << "audio" << true << true << true << false;
    QTest::newRow("outgoing audio, waits") << false << "audio" << false << true << false << false;
    // This row and the next differ only in id 361: with 81 off, an outgoing video window shows
    // when 361 is on and stays hidden when it is off.
    QTest::newRow("outgoing video with chat service") << false << "video" << false << true << true << false;
    QTest::newRow("outgoing video without chat service") << false << "video" << false << false << false << false;
    // Id 81 is on here and the window still stays hidden, because an incoming call is left to the
    // popup.
    QTest::newRow("incoming audio") << true << "audio" << true << true << false << true;
    QTest::newRow("incoming video") << true << "video" << false << true << false << true;
}

void TestCommunicationsWindowManager::windowShownOrAnnounced()
{
    QFETCH(bool, incoming);
    QFETCH(QString, media);
    QFETCH(bool, showAtOnce);
    QFETCH(bool, xmpp);
    QFETCH(bool, shown);
    QFETCH(bool, popup);

    signIn(showAtOnce, xmpp);
    // The spy needs the manager that signIn makes, and has to listen before the call starts, or
    // the alert for an incoming call would be missed.
    QSignalSpy ringer(m_Rig->manager->getCallHelper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
    CommunicationSession* session = incoming ? ringIn(media) : place(media);
    QVERIFY(session);

    // A hidden window is still a window: in each row the manager has exactly one for the session,
    // and only its visibility differs.
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    QCOMPARE(m_Rig->manager->windows().size(), 1);
    QCOMPARE(window->getSession(), session);
    QCOMPARE(window->isVisible(), shown);
    QCOMPARE(m_Rig->popups->findCommsNotification(session, 0) != nullptr, popup);
    // The ringer is asked for exactly when the popup comes.
    QCOMPARE(ringer.size(), popup ? 1 : 0);
}

void TestCommunicationsWindowManager::acceptedPopupShowsTheWindowByTheRule_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<bool>("showAtOnce");
    QTest::addColumn<bool>("shown");

    // Ids 361 and 85 stay on through the defaults of signIn. With 81 off, accepting an audio call
    // leaves the window hidden while accepting a video call shows it.
    QTest::newRow("audio, windows of audio calls shown") << "audio" << true << true;
    QTest::newRow("audio only, kept hidden") << "audio" << false << false;
    QTest::newRow("video") << "video" << false << true;
}

void TestCommunicationsWindowManager::acceptedPopupShowsTheWindowByTheRule()
{
    QFETCH(QString, media);
    QFETCH(bool, showAtOnce);
    QFETCH(bool, shown);

    signIn(showAtOnce);
    CommunicationSession* session = ringIn(media);
    QVERIFY(session);
    // Held by QPointer because accepting the call destroys the popup, and the pointer turning null
    // is how the test notices.
    QPointer<QWidget> popup = m_Rig->popups->findCommsNotification(session, 0);
    QVERIFY(popup);
    // The file name is read while the call rings, so the same sound can be counted before and
    // after: one playing now, none once the call is accepted.
    const QString ringer = m_Rig->manager->getCallHelper()->ringer()->file();
    QCOMPARE(m_Audio.device.playing(ringer), 1);
    // Stands in for the user's click by sending the popup's own signal, so the test does not
    // depend on where its buttons are.
    emit qobject_cast<QML::CommunicationNotification*>(popup.data())->callNotificationAccepted();
    QTRY_VERIFY(!popup);
    QCOMPARE(m_Rig->manager->getCommsWindow(session)->isVisible(), shown);
    QCOMPARE(m_Audio.device.playing(ringer), 0);
}

// Reports a session a second time by both routes, the controller's signal and a direct call to the
// manager. Neither may add a window or replace the one in the list.
void TestCommunicationsWindowManager::sameSessionKeepsItsWindow()
{
    signIn(true);
    CommunicationSession* session = place(QStringLiteral("audio"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    emit controller()->sessionCreated(session, false);
    m_Rig->manager->createCommsWindow(session);
    QCOMPARE(m_Rig->manager->windows(), QList<QML::CommunicationsWindow*> {window});
    QCOMPARE(m_Rig->manager->getCommsWindow(session), window);
}

void TestCommunicationsWindowManager::closedWindowLeavesTheList()
{
    signIn(true);
    CommunicationSession* session = place(QStringLiteral("audio"));
    QVERIFY(session);
    QPointer<QML::CommunicationsWindow> window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    // The list is checked right after the delete, with no event loop in between, so the manager
    // has to drop the window while it is being destroyed. A later removal would leave a dangling
    // pointer in windows().
    delete window.data();
    QVERIFY(m_Rig->manager->windows().isEmpty());
    QVERIFY(!m_Rig->manager->getCommsWindow(session));
    QVERIFY(!m_Rig->manager->getMenuActions(session));

    // The next report of the session builds a new window.
    m_Rig->manager->sessionCreated(session, false);
    // The session outlived its window, so a new report is enough to give it one again.
    QCOMPARE(m_Rig->manager->windows().size(), 1);
    QVERIFY(m_Rig->manager->getCommsWindow(session));
}

void TestCommunicationsWindowManager::closedWindowsScriptGarbageIsCollected()
{
    signIn(true);
    CommunicationSession* session = place(QStringLiteral("audio"));
    QVERIFY(session);
    QPointer<QML::CommunicationsWindow> window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    // An object only the engine's scripts owned, which nothing reaches any more.
    QPointer<QObject> garbage = new QObject;
    (void)QML::Engine::instance()->newQObject(garbage.data());
    // newQObject gives an object without a parent to the script engine. From here on only garbage
    // collection deletes it, which is what makes its end a proof that a collection ran.
    QCOMPARE(QQmlEngine::objectOwnership(garbage.data()), QQmlEngine::JavaScriptOwnership);
    // Still alive before the window closes, so its later end falls after the close.
    QVERIFY(garbage);
    delete window.data();
    // The collection follows the close with a delay, so the test waits up to ten times the heap
    // trim's delay before it gives up.
    QTRY_VERIFY_WITH_TIMEOUT(garbage.isNull(), Os::HeapTrim::DelayMs * 10);
}

// With a call and two chats open, in the order call, 9001, 9002, the oldest session is the call.
// It has to be passed over, so the chat to close is 9001.
void TestCommunicationsWindowManager::limitClosesTheOldestChatOnlySession()
{
    signIn(true);
    CommunicationSession* call = place(QStringLiteral("audio"));
    QVERIFY(call);
    // Made directly in the controller with a chosen id, so the request can be matched to it.
    // Setting ChatState alone makes the session chat-only.
    CommunicationSession* older = controller()->createSession(9001);
    older->setState(CommunicationSession::ChatState);
    CommunicationSession* newer = controller()->createSession(9002);
    newer->setState(CommunicationSession::ChatState);
    QCOMPARE(m_Rig->manager->windows().size(), 3);
    // Drops what placing the call has logged, so that the counts below cover the closing alone.
    m_Rig->sim.service->clearRequests();

    m_Rig->manager->closeLastSessionWithChatOnly();
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::CloseChat).size(), 1);
    QCOMPARE(m_Rig->sim.service->requests(Request::CloseChat).first().payload.value(QStringLiteral("session")).toInt(),
        9001);
    // The call is not touched.
    QVERIFY(m_Rig->sim.service->requests(Request::EndCall).isEmpty());
}

// The chats arrive in the order una, rea, nia, and only rea is read. The first close takes rea
// although una is older, the second takes una, and nia keeps its window.
void TestCommunicationsWindowManager::limitClosesReadChatsFirstAndKeepsUnreadOnes()
{
    signIn(true);
    // Lets the service deliver a message and waits until the session it belongs to exists with an
    // active chat. The session is looked up again on each try, and the result is null if none has
    // appeared when the wait ends.
    const auto chatFrom = [this](const QString& party) -> CommunicationSession* {
        const int id = m_Rig->sim.service->chat().receiveMessage(User, party, QStringLiteral("Are you there?"));
        CommunicationSession* session = nullptr;
        (void)QTest::qWaitFor([&] { return (session = controller()->findSession(id)) && session->chatActive(); });
        return session;
    };
    // Kept as a string because the history is searched for it after the session has been closed.
    const QString unreadParty = QStringLiteral("una@example.net");
    CommunicationSession* unread = chatFrom(unreadParty);
    CommunicationSession* read = chatFrom(QStringLiteral("rea@example.net"));
    CommunicationSession* newerUnread = chatFrom(QStringLiteral("nia@example.net"));
    QVERIFY(unread && read && newerUnread);
    read->getChatInterface()->getChatModel()->setMessagesRead(false);
    // Confirms the starting point: if this chat counted as read, the order of closing below would
    // prove nothing.
    QVERIFY(unread->getChatInterface()->getChatModel()->unreadCount() > 0);
    QCOMPARE(m_Rig->manager->windows().size(), 3);
    m_Rig->sim.service->clearRequests();

    // Twice at once, as a burst of new chats goes over the limit: each time another chat closes,
    // the read one first, then the oldest unread one.
    m_Rig->manager->closeLastSessionWithChatOnly();
    // No event loop runs between the two calls, so nothing that arrives later can have changed the
    // list. The manager has to know by itself that the read chat is already closing and choose
    // another.
    m_Rig->manager->closeLastSessionWithChatOnly();
    // Read without waiting, so both requests have to be logged by the time the calls return.
    QList<Request> closes = m_Rig->sim.service->requests(Request::CloseChat);
    QCOMPARE(closes.size(), 2);
    QCOMPARE(closes.at(0).payload.value(QStringLiteral("session")).toInt(), read->getId());
    QCOMPARE(closes.at(0).payload.value(QStringLiteral("unread")).toBool(), false);
    QCOMPARE(closes.at(1).payload.value(QStringLiteral("session")).toInt(), unread->getId());
    QCOMPARE(closes.at(1).payload.value(QStringLiteral("unread")).toBool(), true);

    // What the closed chat left unread stays findable: a missed chat in the history.
    QTRY_VERIFY(std::any_of(m_Rig->sim.session->historyRecords().cbegin(), m_Rig->sim.session->historyRecords().cend(),
        [&unreadParty](const Vorn::History::Record& record) {
            return record.type == Vorn::History::Record::Chat && record.address == unreadParty && record.unread;
        }));
    // Of three windows two go once their chats have closed, and the one left has to be that of the
    // newest unread chat.
    QTRY_COMPARE(m_Rig->manager->windows().size(), 1);
    QCOMPARE(m_Rig->manager->windows().first()->getSession(), newerUnread);
}

void TestCommunicationsWindowManager::managerDeletesWindowsNewestFirst()
{
    signIn(true);
    CommunicationSession* first = controller()->createSession(9101);
    first->setState(CommunicationSession::ChatState);
    CommunicationSession* second = controller()->createSession(9102);
    second->setState(CommunicationSession::ChatState);
    QCOMPARE(m_Rig->manager->windows().size(), 2);
    // Filled by the destroyed handlers below. It is captured by reference, so it has to outlive
    // the windows.
    QStringList order;
    for (QML::CommunicationsWindow* window : m_Rig->manager->windows()) {
        const QString name = QString::number(window->getSession()->getId());
        // The name is captured by value, because destroyed is sent when the window part of the
        // object is already gone and can no longer be asked for its session.
        connect(window, &QObject::destroyed, this, [&order, name] { order << name; });
    }
    // Only the manager goes, while the rest of the rig stays. The order is compared straight
    // afterwards, so the windows have to be deleted within the destructor and not later by the
    // event loop.
    m_Rig->manager.reset();
    QCOMPARE(order, (QStringList {QStringLiteral("9102"), QStringLiteral("9101")}));
}

// Builds a manager on null collaborators, without a rig. Initialize has to refuse, and the calls
// after it have to answer with null, false or an empty list instead of reaching for a session.
void TestCommunicationsWindowManager::withoutSessionNothingIsWired()
{
    Utils::CommunicationsWindowManager manager(nullptr, {}, nullptr, nullptr);
    QVERIFY(!manager.Initialize(nullptr, nullptr));
    QVERIFY(!manager.getCommsWindow(nullptr));
    QVERIFY(!manager.anyWindowAlwaysOnTop());
    // Without a voice-mail number there is nothing to call.
    manager.checkVoiceMails();
    QVERIFY(manager.windows().isEmpty());
}

void TestCommunicationsWindowManager::voiceMailNumberIsCalled_data()
{
    QTest::addColumn<bool>("audioCalls"); // configuration id 85
    QTest::addColumn<QString>("media");

    // The two rows differ in id 85 alone: with it on the request carries "video" as its media,
    // with it off "deskphone".
    QTest::newRow("from the program") << true << "video";
    QTest::newRow("from the desk phone") << false << "deskphone";
}

void TestCommunicationsWindowManager::voiceMailNumberIsCalled()
{
    QFETCH(bool, audioCalls);
    QFETCH(QString, media);

    signIn(true, true, audioCalls, QStringLiteral("+4930700"));
    // The log is emptied after signing in, so the one StartCall expected below comes from the
    // voice-mail command.
    m_Rig->sim.service->clearRequests();
    m_Rig->manager->checkVoiceMails();
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::StartCall).size(), 1);
    const QVariantMap payload = m_Rig->sim.service->requests(Request::StartCall).first().payload;
    QCOMPARE(payload.value(QStringLiteral("addresses")).toStringList(), QStringList {QStringLiteral("+4930700")});
    QCOMPARE(payload.value(QStringLiteral("media")).toString(), media);
}

namespace {

QStringList partyAddresses(const QAbstractItemModel* model)
{
    QStringList addresses;
    // The role number is found through its name, so the test does not depend on how the
    // participants model numbers its roles.
    const int role = model->roleNames().key("address", -1);
    for (int row = 0; model && row < model->rowCount(); ++row)
        addresses << model->index(row, 0).data(role).toString();
    return addresses;
}

} // namespace

// Merges two connected calls and follows what is left: the first session and its window live on as
// the conference, the second pair disappears. A third party is then added through the surviving
// window.
void TestCommunicationsWindowManager::mergedCallsShowOneConference()
{
    signIn(true);
    const QString other = QStringLiteral("+4940555");
    // QPointers, because the merge destroys the second session and the test has to see that
    // without touching freed memory.
    QPointer<CommunicationSession> first = m_Rig->place(QStringLiteral("+49305551"));
    QPointer<CommunicationSession> second = m_Rig->place(other);
    QVERIFY(first && second);
    // The other side answers both calls on the service. The merge has to wait until the client
    // also sees both as established.
    for (CommunicationSession* session : {first.data(), second.data()})
        m_Rig->calls().connectCall(User, session->getId());
    QTRY_VERIFY(first->getCall()->isEstablished() && second->getCall()->isEstablished());
    // Both windows are looked up before the merge, since afterwards there is no second session
    // left to look one up by.
    QPointer<QML::CommunicationsWindow> kept = m_Rig->manager->getCommsWindow(first);
    QPointer<QML::CommunicationsWindow> merged = m_Rig->manager->getCommsWindow(second);
    QVERIFY(kept && merged);

    controller()->mergeCalls(first, second);
    // The other call lives on in the conference: its session and window go.
    QTRY_VERIFY(!second && !merged);
    QVERIFY(first && kept);
    QTRY_VERIFY(first->getCall()->isConferenceCall());
    // The call and the session each carry their own sign of a conference, and each is waited for
    // separately.
    QTRY_VERIFY(first->isGroup());
    QVERIFY(kept->participants());
    QTRY_VERIFY2(partyAddresses(kept->participants()).contains(other),
        qPrintable(partyAddresses(kept->participants()).join(QLatin1Char(','))));
    QVERIFY(partyAddresses(kept->participants()).contains(QStringLiteral("+49305551")));

    // "Add" with a typed number and no contact reaches the service, and the party joins.
    const QString added = QStringLiteral("+4989777");
    kept->addParticipantClicked(added, -1);
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::AddParticipants).size(), 1);
    QCOMPARE(m_Rig->sim.service->requests(Request::AddParticipants).first().payload.value("uri").toString(), added);
    // The request alone is not enough: the number has to come back and appear in the window's own
    // list of participants.
    QTRY_VERIFY(partyAddresses(kept->participants()).contains(added));
    QVERIFY(first->isGroup());
}

void TestCommunicationsWindowManager::groupAloneKeepsTheWindowHiddenUntilACallJoins()
{
    signIn(false);
    // A group the user starts shows its window once something more than the group is under way.
    CommunicationSession* session = controller()->createSession(
        4343, false, [](CommunicationSession* made) { made->setState(CommunicationSession::GroupState); });
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    // Hidden by hand, so that a visible window at the end can only come from the change of state.
    window->hide();
    // Going through 0 makes the next line a real change, from 0 to 8, for whoever watches the
    // state.
    session->setState(0);
    session->setState(CommunicationSession::GroupState); // 8
    QVERIFY(!window->isVisible());
    // Adding the call bit gives 8 | 1 = 9, and the window shows although signIn(false) turned id
    // 81 off.
    session->setState(CommunicationSession::GroupState | CommunicationSession::CallState); // 9
    QVERIFY(window->isVisible());
}

// The macro supplies main with an application object. The moc output is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCommunicationsWindowManager)
#include "tst_communications_window_manager.moc"
