// The participant menus of a room's window by the user's role (owner, moderator, member) and the
// participants chosen, and what their commands ask of the service: a kick never reaches the owner,
// a private group chat leaves out participants without a contact and starts nothing without any.
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/participant_menu_actions.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/leak_check.h"
#include "support/log_capture.h"
#include "support/sim_fixtures.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/rooms_domain.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

#include <memory>

using Participant = Vorn::Data::CommsSessionParticipant;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using ConfigId = Vorn::Configuration::Id;

namespace {

// The room and the addresses of Ada, Bob and Cy are spelled out again in the account JSON of
// joinAs. Change both together, or the waits at the end of joinAs run out.
const QString Room = QStringLiteral("team@rooms.example.net");
const QString Ada = QStringLiteral("ada@example.net"); // a member with a contact
const QString Bob = QStringLiteral("bob@example.net"); // a moderator with a contact
const QString Olga = QStringLiteral("olga@example.net"); // the room's owner, when the user is not
const QString Cy = QStringLiteral("cy@elsewhere.example"); // in the room, in nobody's list

// The entries the menu makes itself; the contact actions follow the provider.
const QStringList OwnEntries {"Dismiss from Chat", "Dismiss All from Chat", "Mute", "Unmute", "Mute All", "Unmute All",
    "Promote to Moderator", "Demote from Moderator", "Private Group Chat", "Private Chat"};

// Keeps the menu's order, and the callers compare whole lists, so a reordered menu fails as surely
// as a missing entry. Separators and contact actions drop out because their texts are not in
// OwnEntries. A null menu gives an empty list.
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    if (menu)
        for (const QAction* action : menu->actions())
            if (OwnEntries.contains(action->text()))
                texts << action->text();
    return texts;
}

// Matches the whole text and returns the first hit, or null when no action carries it. Unlike
// entries, it needs a menu that is not null.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestParticipantMenuActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots by role: initTestCase once at the start, cleanup after every
    // test function and every data row, cleanupTestCase once at the end. The others are the tests.
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void menuByRole_data();
    void menuByRole();
    void dismissNeverKicksTheOwner();
    void privateGroupChatLeavesOutParticipantsWithoutContact();
    void ownMenuWithoutMyRoomOffersCopyOnly();
    void ownMyRoomMenuTakesTheMenuActionsItWasGiven();

private:
    // Signs in as the room's owner, or as a member whom the room then makes what role says; joins
    // the room with Ada, Bob (a moderator) and Cy in it, and waits for the window's participants.
    // A configuration by id when one is given.
    void joinAs(int role, const QMap<int, QString>& config = {});
    Participant* participant(const QString& address) const;
    // Null until joinAs has made the window, so a test calls joinAs before it asks for the menus.
    Utils::Actions::ParticipantMenuActions* actions() const
    {
        return m_Rig->window ? m_Rig->window->participantActions() : nullptr;
    }

    QML::Style m_Style;
    // Handed to the window manager before the window is made; none unless a test sets them.
    QPointer<Providers::MenuActionProvider> m_MenuActions;
    // Owns the simulated service, the session and the window manager of one test. joinAs replaces
    // it and cleanup drops it, so no state passes from one data row to the next.
    std::unique_ptr<CommsWindowRig> m_Rig;
    // Not owned: the guarded pointer turns null by itself when the session object is destroyed.
    QPointer<CommunicationSession> m_Session;
};

void TestParticipantMenuActions::initTestCase()
{
    QML::registerQmlTypes();
}

void TestParticipantMenuActions::cleanup()
{
    m_Rig.reset();
}

// Runs after the last cleanup, when the rig of the last test is already gone.
void TestParticipantMenuActions::cleanupTestCase()
{
    ZARN_VERIFY_NO_LEAKS();
}

