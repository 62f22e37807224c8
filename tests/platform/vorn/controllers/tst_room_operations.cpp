// A chat room's life through the service: joining (open, with a password, refused for each reason),
// the password prompt's answers, the occupants as the service reports them, kicks and moderator
// rights by role, the configuration form both ways, the member list, and destruction.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/chat_error.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/room_form.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/rooms_domain.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::OccupantRecord;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::ChatError;
using Vorn::Controllers::RoomForm;
using Vorn::Controllers::XmppChatController;

namespace {

// Xena and Yuri have accounts and can sign in. Ada and Bob below exist only as occupants written
// into the team room.
const QString Xena = QStringLiteral("x@example.net");
const QString Yuri = QStringLiteral("y@example.net");
const QString Team = QStringLiteral("team@rooms.example.net");
const QString Vault = QStringLiteral("vault@rooms.example.net");
const QString Club = QStringLiteral("club@rooms.example.net");
const QString Pit = QStringLiteral("pit@rooms.example.net");
const QString Ada = QStringLiteral("ada@example.net");
const QString Bob = QStringLiteral("bob@example.net");

// Xena is the user under test: she owns the team room, lacks the vault's password, is not listed
// as a member of the club and is banned from the pit. Several tests rest on these details: the
// team room comes first in her list, she has four rooms, and the history of 10 is what the form
// must show. The talk interval is short so that the lines can be watched going round.
const QByteArray Fixture = SimFixtures::json(
    "{'format': 1, 'accounts': ["
    " {'user': 'x@example.net', 'password': 'p', 'displayName': 'Xena', 'rooms': ["
    "   {'jid': 'team@rooms.example.net', 'name': 'Team Room', 'owner': true, 'members': ['y@example.net'],"
    "    'history': 10, 'occupants': [{'address': 'ada@example.net', 'name': 'Ada', 'moderator': true},"
    "    {'address': 'bob@example.net', 'name': 'Bob'}], 'talkEveryMs': 100,"
    "    'talk': [{'from': 'ada@example.net', 'text': 'Hello <team>'}, {'from': 'bob@example.net', 'text': 'Hi'}]},"
    "   {'jid': 'vault@rooms.example.net', 'name': 'Vault', 'password': 'open sesame'},"
    "   {'jid': 'club@rooms.example.net', 'private': true},"
    "   {'jid': 'pit@rooms.example.net', 'banned': ['x@example.net']}]},"
    " {'user': 'y@example.net', 'password': 'p', 'displayName': 'Yuri', 'rooms': ["
    "   {'jid': 'team@rooms.example.net'}]}]}");

// "address:affiliation" of each occupant, in the service's order.
QStringList describe(const QList<OccupantRecord>& occupants)
{
    QStringList result;
    for (const OccupantRecord& occupant : occupants)
        result << QStringLiteral("%1:%2").arg(occupant.address).arg(occupant.affiliation);
    return result;
}

// A key that is not in the form gives an invalid QVariant, which converts to an empty string,
// false or 0.
QVariant field(const RoomForm& form, const char* key)
{
    for (const RoomForm::Field& entry : form.fields()) {
        if (entry.key() == QLatin1String(key))
            return entry.value();
    }
    return QVariant();
}

} // namespace

// Most tests act through a client's controller and then compare two views: what the controller
// believes and what the simulated service holds. The client's view follows with a delay, so it is
// polled or waited for.
class TestRoomOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void joinAnswers_data();
    void joinAnswers();
    void passwordPromptAnswers();
    void joinAskedElsewhereIsRefusedAlike();
    void occupantsTalkWhileTheUserIsIn();
    void occupantsFollowTheService();
    void kickAndModeratorRightsByRole_data();
    void kickAndModeratorRightsByRole();
    void kickedUserHearsWhoDidIt();
    void configurationFormTravelsBothWays();
    void onlyTheOwnerConfigures();
    void memberListAndRemoval();
    void destruction();

