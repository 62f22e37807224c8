// The texts a communication is shown by, for sessions the service makes: the call-state texts, the
// titles (contact, unknown party, executive's caller, consultation call, the service codes with and
// without the call-services enabler, rooms and a room its owner names anew) and the status tips.
#include "Utils/comms/communication_session_ui_helper.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/actions/call_services_enabler.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::CallRecord;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

// The account the fixture is loaded for and signed in as; calls are placed, rung in and ended in
// its name.
const QString User = QStringLiteral("x@example.net");
// Ben's work number as the fixture spells it, used for the executive's caller and for the
// consultation call. The spaces matter: the caller without a name is expected as "+49309", with
// them taken out.
const QString BenNumber = QStringLiteral("+49 30 9");

const QByteArray Fixture = SimFixtures::json(
    "'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1'},"
    "  'roomChat': 'ada@myroom.example.net'},"
    "  {'id': 2, 'name': 'Ben', 'numbers': {'work': '+49 30 9'}}],"
    "'calls': {'parkRetrieveCode': '*88', 'pullCode': '*11'},"
    "'myRoom': {'jid': 'x@myroom.example.net', 'name': 'X Meets'},"
    "'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team Room',"
    "  'owner': true}, {'jid': 'lobby@rooms.example.net', 'name': 'Lobby'},"
    "  {'jid': 'ada@myroom.example.net'}, {'jid': 'zed@myroom.example.net'}]");

} // namespace

// The service is loaded and signed in to once, so what one case leaves behind is there for the
// next. The helpers place() and join() drive the real controller and wait in the event loop for
// the session; cleanup() empties the session list again, which the cases counting two sessions
// depend on.
class TestCommunicationSessionUiHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void callStateTexts_data();
    void callStateTexts();
    void titles_data();
    void titles();
    void titleOfNoSession();
    void roomsTakeTheirRolesFromTheService_data();
    void roomsTakeTheirRolesFromTheService();
    void createdRoomIsTitledByTheNameItsOwnerGives();
    void statusTips_data();
    void statusTips();

private:
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    // Places a call and waits for its session.
    CommunicationSession* place(const QString& address, const QString& media = QStringLiteral("audio"));
    // Lets the service ring the user with this record and waits for the session of that call; null
    // when it does not come in time.
    CommunicationSession* ringIn(const CallRecord& record);
    // Joins the room and waits for its session.
    CommunicationSession* join(const QString& roomJid);

    // Shared by the cases, so the service's request log grows over the run; compare counts with
    // one taken earlier instead of with a fixed number.
    SimSession m_Sim;
};

void TestCommunicationSessionUiHelper::initTestCase()
{
    // The account is put into the service first, then the user of that account signs in.
    m_Sim.load(SimFixtures::oneAccount(Fixture));
    m_Sim.signIn(User, QStringLiteral("p"));
}

// Qt Test runs this after each data row, not just after each function. Calls are ended from the
// service's side and rooms closed from the client's, so both kinds of session leave the list the
// way they do in use.
void TestCommunicationSessionUiHelper::cleanup()
{
    // Each case starts without calls.
    for (const CallRecord& call : m_Sim.service->calls().calls(User))
        m_Sim.service->calls().endCall(User, call.session);
    // and without rooms.
    for (CommunicationSession* session : controller()->commsList()) {
        // Sessions of calls may have no chat to close; they go because the service ended their
        // call above.
        if (session->getChatInterface())
            session->getChatInterface()->close();
    }
    // Sessions leave the list while events are handled, not inside the loops above. Going on
    // without this wait would let an old session count as the new one in the next case.
    QTRY_VERIFY(controller()->commsList().isEmpty());
}

// Knows the new session by the list growing and takes the last entry, so it relies on new sessions
// being appended and on no other session arriving meanwhile. With one call present, before is 1
// and the wait ends at 2.
CommunicationSession* TestCommunicationSessionUiHelper::place(const QString& address, const QString& media)
{
    // Counted before the request goes out, so a session made during the send is noticed too.
    const int before = controller()->commsList().size();
    controller()->getRequestChannel()->send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {address}}, {QStringLiteral("media"), media}}, controller(), nullptr,
        nullptr);
    // Null on a timeout, which callers check with QVERIFY before they use the session.
    if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
        return nullptr;
    return controller()->commsList().last();
}