void TestParticipantMenuActions::joinAs(int role, const QMap<int, QString>& config)
{
    // Decides two things: the room's owner flag in the JSON, and whether Olga has to join as the
    // owner in the user's place.
    const bool owner = role == Participant::Owner;
    m_Rig = std::make_unique<CommsWindowRig>();
    // Ada and Bob are listed under contacts as well as in the room, Cy only in the room. That
    // difference is what the tests of participants without a contact rest on.
    const QByteArray accounts = SimFixtures::oneAccount(
        SimFixtures::json(QStringLiteral("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'},"
                                         " {'id': 2, 'name': 'Bob', 'im': 'bob@example.net'}],"
                                         " 'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team', 'owner': %1,"
                                         " 'occupants': [{'address': 'ada@example.net', 'name': 'Ada'},"
                                         " {'address': 'bob@example.net', 'name': 'Bob', 'moderator': true},"
                                         " {'address': 'cy@elsewhere.example', 'name': 'Cy'}]}]")
                              .arg(owner ? "true" : "false")
                              .toUtf8()));
    QVERIFY(m_Rig->signInWired(accounts, config));
    // Has to come before getCommsWindow below, because the provider is handed on when the window
    // is made. It is null in all tests but the last.
    m_Rig->manager->setMenuActionProvider(m_MenuActions);
    Vorn::Sim::RoomsDomain& rooms = m_Rig->sim.service->rooms();
    // Olga enters before the user does, so the user never joins a room that lacks its owner.
    if (!owner)
        QVERIFY(rooms.occupantJoins(Room, {Olga, QStringLiteral("Olga"), Vorn::Backend::OccupantRecord::Owner}));
    m_Rig->sim.session->getXmppChatController()->joinRoom(Room);
    // Joining is asynchronous: the session turns up in the list first and gets its chat interface
    // later, hence two waits. The list belongs to a fresh rig, so its last entry is the room just
    // joined.
    QTRY_VERIFY(!m_Rig->controller()->commsList().isEmpty());
    m_Session = m_Rig->controller()->commsList().last();
    QTRY_VERIFY(m_Session->getChatInterface());
    // The JSON can only say owner or not, so a moderator is made by letting the user's own address
    // join again with the higher role. The service calls this Moderator, the participant model
    // Admin.
    if (role == Participant::Admin)
        QVERIFY(rooms.occupantJoins(
            Room, {CommsWindowRig::user(), QStringLiteral("X"), Vorn::Backend::OccupantRecord::Moderator}));
    // The user's own row says what the room made of the user.
    QTRY_VERIFY(m_Session->getParticipants() && m_Session->getParticipants()->getOwnParticipant());
    // The new role arrives with a delay. Without this wait a moderator row could build its menu
    // while the user is still a member.
    QTRY_COMPARE(int(m_Session->getParticipants()->getOwnParticipant()->getChatAffiliation()), role);
    m_Rig->window = m_Rig->manager->getCommsWindow(m_Session);
    QVERIFY(m_Rig->window);
    // Olga is not waited for here, since she is absent when the user is the owner. Tests that
    // choose her wait for her themselves.
    QTRY_VERIFY(participant(Ada) && participant(Bob) && participant(Cy));
}

// Null while there is no session, no model or no row for the address, which lets the callers poll
// it with QTRY_VERIFY.
Participant* TestParticipantMenuActions::participant(const QString& address) const
{
    Vorn::Models::CommsSessionParticipants* model = m_Session ? m_Session->getParticipants() : nullptr;
    return model ? model->getParticipantByAddress(address) : nullptr;
}

// Each row gives the user's role, the addresses chosen and the exact entries expected, in order.
// The mute entries and "Private Chat" are in OwnEntries but in no expected list, so a row also
// fails if one of them appears.
void TestParticipantMenuActions::menuByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("expected");

    const int owner = Participant::Owner;
    const int moderator = Participant::Admin;
    const int member = Participant::Member;
    // Only the owner's rows expect a change of role, and the target decides which: Ada, a member,
    // can be promoted, and Bob, a moderator, demoted.
    QTest::newRow("owner, a member") << owner << QStringList {Ada}
                                     << QStringList {"Dismiss from Chat", "Promote to Moderator"};
    QTest::newRow("owner, a moderator") << owner << QStringList {Bob}
                                        << QStringList {"Dismiss from Chat", "Demote from Moderator"};
    QTest::newRow("moderator, a member") << moderator << QStringList {Ada} << QStringList {"Dismiss from Chat"};
    // A moderator gets no entries against an equal or a higher role, so both this row and the next
    // expect an empty list.
    QTest::newRow("moderator, another moderator") << moderator << QStringList {Bob} << QStringList {};
    QTest::newRow("moderator, the owner") << moderator << QStringList {Olga} << QStringList {};
    QTest::newRow("member, a member") << member << QStringList {Ada} << QStringList {};
    // Two participants switch the menu to its plural entries. Cy has no contact, yet the group
    // chat is still offered: he is left out when the command runs, not when the menu is built.
    QTest::newRow("moderator, two") << moderator << QStringList {Ada, Cy}
                                    << QStringList {"Dismiss All from Chat", "Private Group Chat"};
    QTest::newRow("member, two") << member << QStringList {Ada, Bob} << QStringList {"Private Group Chat"};
}