private:
    // Xena's controller, looked up anew on each call because every test signs in a new session.
    XmppChatController* chat() const { return m_Sim.session->getXmppChatController(); }
    // The service's own state, used both to check results and to make changes that no client asked
    // for.
    Vorn::Sim::RoomsDomain& rooms() const { return m_Sim.service->rooms(); }
    // Yuri's session, signed in beside Xena's.
    XmppChatController* signInYuri();
    bool join(XmppChatController* controller, const QString& room);

    SimSession m_Sim;
    // Uses the service and the configuration owned by m_Sim, so it has to go first. Being declared
    // last, it is also destroyed first.
    std::unique_ptr<Vorn::Sessions::SessionManager> m_Yuri;
};

void TestRoomOperations::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so these types must be known to the
    // meta-type system before the first spy records them.
    qRegisterMetaType<ChatError::ChatRoomJoinError>();
    qRegisterMetaType<RoomForm>();
}

void TestRoomOperations::init()
{
    // The rooms are loaded afresh for each test and each data row, since tests rename, empty and
    // destroy them.
    m_Sim.load(Fixture);
    m_Sim.service->setLatency(0);
    m_Sim.signIn(Xena, QStringLiteral("p"));
    // A failed check in init() makes QtTest skip the test function, so the tests can use chat()
    // without testing it for null.
    QVERIFY(chat());
}

void TestRoomOperations::cleanup()
{
    // Yuri's session holds plain pointers into m_Sim, so it must end before the service and the
    // configuration do.
    m_Yuri.reset();
    m_Sim.reset();
}

XmppChatController* TestRoomOperations::signInYuri()
{
    Vorn::Sessions::SessionManager::Options options;
    // Both sessions share one service, which is how an action by Xena can be seen by Yuri.
    m_Yuri = std::make_unique<Vorn::Sessions::SessionManager>(m_Sim.service.get(),
        SimFixtures::credentials(Yuri, QStringLiteral("p")), m_Sim.config.get(), QString(), nullptr, options, nullptr);
    QSignalSpy opened(m_Yuri.get(), &Vorn::Sessions::SessionManager::opened);
    m_Yuri->start();
    // wait() counts only signals that arrive after it is called, so the answer must come through
    // the event loop even at zero latency. On a timeout the result is null, which callers check
    // before using it.
    return opened.wait() ? m_Yuri->getXmppChatController() : nullptr;
}

bool TestRoomOperations::join(XmppChatController* controller, const QString& room)
{
    QSignalSpy joined(controller, &XmppChatController::roomJoined);
    controller->joinRoom(room);
    // Listens for success only: a refused join shows as false after the wait runs out. The first
    // signal must also name the room that was asked for.
    return joined.wait() && joined.at(0).at(0).toString() == room;
}

void TestRoomOperations::joinAnswers_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("destroyFirst");
    QTest::addColumn<int>("error");

    QTest::newRow("open room") << Team << QString() << false << int(ChatError::NoError);
    QTest::newRow("no password") << Vault << QString() << false << int(ChatError::PasswordRequired);
    // The wrong password is the beginning of the right one, so a comparison of the first letters
    // would not do.
    QTest::newRow("wrong password") << Vault << "open" << false << int(ChatError::WrongPassword);
    QTest::newRow("right password") << Vault << "open sesame" << false << int(ChatError::NoError);
    // The club is in Xena's own list of rooms, yet being listed does not make her a member.
    QTest::newRow("not a member") << Club << QString() << false << int(ChatError::MembersOnly);
    QTest::newRow("banned") << Pit << QString() << false << int(ChatError::Banned);
    QTest::newRow("unknown room") << "gone@rooms.example.net" << QString() << false << int(ChatError::RoomNotExistent);
    // The password is right, so the refusal can only come from the room being gone.
    QTest::newRow("room destroyed elsewhere") << Vault << "open sesame" << true << int(ChatError::RoomNotExistent);
}