// Finds the session by its room address instead of by position, so other sessions in the list do
// not disturb it.
CommunicationSession* TestCommunicationSessionUiHelper::join(const QString& roomJid)
{
    controller()->createGroupChat(roomJid);
    CommunicationSession* session = nullptr;
    // Null when it never comes.
    (void)QTest::qWaitFor([&] {
        // The list is read anew at each turn of the wait, since the room may come late.
        for (CommunicationSession* candidate : controller()->commsList()) {
            const auto* chat = candidate->getChatInterface();
            // A session in state 0 has nothing in it yet and has no title, so the wait goes on
            // until the room has really been entered.
            if (chat && chat->getRoomAddress() == roomJid && candidate->getState() != 0)
                session = candidate;
        }
        return session != nullptr;
    });
    return session;
}

// Unlike place(), this needs no counting: the service returns the id of the ringing call, and the
// controller's session carries the same id.
CommunicationSession* TestCommunicationSessionUiHelper::ringIn(const CallRecord& record)
{
    const int id = m_Sim.service->calls().ringIn(User, record);
    if (!QTest::qWaitFor([&] { return controller()->findSession(id) != nullptr; }))
        return nullptr;
    return controller()->findSession(id);
}

// Pairs of states with and without video share a text (1 and 11, 2 and 12, 3 and 5), and the four
// kinds of hold from 7 to 10 read alike. The remaining states read as disconnected.
void TestCommunicationSessionUiHelper::callStateTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");

    const QString disconnected = QStringLiteral("Disconnected");
    const QString onHold = QStringLiteral("On Hold");
    QTest::newRow("0 no call") << 0 << disconnected;
    QTest::newRow("1 calling") << 1 << QStringLiteral("Calling");
    QTest::newRow("2 incoming") << 2 << QStringLiteral("Incoming Call");
    QTest::newRow("3 connected") << 3 << QStringLiteral("Call Active");
    QTest::newRow("4 disconnecting") << 4 << disconnected;
    QTest::newRow("5 connected with video") << 5 << QStringLiteral("Call Active");
    QTest::newRow("6 transferring") << 6 << disconnected;
    QTest::newRow("7 held") << 7 << onHold;
    QTest::newRow("8 held by the other party") << 8 << onHold;
    QTest::newRow("9 held by both") << 9 << onHold;
    QTest::newRow("10 conference held") << 10 << onHold;
    QTest::newRow("11 calling with video") << 11 << QStringLiteral("Calling");
    QTest::newRow("12 incoming with video") << 12 << QStringLiteral("Incoming Call");
    // 13 and -1 lie just outside the known states on either side, and must give the fallback text
    // instead of failing.
    QTest::newRow("13 unknown") << 13 << disconnected;
    QTest::newRow("-1 unknown") << -1 << disconnected;
}

// The text depends on the number alone, so no session is needed here.
void TestCommunicationSessionUiHelper::callStateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    Utils::CommunicationSessionUiHelper helper(m_Sim.session->contactsManager().data(), nullptr);
    QCOMPARE(helper.getCallStateText(state), text);
}