void TestParticipantMenuActions::menuByRole()
{
    QFETCH(int, role);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expected);
    joinAs(role);
    QList<Participant*> participants;
    for (const QString& address : chosen) {
        // Needed for Olga, whose row joinAs does not wait for. A null participant would otherwise
        // go into the menu.
        QTRY_VERIFY(participant(address));
        participants << participant(address);
    }
    // The caller owns the menu. It is deleted at the end of the function, before cleanup takes
    // down the rig and its window.
    std::unique_ptr<QMenu> menu(actions()->createParticipantMenu(m_Session, participants));
    QVERIFY(menu);
    QCOMPARE(entries(menu.get()), expected);
    // Every entry names the room and the participants it was made for.
    for (const QAction* action : menu->actions()) {
        // Checks all actions, the contact actions included, not just those that entries lets
        // through.
        QCOMPARE(action->property("roomJid").toString(), Room);
        QCOMPARE(action->property("participantids").toList().size(), chosen.size());
    }
}

void TestParticipantMenuActions::dismissNeverKicksTheOwner()
{
    joinAs(Participant::Admin);
    QTRY_VERIFY(participant(Olga));
    // Two participants are chosen only to get the plural entry. The command does not stop at them:
    // Bob is not chosen and is kicked all the same.
    std::unique_ptr<QMenu> menu(actions()->createParticipantMenu(m_Session, {participant(Ada), participant(Olga)}));
    QAction* dismiss = entry(menu.get(), QStringLiteral("Dismiss All from Chat"));
    QVERIFY(dismiss);
    // Must exist before the trigger, so that the message about Cy is caught.
    LogCapture log;
    // The room holds five: the user, Olga, Ada, Bob and Cy. Without the user, the owner and Cy,
    // two kicks remain.
    dismiss->trigger();
    // Everybody but the user and the owner; Cy, known to nobody's list, is only logged.
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::KickOccupant).size(), 2);
    QStringList kicked;
    for (const Vorn::Backend::Request& request : m_Rig->sim.service->requests(Request::KickOccupant))
        kicked << request.payload.value(QStringLiteral("occupant")).toString();
    // The order of the kicks is not part of the test, so the addresses are sorted before they are
    // compared.
    kicked.sort();
    QCOMPARE(kicked, (QStringList {Ada, Bob}));
    bool logged = false;
    for (const QString& line : log.messages(4))
        logged = logged
            || (line.startsWith(QStringLiteral("Participant: "))
                && line.endsWith(QStringLiteral("has no contact linked.")));
    QVERIFY(logged);
    // The first comparison passes as soon as two requests are there. The pause gives a late third
    // one, such as a kick of Olga, time to show up.
    QTest::qWait(50);
    QCOMPARE(m_Rig->sim.service->requests(Request::KickOccupant).size(), 2);
}

void TestParticipantMenuActions::privateGroupChatLeavesOutParticipantsWithoutContact()
{
    joinAs(Participant::Member);
    Participant* cy = participant(Cy);
    QVERIFY(cy);
    // Without a stranger who lacks a contact the test has no subject, so it is skipped rather than
    // failed.
    if (cy->getContact())
        QSKIP("the service gave the stranger a contact");
    // Alone, the stranger starts nothing.
    std::unique_ptr<QMenu> lonely(actions()->createParticipantMenu(m_Session, {cy, nullptr}));
    // The null beside Cy brings the list to two, which the group chat entry needs, and shows that
    // a null participant is passed over.
    entry(lonely.get(), QStringLiteral("Private Group Chat"))->trigger();
    // That nothing is sent cannot be polled for, so the test waits a fixed time and then looks.
    QTest::qWait(50);
    QVERIFY(m_Rig->sim.service->requests(Request::StartChat).isEmpty());

    std::unique_ptr<QMenu> menu(actions()->createParticipantMenu(m_Session, {participant(Ada), cy}));
    entry(menu.get(), QStringLiteral("Private Group Chat"))->trigger();
    // Exactly one also proves that the first menu sent nothing late, so first() below is the
    // request of the second menu.
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::StartChat).size(), 1);
    const QVariantMap payload = m_Rig->sim.service->requests(Request::StartChat).first().payload;
    QCOMPARE(payload.value(QStringLiteral("addresses")).toStringList(), QStringList {Ada});
}