void TestRoomOperations::joinAnswers()
{
    QFETCH(QString, room);
    QFETCH(QString, password);
    QFETCH(bool, destroyFirst);
    QFETCH(int, error);
    // Removed at the service behind the client's back, so the client still asks for a room it was
    // told about.
    if (destroyFirst)
        QVERIFY(rooms().removeRoom(room));
    QSignalSpy joined(chat(), &XmppChatController::roomJoined);
    QSignalSpy failed(chat(), &XmppChatController::roomJoinFailed);

    chat()->joinRoom(room, password);
    // Either outcome ends the wait, and the sum must be exactly one, so a join may not report
    // both.
    QTRY_COMPARE(joined.count() + failed.count(), 1);
    const QVariantMap asked = m_Sim.service->requests(Request::JoinRoom).last().payload;
    QCOMPARE(asked.value("jid").toString(), room);
    // The password goes beside the payload: the service's log never sees it.
    QVERIFY(!asked.contains("password"));
    // Rows without a password skip this, as there is no text to look for.
    if (!password.isEmpty())
        QVERIFY(!SimFixtures::logMentions(*m_Sim.service, password));
    if (error == ChatError::NoError) {
        QCOMPARE(joined.at(0).at(0).toString(), room);
        // The occupants may arrive after roomJoined, hence the polling. Xena enters her own room
        // as owner, 6, and the vault as a plain member, 4.
        QTRY_VERIFY(describe(chat()->occupants(room)).contains(Xena + (room == Team ? ":6" : ":4")));
    } else {
        QCOMPARE(failed.at(0).at(0).toString(), room);
        QCOMPARE(failed.at(0).at(1).value<ChatError::ChatRoomJoinError>(), ChatError::ChatRoomJoinError(error));
        // Looks at the service and not the client: a refused join must leave no trace among the
        // room's occupants.
        QVERIFY(!describe(rooms().occupants(room)).contains(Xena + ":4"));
    }
}

void TestRoomOperations::passwordPromptAnswers()
{
    QSignalSpy joined(chat(), &XmppChatController::roomJoined);
    QSignalSpy failed(chat(), &XmppChatController::roomJoinFailed);
    QSignalSpy canceled(chat(), &XmppChatController::roomJoinCanceled);
    chat()->joinRoom(Vault);
    QTRY_COMPARE(failed.count(), 1);

    // A wrong answer asks again; cancelling gives up without asking the service.
    chat()->passwordEntered(Vault, QStringLiteral("sesame"));
    // The second refusal has its own reason: no password gave PasswordRequired, a wrong one gives
    // WrongPassword.
    QTRY_COMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(1).value<ChatError::ChatRoomJoinError>(), ChatError::WrongPassword);
    // Counted before cancelling, so that the comparison below shows whether the cancel sent
    // another join.
    const int asked = m_Sim.service->requests(Request::JoinRoom).size();
    chat()->passwordEnterCanceled(Vault);
    // Checked without waiting, because cancelling is settled within the client.
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(canceled.at(0).at(0).toString(), Vault);
    QCOMPARE(m_Sim.service->requests(Request::JoinRoom).size(), asked);

    // Cancelling does not close the matter for good: a password given later for the same room
    // still joins it.
    chat()->passwordEntered(Vault, QStringLiteral("open sesame"));
    QTRY_COMPARE(joined.count(), 1);
    QCOMPARE(joined.at(0).at(0).toString(), Vault);
}

void TestRoomOperations::joinAskedElsewhereIsRefusedAlike()
{
    // The rooms list and the Join Room action join through the communications controller.
    QSignalSpy failed(chat(), &XmppChatController::roomJoinFailed);
    // Nothing was asked of the chat controller, yet the refusal must come out of its signal, so
    // that one password prompt serves both ways of joining.
    m_Sim.session->getCommsSessionController()->createGroupChat(Vault);
    QVERIFY(failed.wait());
    QCOMPARE(failed.at(0).at(0).toString(), Vault);
    QCOMPARE(failed.at(0).at(1).value<ChatError::ChatRoomJoinError>(), ChatError::PasswordRequired);
    // The prompt's password joins; the room's chat session follows as for any join.
    QSignalSpy joined(chat(), &XmppChatController::roomJoined);
    chat()->passwordEntered(Vault, QStringLiteral("open sesame"));
    QVERIFY(joined.wait());
    // The chat object may appear later than roomJoined, so it is polled for.
    QTRY_VERIFY(chat()->roomChat(Vault));
    // Still the one refusal from the start: the join with the password must not report another.
    QCOMPARE(failed.count(), 1);
}