void TestCommunicationSessionUiHelper::titles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withEnabler");
    QTest::addColumn<QString>("title");

    QTest::newRow("contact") << "call:+49 30 1" << false << "Ada";
    // No contact has this number, so the address itself is the title, spaces kept.
    QTest::newRow("party outside the list") << "call:+49 40 5" << false << "+49 40 5";
    QTest::newRow("executive's caller with a name") << "executive:Ben Miller" << false << "Ben Miller";
    // Ben's number is in the contact list, yet the expected title is the number and not "Ben": a
    // caller to an executive is shown by what the call itself brings.
    QTest::newRow("executive's caller without a name") << "executive:" << false << "+49309";
    QTest::newRow("consultation call") << "consult:" << false << "Transfer Call: \u2068Ben\u2069";
    // The code comes from the fixture's parkRetrieveCode, and the enabler is needed to recognise
    // it.
    QTest::newRow("parked call retrieval") << "call:*88" << true << "Retrieve Parked Call";
    QTest::newRow("call pull") << "call:*11" << true << "Pull Call";
    // Without the enabler the code is an address like any other and is shown as dialled.
    QTest::newRow("call pull without the enabler") << "call:*11" << false << "*11";
    // Begins with the pull code *11 but is longer: a code has to match as a whole.
    QTest::newRow("near the code") << "call:*111" << true << "*111";
    QTest::newRow("room") << "room:lobby@rooms.example.net" << false << "Lobby";
    // The room's name is its members' words: set apart from the text added to it.
    QTest::newRow("own room") << "room:team@rooms.example.net" << false << "\u2068Team Room\u2069 (Owner)";
    // Somebody's My Room: its owner as the contact list names them, else the owner's address.
    QTest::newRow("a contact's My Room") << "room:ada@myroom.example.net" << false << "\u2068Ada\u2069's Room";
    QTest::newRow("a stranger's My Room")
        << "room:zed@myroom.example.net" << false << "\u2068zed@example.net\u2069's Room";
    // The fixture names this room "X Meets", but the user's own My Room has a fixed title that
    // does not use that name.
    QTest::newRow("own My Room") << "room:x@myroom.example.net" << false << "My Room (Owner)";
}

// Brings about the session the row asks for, then reads its title through both of the helper's
// methods, which must agree.
void TestCommunicationSessionUiHelper::titles()
{
    QFETCH(QString, kind);
    QFETCH(bool, withEnabler);
    QFETCH(QString, title);
    // "call:+49 30 1" gives "call" here and "+49 30 1" as the value; "executive:" gives an empty
    // value, the caller without a name.
    const QString what = kind.section(QLatin1Char(':'), 0, 0);
    const QString value = kind.section(QLatin1Char(':'), 1);
    // The pointer clears itself if the session is deleted while the event loop runs, so the
    // QVERIFY below catches a session that came and went.
    QPointer<CommunicationSession> session;
    if (what == QLatin1String("call")) {
        session = place(value);
    } else if (what == QLatin1String("room")) {
        session = join(value);
    } else if (what == QLatin1String("executive")) {
        // The executive field is what sets this call apart from a plain incoming one; address and
        // display name describe the caller.
        CallRecord record;
        record.address = BenNumber;
        record.displayName = value;
        record.executive = QStringLiteral("+49 30 100");
        session = ringIn(record);
    } else {
        // A consultation call needs a call to consult about: the first is connected, and the
        // second is then started from it.
        QPointer<CommunicationSession> first = place(QStringLiteral("+49 30 1"));
        QVERIFY(first);
        m_Sim.service->calls().connectCall(User, first->getId());
        // The service connects the call, but the session learns of it through the event loop; the
        // second call has to wait for that.
        QTRY_COMPARE(first->callState(), int(CallBasePtr::InACall));
        first->createSecondCall(BenNumber, true);
        QTRY_COMPARE(controller()->commsList().size(), 2);
        session = controller()->commsList().last();
        // The link to the first call may be set after the session is listed, and the title
        // "Transfer Call" depends on it.
        QTRY_VERIFY(session->getHasAssociatedFirstCall());
    }
    QVERIFY(session);
    Utils::CommunicationSessionUiHelper helper(m_Sim.session->contactsManager().data(), nullptr);
    // Set just for the rows that ask for it, so the same code can be read with and without call
    // services.
    if (withEnabler)
        helper.setCallServicesEnabler(m_Sim.session->getCallServicesEnabler());
    QCOMPARE(helper.getFormCommunicationTitle(session), title);
    QCOMPARE(helper.formCommunicationTitle(session), title);
}