void TestParticipantMenuActions::ownMenuWithoutMyRoomOffersCopyOnly()
{
    joinAs(Participant::Owner);
    QMenu menu;
    // The markup and the line break are there to tell the two clipboard formats apart.
    actions()->addOwnParticipantMenuActions(&menu, m_Session, QStringLiteral("Room <b>4711</b>\nPIN 1"));
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts, QStringList {"Copy"});
    // Takes the first action as it stands, separators included, so "Copy" has to lead the menu.
    menu.actions().first()->trigger();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    // Plain text is copied unchanged. The HTML form escapes the angle brackets, so the bold tag
    // shows as typed, and turns the newline into a line break.
    QCOMPARE(copied->text(), QStringLiteral("Room <b>4711</b>\nPIN 1"));
    QCOMPARE(copied->html(), QStringLiteral("Room &lt;b&gt;4711&lt;/b&gt;<br/>PIN 1"));

    // Without a session nothing is added.
    QMenu empty;
    actions()->addOwnParticipantMenuActions(&empty, nullptr, QStringLiteral("x"));
    QVERIFY(empty.actions().isEmpty());
}

// The guest links and "Configure My Room" come from the application's menu actions, which the window
// manager hands to each window's participant actions; without them the entries are left out.
void TestParticipantMenuActions::ownMyRoomMenuTakesTheMenuActionsItWasGiven()
{
    // Lives until the test function returns, while the rig lasts until cleanup, which runs after
    // that.
    QObject application;
    Providers::MenuActionProvider* menuActions = Providers::MenuActionProvider::create(&application);
    m_MenuActions = menuActions;
    // Calls of the program's own, without a conference bridge: My Room is configured here.
    joinAs(Participant::Owner, {{int(ConfigId::AudioCalls), QStringLiteral("true")}, {361, QStringLiteral("true")}});
    // joinAs has already handed the provider over, so clearing the member here only keeps it from
    // the joinAs of a later test.
    m_MenuActions = nullptr;
    CommunicationSession::Roles roles;
    // The role is set by hand on the joined session, and the check below makes sure that it took
    // effect before any menu is built.
    roles.myRoom = true;
    m_Session->setRoles(roles);
    QVERIFY(m_Session->isMyRoomSession());
    const QStringList invitation {"Copy My Room Invitation", "Email My Room Invitation"};
    const auto texts = [](const QMenu& menu) {
        QStringList shown;
        for (const QAction* action : menu.actions())
            if (!action->isSeparator())
                shown << action->text();
        return shown;
    };

    Vorn::Sessions::SessionManagerBase* session = m_Rig->sim.session.get();
    // What the menu should hold is worked out from the session, so the test follows the fixture:
    // guest links need both the handler and the controller.
    const bool guests = session->guestHandler() && session->myroomController();
    const Vorn::Configuration::Config* config = session->getConfig();
    // Configuring needs audio calls on and both conference bridge flags off. joinAs was given the
    // first as true, and the other two are read as the session has them.
    const bool configure = Vorn::Configuration::flag(config, ConfigId::AudioCalls)
        && !Vorn::Configuration::flag(config, ConfigId::ConferenceBridgeAutoDetect)
        && !Vorn::Configuration::flag(config, ConfigId::RoomsUseConferenceBridge);
    // If neither held, the checks below would only prove that entries are missing, so the test
    // insists on at least one.
    QVERIFY2(guests || configure, "the fixture offers neither guest links nor My Room configuration");
    QMenu given;
    actions()->addOwnParticipantMenuActions(&given, m_Session, QString());
    const QStringList shown = texts(given);
    // The invitation entries come first whatever follows them, so only the first two texts are
    // compared.
    QCOMPARE(shown.mid(0, 2), invitation);
    QAction* copyLink = menuActions->action(Providers::MenuActionId::CopyGuestJoinLink);
    QVERIFY(copyLink);
    // Looks for the provider's own action object, not for its text, and checks both ways: present
    // with guest support, absent without.
    QCOMPARE(given.actions().contains(copyLink), guests);
    QCOMPARE(shown.contains(QStringLiteral("Configure My Room")), configure);

    // Without menu actions only the invitation is offered.
    actions()->setMenuActionProvider(nullptr);
    // A fresh menu, because removing the provider matters only to menus filled afterwards. The
    // configuration is unchanged, so a missing "Configure My Room" is due to the provider alone.
    QMenu bare;
    actions()->addOwnParticipantMenuActions(&bare, m_Session, QString());
    QCOMPARE(texts(bare), invitation);
}

QTEST_MAIN(TestParticipantMenuActions)
#include "tst_participant_menu_actions.moc"