void TestRoomOperations::occupantsTalkWhileTheUserIsIn()
{
    QVERIFY(join(chat(), Team));
    // The room's chat is the user's once joined; its members speak in turn.
    QTRY_VERIFY(chat()->roomChat(Team));
    // The QPointer turns null if the chat is deleted while the test waits for messages.
    QPointer<Vorn::Controllers::XmppChat> room = chat()->roomChat(Team);
    QVERIFY(room->isGroupChat());
    // The angle brackets must arrive as typed, neither escaped nor taken for markup. The wait for
    // this same line after "Hi" shows that the talk starts over once both have spoken.
    QTRY_COMPARE(room->getLastMessage(), QStringLiteral("Hello <team>"));
    QTRY_COMPARE(room->getLastMessage(), QStringLiteral("Hi"));
    QTRY_COMPARE(room->getLastMessage(), QStringLiteral("Hello <team>"));
}

void TestRoomOperations::occupantsFollowTheService()
{
    QSignalSpy changed(chat(), &XmppChatController::occupantsChanged);
    QVERIFY(join(chat(), Team));
    // Those already in the room come first and Xena, who just joined, comes last.
    QTRY_COMPARE(describe(chat()->occupants(Team)), (QStringList {Ada + ":5", Bob + ":4", Xena + ":6"}));
    // Room addresses are looked up without regard to case, so the upper-case form finds the same
    // three occupants.
    QCOMPARE(chat()->occupants(Team.toUpper()).size(), 3);

    // Joined at the service, with no request from this client: the controller must learn of it
    // from the service's report.
    QVERIFY(
        rooms().occupantJoins(Team, {QStringLiteral("cy@example.net"), QStringLiteral("Cy"), OccupantRecord::Member}));
    QTRY_COMPARE(chat()->occupants(Team).size(), 4);
    QVERIFY(rooms().occupantLeaves(Team, Bob));
    QTRY_COMPARE(describe(chat()->occupants(Team)), (QStringList {Ada + ":5", Xena + ":6", "cy@example.net:4"}));
    // At least one change each for Xena's join, Cy's arrival and Bob's leaving. More are allowed,
    // as the list may arrive in steps.
    QVERIFY(changed.count() >= 3);
    // Bob is already out, so a second departure reports false.
    QVERIFY(!rooms().occupantLeaves(Team, Bob));

    QSignalSpy left(chat(), &XmppChatController::roomLeft);
    chat()->leaveRoom(Team);
    QVERIFY(left.wait());
    // After leaving, the client drops the list altogether, although others are still in the room.
    QVERIFY(chat()->occupants(Team).isEmpty());
    // The service has let Xena go and kept the rest in their order.
    QCOMPARE(describe(rooms().occupants(Team)), (QStringList {Ada + ":5", "cy@example.net:4"}));
}