// The helper takes any object, so null and an object that is no session must give an empty title
// instead of a crash.
void TestCommunicationSessionUiHelper::titleOfNoSession()
{
    Utils::CommunicationSessionUiHelper helper(m_Sim.session->contactsManager().data(), nullptr);
    QCOMPARE(helper.getFormCommunicationTitle(nullptr), QString());
    // The controller stands in for an object of the wrong type.
    QCOMPARE(helper.getFormCommunicationTitle(controller()), QString());
    // A session with nothing in it yet has no title, even with a party.
    CommunicationSession* empty = controller()->createSession(9999);
    empty->setContact(m_Sim.session->contactsManager()->getContact(1));
    QCOMPARE(helper.getFormCommunicationTitle(empty), QString());
    // The contact was there before; setting the state alone makes the title appear.
    empty->setState(CommunicationSession::CallState);
    QCOMPARE(helper.getFormCommunicationTitle(empty), QStringLiteral("Ada"));
    // Without the contacts manager there is no title at all.
    Utils::CommunicationSessionUiHelper without(nullptr, nullptr);
    QCOMPARE(without.getFormCommunicationTitle(empty), QString());
    // The service knows no call behind this session that cleanup() could end; left alive, it would
    // keep the session list from emptying.
    delete empty;
}

// What the service tells of a room gives its session its roles: a My Room is known by its owner's
// My Room chat address (the user's own contact's for the user's room), whose contact the session
// then has; the user owns the rooms the service says the user owns.
void TestCommunicationSessionUiHelper::roomsTakeTheirRolesFromTheService_data()
{
    // In the contactId column 0 is the user's own contact and -1 means the session has none.
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("myRoom");
    QTest::addColumn<bool>("ownMyRoom");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<int>("contactId");

    QTest::newRow("own My Room") << "x@myroom.example.net" << true << true << true << 0;
    QTest::newRow("a contact's My Room") << "ada@myroom.example.net" << true << false << false << 1;
    QTest::newRow("a stranger's My Room") << "zed@myroom.example.net" << false << false << false << -1;
    QTest::newRow("own room") << "team@rooms.example.net" << false << false << true << -1;
    QTest::newRow("room") << "lobby@rooms.example.net" << false << false << false << -1;
}

void TestCommunicationSessionUiHelper::roomsTakeTheirRolesFromTheService()
{
    QFETCH(QString, room);
    QFETCH(bool, myRoom);
    QFETCH(bool, ownMyRoom);
    QFETCH(bool, owner);
    QFETCH(int, contactId);

    CommunicationSession* session = join(room);
    QVERIFY(session);
    QCOMPARE(session->isMyRoomSession(), myRoom);
    // The property must agree with the method, as code that reads sessions by property name sees
    // this one.
    QCOMPARE(session->property("isMyRoom").toBool(), myRoom);
    QCOMPARE(session->isOwnMyRoomSession(), ownMyRoom);
    QCOMPARE(session->isSessionOwner(), owner);
    QCOMPARE(session->getContact() ? session->getContact()->getId() : -1, contactId);
    // A chat with the room's owner is a chat of its own, not the room's.
    if (contactId > 0) {
        // Reached for Ada's room alone, as the other rows have 0 or -1. The count is taken first
        // because the log holds requests of earlier cases.
        const int before = m_Sim.service->requests(Request::StartChat).size();
        Vorn::Actions::ActionData chat(Vorn::Actions::Action::Chat);
        controller()->actionTriggered(chat, *m_Sim.session->contactsManager()->getContact(contactId));
        QTRY_COMPARE(m_Sim.service->requests(Request::StartChat).size(), before + 1);
        // Without a session in the request, the service is not told to use the room's session for
        // the chat.
        QVERIFY(!m_Sim.service->requests(Request::StartChat).last().payload.contains(QStringLiteral("session")));
        // Its own session comes, beside the room's.
        QTRY_COMPARE(controller()->commsList().size(), 2);
    }
}