void TestRoomOperations::kickAndModeratorRightsByRole_data()
{
    QTest::addColumn<bool>("byOwner");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("occupants");

    // The room once both have joined, Xena first and then Yuri. Rows that end in an error expect
    // this list unchanged.
    const QStringList everyone {Ada + ":5", Bob + ":4", Xena + ":6", Yuri + ":4"};
    QTest::newRow("owner kicks a member")
        << true << "kick" << Bob << int(RequestError::NoError) << QStringList {Ada + ":5", Xena + ":6", Yuri + ":4"};
    // Being a moderator does not protect Ada from the owner.
    QTest::newRow("owner kicks a moderator")
        << true << "kick" << Ada << int(RequestError::NoError) << QStringList {Bob + ":4", Xena + ":6", Yuri + ":4"};
    QTest::newRow("member may not kick") << false << "kick" << Bob << int(RequestError::Refused) << everyone;
    QTest::newRow("nobody kicks the owner") << false << "kick" << Xena << int(RequestError::Refused) << everyone;
    // The owner is the actor here, so her rights are not in question and the error is about the
    // missing target: NotFound, not Refused.
    QTest::newRow("kick someone not there") << true << "kick"
                                            << "zed@example.net" << int(RequestError::NotFound) << everyone;
    // Bob's number goes from 4 to 5 while his place in the list stays; the next row takes Ada from
    // 5 to 4.
    QTest::newRow("owner promotes") << true << "promote" << Bob << int(RequestError::NoError)
                                    << QStringList {Ada + ":5", Bob + ":5", Xena + ":6", Yuri + ":4"};
    QTest::newRow("owner demotes") << true << "demote" << Ada << int(RequestError::NoError)
                                   << QStringList {Ada + ":4", Bob + ":4", Xena + ":6", Yuri + ":4"};
    QTest::newRow("member may not promote") << false << "promote" << Bob << int(RequestError::Refused) << everyone;
    // The owner may not give up her own rank this way either, so she stays at 6.
    QTest::newRow("the owner stays owner") << true << "demote" << Xena << int(RequestError::Refused) << everyone;
}

void TestRoomOperations::kickAndModeratorRightsByRole()
{
    QFETCH(bool, byOwner);
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(int, error);
    QFETCH(QStringList, occupants);
    XmppChatController* yuri = signInYuri();
    QVERIFY(yuri);
    QVERIFY(join(chat(), Team));
    QVERIFY(join(yuri, Team));
    // All four must be known to Xena's client before anyone acts, or a late join could be mistaken
    // for an effect of the operation.
    QTRY_COMPARE(chat()->occupants(Team).size(), 4);
    XmppChatController* actor = byOwner ? chat() : yuri;
    QSignalSpy failed(actor, &XmppChatController::roomRequestFailed);
    // Promoting and demoting go out as one kind of request, so both are counted under
    // SetOccupantModerator.
    const Request::Kind kind = operation == "kick" ? Request::KickOccupant : Request::SetOccupantModerator;
    // The log is compared with this count, so that just the one new request is accepted whatever
    // came before.
    const int before = m_Sim.service->requests(kind).size();

    if (operation == "kick")
        actor->kickParticipant(Team, target);
    else if (operation == "promote")
        actor->promoteParticipant(Team, target);
    else
        actor->demoteParticipant(Team, target);

    QTRY_COMPARE(m_Sim.service->requests(kind).size(), before + 1);
    QCOMPARE(m_Sim.service->requests(kind).last().payload.value("occupant").toString(), target);
    if (error != RequestError::NoError) {
        // The spy was set before the operation, but wait() needs the refusal to arrive after this
        // point, that is after the request was seen in the log.
        QVERIFY(failed.wait());
        QCOMPARE(failed.at(0).at(2).value<RequestError>().code, RequestError::Code(error));
    }
    // Client and service must agree. For a refused operation this shows that the client did not
    // change its list ahead of the answer.
    QTRY_COMPARE(describe(chat()->occupants(Team)), occupants);
    QCOMPARE(describe(rooms().occupants(Team)), occupants);
}

void TestRoomOperations::kickedUserHearsWhoDidIt()
{
    XmppChatController* yuri = signInYuri();
    QVERIFY(yuri);
    QVERIFY(join(chat(), Team));
    QVERIFY(join(yuri, Team));
    QSignalSpy kicked(yuri, &XmppChatController::kickedFromRoom);
    QSignalSpy ownerKicked(chat(), &XmppChatController::kickedFromRoom);

    chat()->kickParticipant(Team, Yuri);
    QVERIFY(kicked.wait());
    QCOMPARE(kicked.at(0).at(0).toString(), Team);
    // The signal carries the display name of the one who kicked, not her address.
    QCOMPARE(kicked.at(0).at(1).toString(), QStringLiteral("Xena"));
    // Checked without polling: the list must already be empty when kickedFromRoom has been sent.
    QVERIFY(yuri->occupants(Team).isEmpty());
    QTRY_COMPARE(chat()->occupants(Team).size(), 3);
    // For the others a kick is just a shorter list of occupants; the signal is for the one who was
    // put out.
    QCOMPARE(ownerKicked.count(), 0);
}

void TestRoomOperations::configurationFormTravelsBothWays()
{
    QSignalSpy received(chat(), &XmppChatController::xmppRoomConfigReceived);
    QSignalSpy applied(chat(), &XmppChatController::roomConfigurationApplied);
    chat()->requestRoomConfiguration(Team);
    QVERIFY(received.wait());
    QCOMPARE(received.at(0).at(0).toString(), Team);
    // This is the test's own copy; the edits below reach the service only through
    // roomConfigured().
    RoomForm form = received.at(0).at(1).value<RoomForm>();
    QCOMPARE(form.type(), RoomForm::Form);
    QCOMPARE(field(form, RoomForm::RoomName).toString(), QStringLiteral("Team Room"));
    QCOMPARE(field(form, RoomForm::MembersOnly).toBool(), false);
    QCOMPARE(field(form, RoomForm::MaxHistoryFetch).toInt(), 10);
    QCOMPARE(field(form, RoomForm::PasswordProtected).toBool(), false);
    QCOMPARE(field(form, "FORM_TYPE").toString(), QStringLiteral("http://jabber.org/protocol/muc#roomconfig"));

    // fields() gives access to the form's own entries, so setting a value through the reference
    // changes the form itself. Entries are found by key, so their order does not matter.
    for (RoomForm::Field& entry : form.fields()) {
        if (entry.key() == QLatin1String(RoomForm::RoomName))
            entry.setValue(QStringLiteral("Renamed <Room>"));
        else if (entry.key() == QLatin1String(RoomForm::MembersOnly))
            entry.setValue(true);
        else if (entry.key() == QLatin1String(RoomForm::MaxHistoryFetch))
            entry.setValue(0);
        else if (entry.key() == QLatin1String(RoomForm::PasswordProtected))
            entry.setValue(true);
    }
    // The password is added as a field of the Secret type. It has to reach the room's settings
    // while staying out of both the service's log and the payload of the request.
    RoomForm::Field secret(RoomForm::Field::Secret);
    secret.setKey(QLatin1String(RoomForm::Password));
    secret.setValue(QStringLiteral("s3cret"));
    form.fields().append(secret);
    // The form came in as Form and goes back as Submit, with the fields that were not edited still
    // in it.
    form.setType(RoomForm::Submit);
    chat()->roomConfigured(Team, form);
    QVERIFY(applied.wait());
    const QVariantMap settings = rooms().roomSettings(Team);
    QCOMPARE(settings.value("name").toString(), QStringLiteral("Renamed <Room>"));
    QCOMPARE(settings.value("membersOnly").toBool(), true);
    // Zero is a real setting that must replace the 10 of the fixture, not be taken for a value
    // left out.
    QCOMPARE(settings.value("history").toInt(), 0);
    QCOMPARE(settings.value("password").toString(), QStringLiteral("s3cret"));
    QVERIFY(!SimFixtures::logMentions(*m_Sim.service, QStringLiteral("s3cret")));
    const QVariantMap submitted
        = m_Sim.service->requests(Request::SubmitRoomConfiguration).last().payload.value("form").toMap();
    QVERIFY(!submitted.contains("password"));
    QCOMPARE(submitted.value("name").toString(), QStringLiteral("Renamed <Room>"));
    // The name belongs to the room, not to an account: it changes in the owner's list and in the
    // member's alike.
    QCOMPARE(rooms().rooms(Xena).first().name, QStringLiteral("Renamed <Room>"));
    QCOMPARE(rooms().rooms(Yuri).first().name, QStringLiteral("Renamed <Room>"));
}