// "Add Room" makes a room with the service's name for it; the name the owner then gives it in the
// room's form is the title of its open window, which hears it as the chat's new subject.
void TestCommunicationSessionUiHelper::createdRoomIsTitledByTheNameItsOwnerGives()
{
    Utils::CommunicationSessionUiHelper helper(m_Sim.session->contactsManager().data(), nullptr);
    // No name is given, so the first title has to come from the service.
    controller()->createChat();
    QPointer<CommunicationSession> session;
    // cleanup() left the list empty, so the group session found here is the new room.
    QVERIFY(QTest::qWaitFor([&] {
        for (CommunicationSession* candidate : controller()->commsList())
            if (candidate->isGroup() && candidate->getChatInterface())
                session = candidate;
        return !session.isNull();
    }));
    Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
    const QString jid = chat->getRoomAddress();
    // Both the name and the owner's role have to arrive before this title is complete, hence the
    // wait.
    QTRY_COMPARE(helper.getFormCommunicationTitle(session), QStringLiteral("\u2068Room 1\u2069 (Owner)"));

    // Made after the first title has settled, so it counts the changes the two forms cause and not
    // the naming at creation.
    QSignalSpy subject(chat, &Vorn::Controllers::ChatInterface::subjectChanged);
    controller()->getRequestChannel()->send(Request::SubmitRoomConfiguration,
        {{QStringLiteral("jid"), jid}, {QStringLiteral("form"), QVariantMap {{QStringLiteral("name"), "Budget"}}}},
        controller(), nullptr, nullptr);
    QTRY_COMPARE(helper.getFormCommunicationTitle(session), QStringLiteral("\u2068Budget\u2069 (Owner)"));
    // The title was waited for, so the signal has been sent by now; exactly one is expected for
    // one new name.
    QCOMPARE(subject.size(), 1);
    QCOMPARE(chat->getSubject(), QStringLiteral("Budget"));

    // A form that keeps the name changes nothing the window shows; the service tells a change
    // before it answers.
    bool kept = false;
    controller()->getRequestChannel()->send(
        Request::SubmitRoomConfiguration,
        {{QStringLiteral("jid"), jid}, {QStringLiteral("form"), QVariantMap {{QStringLiteral("history"), 5}}}},
        controller(), [&kept](const QVariant&) { kept = true; }, nullptr);
    // Waiting for the answer gives the next checks their meaning: before it, an unchanged count
    // would prove nothing.
    QTRY_VERIFY(kept);
    QCOMPARE(subject.size(), 1);
    QCOMPARE(helper.getFormCommunicationTitle(session), QStringLiteral("\u2068Budget\u2069 (Owner)"));
}

// The medium is passed on in the StartCall request. Video does not change the tip; a call through
// the desk phone does.
void TestCommunicationSessionUiHelper::statusTips_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("tip");
    QTest::newRow("call") << "audio"
                          << "Call";
    QTest::newRow("video call") << "video"
                                << "Call";
    QTest::newRow("call from the desk phone") << "deskphone"
                                              << "Call from phone";
}

// Null and an object that is no session give an empty tip, as they do for titles.
void TestCommunicationSessionUiHelper::statusTips()
{
    QFETCH(QString, media);
    QFETCH(QString, tip);
    Utils::CommunicationSessionUiHelper helper(m_Sim.session->contactsManager().data(), nullptr);
    QPointer<CommunicationSession> session = place(QStringLiteral("+49 30 1"), media);
    QVERIFY(session);
    QCOMPARE(helper.getCommunicationStatusTip(session), tip);
    QCOMPARE(helper.getCommunicationStatusTip(nullptr), QString());
    QCOMPARE(helper.getCommunicationStatusTip(controller()), QString());
    // The call gone, nothing is going on.
    m_Sim.service->calls().endCall(User, session->getId());
    // Ending the call must delete the session itself, which the QPointer shows by turning null.
    QTRY_VERIFY(!session);
}

// The helper makes texts and opens no window, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestCommunicationSessionUiHelper)
#include "tst_communication_session_ui_helper.moc"