void TestRoomOperations::onlyTheOwnerConfigures()
{
    XmppChatController* yuri = signInYuri();
    QVERIFY(yuri);
    QSignalSpy forbidden(yuri, &XmppChatController::roomConfigurationForbidden);
    QSignalSpy received(yuri, &XmppChatController::xmppRoomConfigReceived);
    // Yuri is a member of the room, which is not enough to be shown its form.
    yuri->requestRoomConfiguration(Team);
    QVERIFY(forbidden.wait());
    yuri->roomConfigured(Team, RoomForm::of({{"name", "Taken"}}));
    // Submitting is refused through the same signal as asking, so the count goes to 2. The service
    // has to check the submission itself, since this form was never handed out to him.
    QTRY_COMPARE(forbidden.count(), 2);
    QCOMPARE(received.count(), 0);
    QCOMPARE(rooms().roomSettings(Team).value("name").toString(), QStringLiteral("Team Room"));
}

void TestRoomOperations::memberListAndRemoval()
{
    XmppChatController* yuri = signInYuri();
    QVERIFY(yuri);
    // He must be inside the room first, or his removal from it below would show nothing.
    QVERIFY(join(yuri, Team));
    QSignalSpy members(chat(), &XmppChatController::memberListReceived);
    chat()->requestRoomMembers(Team);
    QVERIFY(members.wait());
    QCOMPARE(members.at(0).at(0).toString(), Team);
    // The list holds the members kept with the room. Xena as the owner and Ada and Bob as mere
    // occupants are not in it.
    QCOMPARE(members.at(0).at(1).toStringList(), QStringList {Yuri});

    chat()->removeParticipantsFromChat(Team, {Yuri});
    QTRY_VERIFY(rooms().roomSettings(Team).value("members").toStringList().isEmpty());
    // A removed member leaves the room too.
    QTRY_VERIFY(yuri->occupants(Team).isEmpty());
    // The service's view is checked as well, so that Yuri is really out and not only missing from
    // his own client's list.
    QVERIFY(!describe(rooms().occupants(Team)).contains(Yuri + ":4"));

    // Only the owner reads the list.
    QSignalSpy failed(yuri, &XmppChatController::roomRequestFailed);
    yuri->requestRoomMembers(Team);
    QVERIFY(failed.wait());
    // One signal serves several requests, so the kind in its second argument tells which of them
    // was refused.
    QCOMPARE(failed.at(0).at(1).value<Request::Kind>(), Request::FetchRoomMembers);
}

void TestRoomOperations::destruction()
{
    XmppChatController* yuri = signInYuri();
    QVERIFY(yuri);
    QVERIFY(join(yuri, Team));
    QSignalSpy refused(yuri, &XmppChatController::roomDestructionFailed);
    yuri->destroyRoom(Team);
    QVERIFY(refused.wait());
    QCOMPARE(refused.at(0).at(0).toString(), Team);
    // A room that exists has settings, so after the refused attempt the map must not be empty; the
    // same test is turned round once the owner has destroyed the room.
    QVERIFY(!rooms().roomSettings(Team).isEmpty());

    QSignalSpy occupants(yuri, &XmppChatController::occupantsChanged);
    chat()->destroyRoom(Team);
    // The fixture gives Xena four rooms, so three are left: the destroyed room goes from her list
    // and the others stay.
    QTRY_COMPARE(chat()->roomCount(), 3);
    // Yuri was inside when the room was destroyed, and his client must clear the list without
    // having asked for anything.
    QTRY_VERIFY(yuri->occupants(Team).isEmpty());
    QVERIFY(rooms().roomSettings(Team).isEmpty());
    QSignalSpy failed(yuri, &XmppChatController::roomJoinFailed);
    yuri->joinRoom(Team);
    QVERIFY(failed.wait());
    // For a client that still knows the address, a destroyed room gives the same answer as one
    // that never existed.
    QCOMPARE(failed.at(0).at(1).value<ChatError::ChatRoomJoinError>(), ChatError::RoomNotExistent);
}

// Runs on a QCoreApplication: there is an event loop for the signals and waits, but no GUI, so
// tests added here must not need windows.
QTEST_GUILESS_MAIN(TestRoomOperations)
#include "tst_room_operations.moc"
