/*
 * Opens the handler's menus over a simulated, signed-in session, compares their entries as lists
 * of text, and triggers entries to see what reaches the service, the factory or the handler's own
 * signals. A test starts from the session that init() signed in, calls build() with the
 * configuration ids it needs, and usually puts its selection into the shared contact sources.
 * menuOf() then catches the menu carried by openMenu() and keeps it in m_Owned, so several menus
 * can stay open side by side. Requests are recorded as soon as an entry is triggered, while their
 * effects on the models come later and are waited for. cleanup() takes the objects down from the
 * handler towards the session.
 */
#include "Providers/contact_cards.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/chat_room_actions.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/rooms/delete_room_dialog.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "libqml/components/contact_card.h"
#include "support/file_dialog_test_answer.h"
#include "support/media_files.h"
#include "support/menu_text.h"
#include "support/message_window_test_answer.h"
#include "support/settings_store_fixture.h"
#include "support/sim_session.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/smileys.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/presence/presence_data.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using MenuText::describe;
using MenuText::entry;
using Vorn::Actions::Action;
using Vorn::Backend::Request;
using Vorn::Contacts::IContact;
using Vorn::Contacts::IGroup;
using Vorn::Presence::PresenceData;

namespace {

// The data rows lean on these memberships: contact 1 is only in Team, contact 2 in both groups,
// contact 3 in none and a favourite. Contact 2 has no 'im', so menus that include it lack Chat.
// Only the first room is marked as owned. Of the two voice mails v1 is unread, while v2 is a fax
// without an unread flag. Changing any of this changes expected menus far below.
const QByteArray Fixture = SimFixtures::oneAccount(SimFixtures::json(
    "'groups': ['Team', 'Family & Friends'],"
    "'contacts': ["
    " {'id': 1, 'name': 'Ada Lovelace', 'im': 'ada@example.net', 'email': 'ada@example.net',"
    "  'numbers': {'work': '+49 30 1234'}, 'groups': ['Team']},"
    " {'id': 2, 'name': 'Bob Builder', 'numbers': {'mobile': '+49 170 5555'}, 'groups': ['Team', 'Family & Friends']},"
    " {'id': 3, 'name': 'Cleo', 'im': 'cleo@example.net', 'favourite': true}],"
    "'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team Room', 'owner': true},"
    " {'jid': 'lobby@rooms.example.net', 'name': 'Lobby'}],"
    "'history': ["
    " {'type': 'call', 'id': 'm1', 'address': '+1 555 0100', 'time': '2026-12-01T09:00:00Z', 'missed': true},"
    " {'type': 'voicemail', 'id': 'v1', 'address': '+1 555 0101', 'time': '2026-12-01T09:10:00Z', 'unread': true},"
    " {'type': 'voicemail', 'id': 'v2', 'address': '+1 555 0102', 'time': '2026-12-01T09:20:00Z', 'fax': true}]"));

// The menu's entries above its first separator.
QStringList headOf(const QStringList& entries)
{
    // With no separator the index is -1 and the whole list is the head. A separator in first place
    // would give an empty head.
    const int separator = entries.indexOf(QStringLiteral("-"));
    return separator < 0 ? entries : QStringList(entries.mid(0, separator));
}

// A provider configuration with the given ids set to "true".
std::unique_ptr<Vorn::Configuration::Config> configWith(const QList<int>& ids)
{
    // Id 361 is set in every configuration made here, and the caller's ids are added to it:
    // configWith({62, 85}) holds 361, 62 and 85, and an id left out has no element at all.
    QString xml = QStringLiteral("<configuration name=\"A\"><value id=\"361\">true</value>");
    for (int id : ids)
        xml += QStringLiteral("<value id=\"%1\">true</value>").arg(id);
    xml += QStringLiteral("</configuration>");
    // The UTF-8 bytes stay in a named local because Use() receives a bare pointer and a length. A
    // temporary would be gone at the end of its own statement.
    const QByteArray bytes = xml.toUtf8();
    return std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Use(bytes.constData(), size_t(bytes.size())), QString());
}

// The factory with the group slots that the group menu's entries reach by name (the menu is built a
// layer below the factory); the handler's own entries reach the factory's slots themselves.
class RecordingFactory : public Providers::Factory
{
    Q_OBJECT
public:
    using Providers::Factory::Factory;

    // One line per call, as "<slot> <contact id> <entry data>", in the order the slots ran. Tests
    // that expect the service to be asked directly check that this stays empty.
    QStringList calls;

public slots:
    // These two must stay slots with exactly these names. A connection made by name is resolved at
    // run time, so a renamed slot would still compile and simply never be called.
    void editGroupTriggered() { record("edit"); }
    void removeGroupTriggered() { record("removeGroup"); }

private:
    // Reads the target from the action that fired rather than from arguments, which is how the
    // entries carry it.
    void record(const char* what)
    {
        // sender() is only set while a slot runs from a signal, so these slots can't be called
        // directly. An action without CONTACT_ID gives an empty middle field: editing group 5 is
        // recorded as "edit  5", with two spaces, and groupMenu() compares against just that.
        auto* action = qobject_cast<QAction*>(sender());
        calls << QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(what), action->property("CONTACT_ID").toString(), action->data().toString());
    }
};

} // namespace

// Data rows count as separate runs: Qt Test calls init() and cleanup() around each one, so rows
// never share a session or requests. build() is left to the tests because the configuration
// differs from test to test and some change the session before it.
class TestMenuHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contactMenu_data();
    void contactMenu();
    void historyMenu_data();
    void historyMenu();
    void markAsViewedResetsTheEntry();
    void voiceMailMenu_data();
    void voiceMailMenu();
    void voiceMailEntriesAskTheService_data();
    void voiceMailEntriesAskTheService();
    void voiceMailMediaEntries_data();
    void voiceMailMediaEntries();
    void voiceMailEntriesPlayPauseAndSave();
    void groupEntriesCarryTheirTargets();
    void groupMenu_data();
    void groupMenu();
    void movingAGroupAsksTheService();
    void searchFieldAndTextFieldMenus();
    void addMenu_data();
    void addMenu();
    void configurationMenus_data();
    void configurationMenus();
    void configureMyRoomSetsTheTabOnlyWhenChosen();
    void ownContactMenuFollowsPresence();
    void ownContactMenuOffersAvailability_data();
    void ownContactMenuOffersAvailability();
    void buttonsFollowTheConfiguration_data();
    void buttonsFollowTheConfiguration();
    void oneTriggerPerClick();
    void applicationMenuReplacesTheOpenOne();
    void contextEntriesBelongToTheirMenu();
    void popUpMenuVisibleFollowsTheMenu();
    void roomActionsReachTheService_data();
    void roomActionsReachTheService();
    void roomEntriesKeepTheirRoom();
    void deletingARoomAsksFirst();
    void addRoomFollowsTheConfigurationAndTheChatService_data();
    void addRoomFollowsTheConfigurationAndTheChatService();

private:
    // Needs the session that init() signed in. The ids go only into the menus' configuration, not
    // into the one the session signed in with.
    void build(const QList<int>& configIds = {});
    // The session's history model, call logs loaded; the test owns it.
    Vorn::Models::Timeline* timeline();
    // Makes a fresh history on each call, and the returned entry belongs to that history. It is
    // valid until m_Owned is cleared, and two calls give entries of two different models.
    Vorn::Models::TimelineEntry* historyEntry(const QString& id);
    // The menu of the next openMenu() the action emits; the test owns it.
    QMenu* menuOf(const std::function<void()>& open);
    // The pointer is the contact manager's, so don't put it into m_Owned. Ids 1 to 3 come from the
    // fixture, and 0 is the user's own contact.
    IContact* contact(int id) const { return m_Sim.session->contactsManager()->getContact(id); }
    // A voice mail of the service's with the demo's 6-second recording, as the history shows it.
    Vorn::Models::TimelineEntryVoiceMail* voiceMail(const QString& id, bool unread);

    // Handler, factory and helpers are given raw pointers to one another, so the order in which
    // these members go matters. cleanup() resets them explicitly rather than leaving it to the
    // destructor, which would run only once, after the last test.
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    SimSession m_Sim;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<QObject> m_Application;
    // Not owned through this pointer: build() creates it with m_Application, and it must not be
    // used after cleanup() has reset that object.
    Providers::MenuActionProvider* m_MenuActions = nullptr;
    std::unique_ptr<RecordingFactory> m_Factory;
    std::unique_ptr<Vorn::Actions::ContactSourceComposite> m_ContactSources;
    std::unique_ptr<Vorn::Actions::ActiveCommsSourceComposite> m_ActiveSources;
    std::unique_ptr<Utils::WindowManagerChatHelper> m_ChatHelper;
    std::unique_ptr<Utils::ChatRoomActions> m_RoomActions;
    std::unique_ptr<Utils::MenuHandler> m_Handler;
    // Holds the menus, histories and entries a test made, deleted through QObject's virtual
    // destructor. Tests clear it early when menus must go before a local they were opened for, or
    // when the deletion itself is under test.
    std::vector<std::unique_ptr<QObject>> m_Owned;
};

void TestMenuHandler::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    // The clipboard is shared by the whole process, so text from an earlier test would linger.
    // searchFieldAndTextFieldMenus() expects no Paste entry until it has put text there itself.
    QGuiApplication::clipboard()->clear();
    m_Sim.load(Fixture);
    // The session offers calls, video and shares; the menus' own configuration is build()'s.
    m_Sim.config
        = SimFixtures::config(QStringLiteral("A"), SimFixtures::withTelephony({{361, QStringLiteral("true")}}));
    // The configuration has to be in place by now, since the session is created with it. A test
    // that needs another one drops the session and signs in again, as
    // ownContactMenuOffersAvailability() does.
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
}

void TestMenuHandler::cleanup()
{
    // The handler goes first because it was given pointers to nearly everything below it. The room
    // actions go before the chat helper they use, the factory before the session, and the
    // configuration after the sources built on it.
    m_Handler.reset();
    m_RoomActions.reset();
    m_ChatHelper.reset();
    m_Owned.clear();
    m_ContactSources.reset();
    m_ActiveSources.reset();
    m_Factory.reset();
    m_Application.reset();
    m_Sim.reset();
    m_Config.reset();
    m_Settings.reset();
}

void TestMenuHandler::build(const QList<int>& configIds)
{
    // Made first because both source composites and the handler receive it as a raw pointer. It
    // has to outlive them, which cleanup() sees to.
    m_Config = configWith(configIds);
    Vorn::Sessions::SessionManager* session = m_Sim.session.get();
    m_Application = std::make_unique<QObject>();
    m_MenuActions = Providers::MenuActionProvider::create(m_Application.get());
    m_MenuActions->retranslateActions();
    // The recording subclass stands in for the plain factory, so requests still go to the
    // simulated service while the group slots reached by name are noted in its calls.
    m_Factory = std::make_unique<RecordingFactory>(session, session->contactsManager(), nullptr, nullptr);
    m_ContactSources = std::make_unique<Vorn::Actions::ContactSourceComposite>(m_Config.get(), nullptr);
    m_ActiveSources = std::make_unique<Vorn::Actions::ActiveCommsSourceComposite>(m_Config.get(), QString(), nullptr);
    Vorn::Controllers::XmppChatController* chat = session->getXmppChatController();
    QVERIFY(chat);
    // The order follows the constructor arguments: the chat helper is initialised with the
    // factory, the room actions take the chat helper, and the handler takes them all.
    m_ChatHelper = std::make_unique<Utils::WindowManagerChatHelper>(nullptr, nullptr);
    m_ChatHelper->Initialize(session->contactsManager(), session, m_Factory.get(), Vorn::Models::SmileysPtr());
    m_RoomActions = std::make_unique<Utils::ChatRoomActions>(
        session->getCommsSessionController(), chat, m_ChatHelper.get(), nullptr);
    m_Handler = std::make_unique<Utils::MenuHandler>(session, m_Factory.get(), m_MenuActions, m_Config.get(),
        m_ActiveSources.get(), m_ContactSources.get(), m_RoomActions.get(), nullptr, nullptr);
}

QMenu* TestMenuHandler::menuOf(const std::function<void()>& open)
{
    // The spy has to exist before open() runs, because the signal is emitted during that call. A
    // new spy per call means menus opened earlier are not counted.
    QSignalSpy opened(m_Handler.get(), &Utils::MenuHandler::openMenu);
    open();
    // No menu and more than one both give null, so callers that check the pointer also check that
    // a single request opened a single menu.
    if (opened.count() != 1)
        return nullptr;
    auto* menu = opened.at(0).at(0).value<QMenu*>();
    // The menu now lives until m_Owned is cleared, even when the caller ignores the result. Tests
    // rely on this to keep an older menu open beside a newer one.
    m_Owned.emplace_back(menu);
    return menu;
}

void TestMenuHandler::contactMenu_data()
{
    // In the expected lists "-" is a separator, " >" marks a submenu whose entries follow with two
    // spaces of indent, and "(disabled)" marks an entry that is shown but can't be chosen.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("expected");

    // Contact 1 is in Team alone, so Team can only be left and Family & Friends only be joined.
    // Its e-mail address brings Email. The next row's contact has neither 'im' nor e-mail, and
    // Chat, Email and Unsubscribe are missing there.
    QTest::newRow("contact with chat, number and e-mail")
        << QList<int> {1} << false
        << QStringList {"Call", "Chat", "Video Call", "-", "Add to Group >", "  Family & Friends",
               "Remove from Group >", "  Team", "View Profile", "Edit Profile", "Call from Phone", "Email",
               "Set as Favorite", "Unsubscribe", "Delete Contact"};
    // Nothing is left to join when the contact is in both groups. The submenu stays as a disabled
    // entry instead of disappearing, and the reverse holds for a contact in no group.
    QTest::newRow("number only, in every group")
        << QList<int> {2} << false
        << QStringList {"Call", "Video Call", "-", "Add to Group > (disabled)", "Remove from Group >", "  Team",
               "  Family & Friends", "View Profile", "Edit Profile", "Call from Phone", "Set as Favorite",
               "Delete Contact"};
    QTest::newRow("favourite in no group")
        << QList<int> {3} << false
        << QStringList {"Call", "Chat", "Video Call", "-", "Add to Group >", "  Team", "  Family & Friends",
               "Remove from Group > (disabled)", "View Profile", "Edit Profile", "Call from Phone",
               "Remove from Favorites", "Unsubscribe", "Delete Contact"};
    QTest::newRow("read-only list") << QList<int> {1} << true
                                    << QStringList {"Call", "Chat", "Video Call", "-", "Add to Group > (disabled)",
                                           "Remove from Group > (disabled)", "View Profile", "Edit Profile",
                                           "Call from Phone", "Email", "Set as Favorite", "Unsubscribe",
                                           "Delete Contact"};
    // Several contacts: no command that acts on one person (profile, favourite, subscription, deletion).
    QTest::newRow("two contacts with a group in common")
        << QList<int> {1, 2} << false
        << QStringList {"Call", "Video Call", "Call from Phone", "-", "Add to Group >", "  Family & Friends",
               "Remove from Group >", "  Team", "-", "Delete Contacts"};
    // For several contacts, Add lists groups that at least one of them is not in, and Remove lists
    // those they share. Contact 1 is in Team and contact 3 in none, so both groups can be added
    // and none removed. With 1 and 2, Team is shared and only Family & Friends can be added.
    QTest::newRow("two contacts with no group in common")
        << QList<int> {1, 3} << false
        << QStringList {"Call", "Chat", "Video Call", "Call from Phone", "-", "Add to Group >", "  Team",
               "  Family & Friends", "Remove from Group > (disabled)", "-", "Delete Contacts"};
    // A read-only list takes both group submenus away from a multiple selection, whereas the
    // single contact above keeps them disabled.
    QTest::newRow("two contacts, read-only") << QList<int> {1,
        3} << true << QStringList {"Call", "Chat", "Video Call", "Call from Phone", "-", "Delete Contacts (disabled)"};
}

void TestMenuHandler::contactMenu()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, expected);
    build();
    // Set before the menu is opened, as the entries' enabled state is compared without reopening
    // it.
    m_Sim.session->contactsManager()->setReadOnlyMode(readOnly);
    QList<Vorn::Actions::Source*> sources;
    for (int id : selected)
        sources << contact(id);
    // The handler takes no contact as argument: showPopupMenu() works on whatever these sources
    // hold at the time.
    m_ContactSources->setSources(sources);

    QMenu* menu = menuOf([this] { m_Handler->showPopupMenu(); });
    QVERIFY(menu);
    QCOMPARE(describe(menu), expected);
    // menuOf() has put the menu under a unique_ptr. A parent would own it too and delete it a
    // second time.
    QVERIFY(!menu->parent());
}

void TestMenuHandler::historyMenu_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("newComms");
    QTest::addColumn<QStringList>("expected");

    // newComms alone adds "Mark as Viewed" and its separator, and the rest equals the next row.
    // Add Contact appears because the number belongs to no contact in the fixture.
    QTest::newRow("new missed call from an unknown number")
        << int(Vorn::History::Record::Call) << "+1 555 0100" << true
        << QStringList {"Mark as Viewed", "-", "Call", "Add Contact", "Call from Phone", "-", "Copy Phone Number"};
    QTest::newRow("seen call from an unknown number")
        << int(Vorn::History::Record::Call) << "+1 555 0100" << false
        << QStringList {"Call", "Add Contact", "Call from Phone", "-", "Copy Phone Number"};
    // The contact's own actions, without favourites or deletion.
    QTest::newRow("chat with a contact") << int(Vorn::History::Record::Chat) << "ada@example.net" << false
                                         << QStringList {"Call", "Chat", "Video Call", "-", "View Profile",
                                                "Edit Profile", "Call from Phone", "Copy Phone Number"};
}

void TestMenuHandler::historyMenu()
{
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(bool, newComms);
    QFETCH(QStringList, expected);
    build();
    Vorn::History::Record record;
    record.type = Vorn::History::Record::Type(type);
    record.address = address;
    // One column feeds both flags of the record and is passed to showPopupMenu() again below, so
    // the entry and the caller agree on whether it is new.
    record.unread = newComms;
    record.missed = newComms;
    auto* entry
        = new Vorn::Models::TimelineEntry(record, m_Sim.session->contactsManager()->getContactByJid(address), nullptr);
    m_Owned.emplace_back(entry);
    m_ContactSources->setSources({entry});

    QMenu* menu = menuOf([this, newComms] { m_Handler->showPopupMenu(true, newComms); });
    QVERIFY(menu);
    QCOMPARE(describe(menu), expected);
}

Vorn::Models::Timeline* TestMenuHandler::timeline()
{
    Vorn::Sessions::SessionManager* session = m_Sim.session.get();
    // Built on the session's records and request channel, so marking an entry sends a request to
    // the simulated service instead of just changing the model.
    auto* history = new Vorn::Models::Timeline(
        session->contactsManager(), nullptr, session->historyRecords(), session->getRequestChannel(), nullptr);
    m_Owned.emplace_back(history);
    // Closes the loop back from the service: a record it reports as changed is passed into this
    // history. Without the connection the entries would keep their old state and the waits on
    // hasNewComms() would time out.
    connect(
        session, &Vorn::Sessions::SessionManager::historyRecordChanged, history, &Vorn::Models::Timeline::changeRecord);
    // The missed call only joins the two voice mails once the call logs are fetched, which gives
    // the three rows waited for next.
    history->fetchCallLogs();
    // QTRY_COMPARE leaves with a bare return on failure, which does not compile in a function that
    // returns a pointer. The lambda gives it a void function to leave. A timeout is still recorded
    // as a failure, but the history is returned all the same.
    [&] { QTRY_COMPARE(history->rowCount(), 3); }();
    return history;
}

Vorn::Models::TimelineEntry* TestMenuHandler::historyEntry(const QString& id)
{
    Vorn::Models::Timeline* history = timeline();
    return history->entryAt(history->rowOf(id));
}

// The entry changes once the service has it seen.
void TestMenuHandler::markAsViewedResetsTheEntry()
{
    build();
    Vorn::Models::TimelineEntry* call = historyEntry(QStringLiteral("m1"));
    QVERIFY(call);
    m_ContactSources->setSources({call});
    QMenu* menu = menuOf([this] { m_Handler->showPopupMenu(true, true); });
    // Opening the menu must not mark the call by itself. The change may only follow from the
    // entry.
    QVERIFY(call->hasNewComms());
    entry(menu, QStringLiteral("Mark as Viewed"))->trigger();
    QTRY_VERIFY(!call->hasNewComms());
    const QList<Request> asked = m_Sim.service->requests(Request::SetHistoryUnread);
    // Exactly one request for one click, naming only this entry. A second connection to the same
    // action would show here as two.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().payload.value("ids").toStringList(), QStringList {"m1"});
    QCOMPARE(asked.first().payload.value("unread").toBool(), false);
}

void TestMenuHandler::voiceMailMenu_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("newComms");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a new voice mail") << QStringList {"v1"} << true
                                      << QStringList {"Play", "Mark as Viewed", "Save As...", "Delete"};
    // v2 has no unread flag in the fixture, so it counts as seen and is offered "Mark as New".
    // Being a fax it gets "Open" where a recording gets "Play".
    QTest::newRow("a fax seen") << QStringList {"v2"} << false
                                << QStringList {"Open", "Mark as New", "Save As...", "Delete"};
    // With several selected both marking entries are offered whatever newComms says. This row and
    // the next differ in the flag and in the order, not in the result.
    QTest::newRow("two voice mails, one new") << QStringList {
        "v1", "v2"} << true << QStringList {"Mark Selected Viewed", "Mark Selected New", "Delete Selected"};
    QTest::newRow("two voice mails seen") << QStringList {
        "v2", "v1"} << false << QStringList {"Mark Selected Viewed", "Mark Selected New", "Delete Selected"};
    // A voice mail after a call: the call's entries.
    QTest::newRow("a call first") << QStringList {"m1", "v1"} << true << QStringList {"Mark as Viewed"};
}

// The history entries above the platform's actions, a separator between them.
void TestMenuHandler::voiceMailMenu()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, newComms);
    QFETCH(QStringList, expected);
    build();
    Vorn::Models::Timeline* history = timeline();
    QList<Vorn::Actions::Source*> sources;
    for (const QString& id : ids)
        sources << history->entryAt(history->rowOf(id));
    // The order of the ids is kept, and it matters: the first source decides the kind of head
    // entries, as the row with a call before a voice mail shows.
    m_ContactSources->setSources(sources);

    QMenu* menu = menuOf([this, newComms] { m_Handler->showPopupMenu(true, newComms); });
    QVERIFY(menu);
    const QStringList entries = describe(menu);
    QCOMPARE(headOf(entries), expected);
    // Beyond the head there must be a separator and at least one more entry. Four expected entries
    // therefore need six or more in the whole menu.
    QVERIFY(entries.size() > expected.size() + 1);
    // Several sources are selected in some rows, but voice mails are no contacts, so the contact
    // menu's deletion must not slip in.
    QVERIFY(!entries.contains(QStringLiteral("Delete Contacts")));
}

void TestMenuHandler::voiceMailEntriesAskTheService_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("text");
    // What the service was asked, one request per entry: "<ids> <unread>".
    QTest::addColumn<QStringList>("asked");
    // True where the entry is answered by the handler's deleteVoiceMails signal. The service is
    // then asked nothing and the asked column stays empty.
    QTest::addColumn<bool>("deletes");

    QTest::newRow("mark as new") << QStringList {"v2"} << "Mark as New" << QStringList {"v2 true"} << false;
    QTest::newRow("mark as viewed") << QStringList {"v1"} << "Mark as Viewed" << QStringList {"v1 false"} << false;
    // v1 is unread and v2 is seen, so only v1 needs a request to become viewed. For "Mark Selected
    // New" it is the other way round, and only v2 is asked about.
    QTest::newRow("mark selected viewed")
        << QStringList {"v1", "v2"} << "Mark Selected Viewed" << QStringList {"v1 false"} << false;
    QTest::newRow("mark selected new") << QStringList {"v1", "v2"} << "Mark Selected New" << QStringList {"v2 true"}
                                       << false;
    QTest::newRow("delete") << QStringList {"v1"} << "Delete" << QStringList {} << true;
    QTest::newRow("delete selected") << QStringList {"v1", "v2"} << "Delete Selected" << QStringList {} << true;
}

// Entries already in the state asked for are not asked about; deletion goes to the window.
void TestMenuHandler::voiceMailEntriesAskTheService()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, text);
    QFETCH(QStringList, asked);
    QFETCH(bool, deletes);
    build();
    Vorn::Models::Timeline* history = timeline();
    QList<Vorn::Actions::Source*> sources;
    for (const QString& id : ids)
        sources << history->entryAt(history->rowOf(id));
    m_ContactSources->setSources(sources);
    QSignalSpy deleting(m_Handler.get(), &Utils::MenuHandler::deleteVoiceMails);

    // Passes the first entry's real state, since the label depends on it: for v2 that is false,
    // which gives the "Mark as New" its row looks for.
    QMenu* menu
        = menuOf([&] { m_Handler->showPopupMenu(true, history->entryAt(history->rowOf(ids.first()))->hasNewComms()); });
    QVERIFY(entry(menu, text));
    entry(menu, text)->trigger();
    QCOMPARE(deleting.count(), deletes ? 1 : 0);
    QStringList requests;
    for (const Request& request : m_Sim.service->requests(Request::SetHistoryUnread)) {
        // Ids sent together would be joined as "v1,v2 false", so a row that expects "v1 false"
        // also proves that v2 was left out of the request.
        requests << request.payload.value("ids").toStringList().join(",") + " "
                + (request.payload.value("unread").toBool() ? "true" : "false");
    }
    QCOMPARE(requests, asked);
    // The requests have been compared by now, but the entries follow only when the service
    // answers. "v2 true" is split at its space into the id v2 and the state true, and that entry
    // is then waited for.
    for (const QString& line : asked) {
        const QString id = line.section(' ', 0, 0);
        const bool unread = line.section(' ', 1) == QLatin1String("true");
        QTRY_COMPARE(history->entryAt(history->rowOf(id))->hasNewComms(), unread);
    }
}

Vorn::Models::TimelineEntryVoiceMail* TestMenuHandler::voiceMail(const QString& id, bool unread)
{
    Vorn::History::Record record;
    record.type = Vorn::History::Record::VoiceMail;
    record.id = id;
    record.address = QStringLiteral("+1 555 0100");
    // The date and time reappear in the name the save dialog offers, "Voicemail 2026-12-03
    // 08-00.wav", so voiceMailEntriesPlayPauseAndSave() depends on them.
    record.time = QDateTime(QDate(2026, 12, 3), QTime(8, 0), Qt::UTC);
    record.unread = unread;
    record.media = MediaFiles::demoMedia(QStringLiteral("voicemail_2.wav"));
    // The service gets the record as well, under the signed-in account, so that it knows the id
    // when the entry asks for its recording. An entry built here alone would be unknown to it.
    m_Sim.service->history().addRecord(QStringLiteral("x@example.net"), record);
    auto* entry = new Vorn::Models::TimelineEntryVoiceMail(
        record, nullptr, m_Sim.session->contactsManager()->requestChannel(), nullptr);
    m_Owned.emplace_back(entry);
    return entry;
}

void TestMenuHandler::voiceMailMediaEntries_data()
{
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("expected");

    // The number belongs to no contact, so these are the entries for an unknown caller. They
    // follow the voice mail entries after a separator.
    const QStringList platform {"Call", "Add Contact", "Call from Phone", "-", "Copy Phone Number"};
    QTest::newRow("heard") << false << false << 1
                           << QStringList {"Play", "Mark as New", "Save As...", "Delete", "-"} + platform;
    QTest::newRow("new") << true << false << 1
                         << QStringList {"Play", "Mark as Viewed", "Save As...", "Delete", "-"} + platform;
    // While the recording is on its way only Play is blocked. Marking, saving and deleting stay
    // available.
    QTest::newRow("loading") << false << true << 1
                             << QStringList {"Play (disabled)", "Mark as New", "Save As...", "Delete", "-"} + platform;
    // Two: only the calls; adding and copying a number are for one.
    QTest::newRow("two selected") << true << false << 2
                                  << QStringList {"Mark Selected Viewed", "Mark Selected New", "Delete Selected", "-",
                                         "Call", "Call from Phone"};
}

void TestMenuHandler::voiceMailMediaEntries()
{
    QFETCH(bool, unread);
    QFETCH(bool, loading);
    QFETCH(int, selected);
    QFETCH(QStringList, expected);
    build();
    QList<Vorn::Actions::Source*> sources;
    // The ids vm0 and vm1 keep the records apart in the service's history.
    for (int i = 0; i < selected; ++i)
        sources << voiceMail(QStringLiteral("vm%1").arg(i), unread);
    m_ContactSources->setSources(sources);
    // The fetch is put on hold before it is asked for, so the entry is still loading when the menu
    // opens. In the reverse order the answer could arrive first and Play would be enabled again.
    if (loading) {
        m_Sim.service->hold(Request::FetchVoiceMailMedia);
        qobject_cast<Vorn::Models::TimelineEntryVoiceMail*>(sources.first())->downloadMedia();
    }
    QMenu* menu = menuOf([this, unread] { m_Handler->showPopupMenu(true, unread); });
    QVERIFY(menu);
    QCOMPARE(describe(menu), expected);
}

void TestMenuHandler::voiceMailEntriesPlayPauseAndSave()
{
    MediaFiles::usePlugin();
    build();
    Vorn::Models::TimelineEntryVoiceMail* message = voiceMail(QStringLiteral("vm"), false);
    m_ContactSources->setSources({message});
    entry(menuOf([this] { m_Handler->showPopupMenu(true, false); }), QStringLiteral("Play"))->trigger();
    // Fetching the recording and starting the player happen in the background and can take longer
    // than the five seconds QTRY_COMPARE allows by default, hence the longer limit here and below.
    QTRY_COMPARE_WITH_TIMEOUT(message->getMediaState(), int(Vorn::Models::TimelineEntryVoiceMail::MediaPlaying), 20000);
    // Opened anew while the recording plays: the first entry is chosen from the playback state at
    // opening, so "Play" has become "Pause".
    QMenu* playing = menuOf([this] { m_Handler->showPopupMenu(true, false); });
    QCOMPARE(describe(playing).first(), QStringLiteral("Pause"));
    entry(playing, QStringLiteral("Pause"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(message->getMediaState(), int(Vorn::Models::TimelineEntryVoiceMail::MediaPaused), 20000);

    // Save As asks where once the menu is gone, then the entry writes its copy there.
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("message.wav"));
    Dialogs::FileDialogTestAnswer answer;
    answer.choose(path);
    QSignalSpy saved(message, &Vorn::Models::TimelineEntryVoiceMail::mediaSaved);
    entry(menuOf([this] { m_Handler->showPopupMenu(true, false); }), QStringLiteral("Save As..."))->trigger();
    // Triggering returns before a dialog has been shown. After the wait for mediaSaved there has
    // been exactly one, so the dialog is opened later from the event loop and not from within the
    // menu's own handling.
    QCOMPARE(answer.shown().size(), 0);
    QVERIFY(saved.wait(20000));
    QCOMPARE(answer.shown().size(), 1);
    QVERIFY(answer.shown().first().acceptMode == QFileDialog::AcceptSave);
    // Only the end is compared, because the selected file carries its directory in front.
    QVERIFY(answer.shown().first().selectedFiles.value(0).endsWith(QLatin1String("Voicemail 2026-12-03 08-00.wav")));
    // The test seam's answer keeps the dialog's offered name: the copy lands where the dialog said.
    const QString written = saved.first().first().toString();
    // Compares directories and leaves the file name out, since the copy is not called
    // "message.wav". The size check below then shows that the whole recording was written.
    QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(path).absolutePath());
    QFile copy(written);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.size(), message->getMediaFileSize());
}

void TestMenuHandler::groupEntriesCarryTheirTargets()
{
    build();
    // Contact 2 is in both groups, so "Team" and "Family & Friends" can only be found under Remove
    // from Group, and triggering them must ask for removal.
    m_ContactSources->setSources({contact(2)});
    QMenu* single = menuOf([this] { m_Handler->showPopupMenu(); });
    Vorn::Contacts::Contacts* manager = m_Sim.session->contactsManager().data();
    const int team = manager->getGroupByName(QStringLiteral("Team"))->getId();
    entry(single, QStringLiteral("Team"))->trigger();
    // A second menu is opened while the first still exists. If opening added connections to shared
    // actions, the clicks would be sent more than once and the count of two below would not hold.
    QMenu* again = menuOf([this] { m_Handler->showPopupMenu(); });
    QVERIFY(entry(again, QStringLiteral("Family & Friends")));
    entry(again, QStringLiteral("Family & Friends"))->trigger();
    // The factory asked the service, once per click, for the contact and group of the entry.
    const QList<Request> left = m_Sim.service->requests(Request::RemoveFromGroup);
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.first().payload.value("id").toInt(), 2);
    QCOMPARE(left.first().payload.value("group").toString(), QStringLiteral("Team"));
    QCOMPARE(left.last().payload.value("group").toString(), QStringLiteral("Family & Friends"));
    QVERIFY(m_Sim.service->requests(Request::AddToGroup).isEmpty());
    // The same label now stands under Add to Group, because contact 3 is in no group. The submenu
    // an entry belongs to decides the request, not its text.
    m_ContactSources->setSources({contact(3)});
    entry(menuOf([this] { m_Handler->showPopupMenu(); }), QStringLiteral("Team"))->trigger();
    const QList<Request> joined = m_Sim.service->requests(Request::AddToGroup);
    QCOMPARE(joined.size(), 1);
    QCOMPARE(joined.first().payload.value("id").toInt(), 3);
    QCOMPARE(joined.first().payload.value("group").toString(), QStringLiteral("Team"));
    // The contact entries use the factory's own slots. The recording slots are only for the group
    // menu, so nothing may have arrived there.
    QVERIFY(m_Factory->calls.isEmpty());

    // With several contacts the handler sends no request of its own for these entries. It emits
    // signals instead: the one for adding carries the group's id, and the one for deleting leaves
    // the work to whoever is connected.
    m_ContactSources->setSources({contact(1), contact(3)});
    QMenu* several = menuOf([this] { m_Handler->showPopupMenu(); });
    QSignalSpy added(m_Handler.get(), &Utils::MenuHandler::addContactsToGroup);
    QSignalSpy deleted(m_Handler.get(), &Utils::MenuHandler::removeContactsTriggered);
    entry(several, QStringLiteral("Team"))->trigger();
    entry(several, QStringLiteral("Delete Contacts"))->trigger();
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), team);
    QCOMPARE(deleted.count(), 1);
}

void TestMenuHandler::groupMenu_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("expected");

    // A group is offered only the moves that change its place: the first can go down or last, the
    // last up or first. With two user groups these are the two possible cases.
    QTest::newRow("the first group") << "Team" << false
                                     << QStringList {"Edit Team", "Remove Team", "-", "Move Down", "Move Last"};
    QTest::newRow("the last group, an \"&\" in its name")
        << "Family & Friends" << false
        << QStringList {"Edit Family & Friends", "Remove Family & Friends", "-", "Move First", "Move Up"};
    // Here and for the favourites an empty menu is still opened. That differs from "All Contacts",
    // for which openMenu() is not emitted at all.
    QTest::newRow("read-only") << "Team" << true << QStringList {};
    QTest::newRow("favourites") << "Favorites" << false << QStringList {};
}

void TestMenuHandler::groupMenu()
{
    QFETCH(QString, group);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, expected);
    build();
    Vorn::Contacts::Contacts* manager = m_Sim.session->contactsManager().data();
    manager->setReadOnlyMode(readOnly);
    // The favourites group is fetched through its own accessor and not by its name, which is a
    // label here.
    IGroup* target
        = group == QLatin1String("Favorites") ? manager->getFavouritesGroup() : manager->getGroupByName(group);
    QMenu* menu = menuOf([this, target] { m_Handler->popupGroupMenu(QVariant::fromValue<QObject*>(target)); });
    QVERIFY(menu);
    QCOMPARE(describe(menu), expected);
    if (!expected.isEmpty()) {
        entry(menu, expected.first())->trigger();
        // The entry carries the group's id as its data and no contact, so the middle field is
        // empty and two spaces stand between "edit" and the id.
        QCOMPARE(m_Factory->calls, QStringList {QStringLiteral("edit  %1").arg(target->getId())});
    }

    // "All Contacts" is no group of the user's: it has no menu.
    QSignalSpy opened(m_Handler.get(), &Utils::MenuHandler::openMenu);
    // Counted with a spy rather than menuOf(), whose null result would also cover the case of
    // several menus.
    m_Handler->popupGroupMenu(QVariant::fromValue<QObject*>(manager->getUngroupedGroup()));
    QCOMPARE(opened.count(), 0);
}

void TestMenuHandler::movingAGroupAsksTheService()
{
    build();
    Vorn::Contacts::Contacts* manager = m_Sim.session->contactsManager().data();
    // Reads the names afresh on each call, so it can be used inside QTRY_COMPARE while the order
    // is still changing.
    const auto order = [manager] {
        QStringList names;
        for (const IGroup* group : manager->getGroups())
            names << group->getName();
        return names;
    };
    IGroup* team = manager->getGroupByName(QStringLiteral("Team"));
    QMenu* menu = menuOf([this, team] { m_Handler->popupGroupMenu(QVariant::fromValue<QObject*>(team)); });

    // The failure is set up before the click and applies to the next move only. The order must
    // then stay as it was, which shows that the list is not rearranged ahead of the service's
    // answer.
    m_Sim.service->failNext(Request::MoveGroup, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Unavailable));
    QSignalSpy failed(manager, &Vorn::Contacts::Contacts::requestFailed);
    entry(menu, QStringLiteral("Move Last"))->trigger();
    QVERIFY(failed.wait());
    QCOMPARE(order(), (QStringList {"Favorites", "Team", "Family & Friends"}));

    // The menu opened before the failed attempt is used again, so its entries still have to reach
    // the right group.
    entry(menu, QStringLiteral("Move Down"))->trigger();
    const QList<Request> asked = m_Sim.service->requests(Request::MoveGroup);
    // The failed request is counted too, so the move that worked is the last of two.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.last().payload.value("name").toString(), QStringLiteral("Team"));
    // Positions count the user's groups from zero and leave Favorites out. Team moves from 0 to 1,
    // which is third place in the full list of names.
    QCOMPARE(asked.last().payload.value("position").toInt(), 1);
    QTRY_COMPARE(order(), (QStringList {"Favorites", "Family & Friends", "Team"}));
    QCOMPARE(describe(menuOf([this, team] { m_Handler->popupGroupMenu(QVariant::fromValue<QObject*>(team)); })),
        (QStringList {"Edit Team", "Remove Team", "-", "Move First", "Move Up"}));
}

void TestMenuHandler::searchFieldAndTextFieldMenus()
{
    build();
    // What the search field holds travels as a temporary contact.
    std::unique_ptr<IContact> typed(m_Sim.session->contactsManager()->createContact(-1));
    typed->setTemporary(true);
    typed->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 777"));
    m_ContactSources->setSources({typed.get()});
    // A text selection has to exist for Cut and Copy to be offered. It is handed over as a
    // property of the text field's handler, since no real field exists here.
    m_Handler->textfieldActionsHandler()->setProperty("selectedText", QStringLiteral("777"));

    QMenu* search = menuOf([this] { m_Handler->openSearchFieldMenu(); });
    QCOMPARE(describe(search),
        (QStringList {"Call", "Video Call", "Call from Phone", "-", "Cut", "Copy", "-", "Select All"}));

    // Only now is there text to paste. The search menu above was opened with the clipboard cleared
    // by init() and is expected without Paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("+49 30 888"));
    QMenu* field = menuOf([this] { m_Handler->openTextFieldMenu(); });
    QCOMPARE(describe(field), (QStringList {"Cut", "Copy", "Paste", "-", "Select All"}));
    // The menus were opened for the typed contact and go before it. cleanup() would be too late,
    // because the contact is a local and dies with this function.
    m_Owned.clear();
    typed.reset();
}

void TestMenuHandler::addMenu_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("expected");
    // The add entries answer whether the list takes additions, whatever is selected.
    const QStringList offered {"Add Contact", "Add Conference Contact", "-", "Add Group"};
    QTest::newRow("nothing selected yet") << "none" << false << offered;
    QTest::newRow("a person not in the list") << "typed" << false << offered;
    QTest::newRow("a listed contact") << "listed" << false << offered;
    QTest::newRow("read-only list") << "typed" << true
                                    << QStringList {"Add Contact (disabled)", "Add Conference Contact (disabled)", "-",
                                           "Add Group (disabled)"};
}

void TestMenuHandler::addMenu()
{
    QFETCH(QString, selected);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, expected);
    build();
    m_Sim.session->contactsManager()->setReadOnlyMode(readOnly);
    std::unique_ptr<IContact> typed(m_Sim.session->contactsManager()->createContact(-1));
    typed->setTemporary(true);
    typed->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 777"));
    // For "none" the contact sources are left untouched, so the add menu is the first one this
    // handler opens. The other rows open a contact menu beforehand, so that its state could show
    // up in the add menu if the two were mixed.
    if (selected != QLatin1String("none")) {
        m_ContactSources->setSources({selected == QLatin1String("typed") ? typed.get() : contact(1)});
        menuOf([this] { m_Handler->showPopupMenu(); });
    }

    // Created after the contact menu was opened, so the count below covers the add menu alone.
    QSignalSpy visible(m_Handler.get(), &Utils::MenuHandler::addMenuVisibleChanged);
    QMenu* menu = menuOf([this] { m_Handler->showAddMenu(); });
    QCOMPARE(describe(menu), expected);
    QVERIFY(m_Handler->addMenuVisible());
    if (!readOnly) {
        entry(menu, QStringLiteral("Add Conference Contact"))->trigger();
        // The factory's card for a new conference contact, one per click.
        const QList<QML::ContactCard*> cards = m_Factory->contactCards()->openCards();
        QCOMPARE(cards.size(), 1);
        QVERIFY(cards.first()->isConference());
        QVERIFY(cards.first()->addMode());
        QCOMPARE(cards.first()->windowTitle(), QStringLiteral("Add Conference Contact"));
    }
    // The menu is never shown in this test, so the signal it would send on hiding is emitted by
    // hand. The two changes counted are the menu opening and this.
    emit menu->aboutToHide();
    QVERIFY(!m_Handler->addMenuVisible());
    QCOMPARE(visible.count(), 2);
    // Done before returning because the typed contact is a local and would otherwise be gone
    // before menus opened for it.
    m_Owned.clear();
}

void TestMenuHandler::configurationMenus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QList<int>>("configIds");
    QTest::addColumn<QStringList>("expected");

    // Id 62 alone brings these entries. Without it the menu is empty but still opened. Adding 85
    // brings Configure My Room, and 61 or 68 on top of that takes it away again.
    const QStringList myRoom {"Join My Room", "-", "Copy My Room Invitation", "Email My Room Invitation"};
    QTest::newRow("my room off") << "myRoom" << QList<int> {} << QStringList {};
    QTest::newRow("my room") << "myRoom" << QList<int> {62} << myRoom;
    // Configure My Room opens the preferences.
    QTest::newRow("my room with calls") << "myRoom" << QList<int> {62, 85}
                                        << (myRoom + QStringList {"-", "Configure My Room"});
    QTest::newRow("my room on the bridge") << "myRoom" << QList<int> {62, 85, 61} << myRoom;
    QTest::newRow("my room found by the bridge") << "myRoom" << QList<int> {62, 85, 68} << myRoom;

    const QStringList sort {"Sort Contacts >", "  [ ] Sort by First Name", "  [x] Sort by Last Name", "  -",
        "  [x] Show Offline Contacts", "  [x] Show Profile Photos", "  [ ] Show Status", "-"};
    // The account offers call settings, so the session has their controller, and the entry opens
    // their window; no help file is installed.
    const QStringList tail {"Call Settings...", "Preferences...", "-", "[x] Always on Top", "-", "About",
        "Help (disabled)", "-", "Sign Out", "Exit"};
    QTest::newRow("options") << "options" << QList<int> {} << (sort + tail);
    // The slices put the extra entries in place: mid(0, 2) is "Call Settings..." and
    // "Preferences...", so Test Call comes before those two and Queues right after them.
    QTest::newRow("options with test call and queues")
        << "options" << QList<int> {85, 71, 427}
        << (sort + QStringList {"Test Call"} + tail.mid(0, 2) + QStringList {"Queues"} + tail.mid(2));
    QTest::newRow("history") << "history" << QList<int> {}
                             << QStringList {"Mark All as Viewed", "-", "Mark Chats as Viewed", "Mark Calls as Viewed",
                                    "Mark Voicemails as Viewed"};
}

void TestMenuHandler::configurationMenus()
{
    QFETCH(QString, menu);
    QFETCH(QList<int>, configIds);
    QFETCH(QStringList, expected);
    build(configIds);
    // The session's own settings are applied first and the visibilities set below come after them.
    // In the reverse order the session would overwrite what the row asks for.
    m_MenuActions->applySessionConfiguration(m_Sim.session.get());
    m_MenuActions->applyContactListConfiguration(m_Sim.session.get());
    // Only the test's configuration counts for the session-dependent entries.
    auto config = configWith(configIds);
    const bool calls = configIds.contains(85);
    // Id 71 has no effect without 85. The row {85, 71, 427} therefore shows Test Call and Queues,
    // and leaves the two parked-call entries and Pull Call hidden.
    m_MenuActions->setActionVisible(Providers::MenuActionId::TestCall, calls && configIds.contains(71));
    const bool parked = configIds.contains(80);
    m_MenuActions->setActionVisible(Providers::MenuActionId::RetrieveParkedWithApplication, calls && parked);
    m_MenuActions->setActionVisible(
        Providers::MenuActionId::RetrieveParkedWithPhone, configIds.contains(388) && parked);
    m_MenuActions->setActionVisible(Providers::MenuActionId::PullCall, calls && configIds.contains(79));
    m_MenuActions->setActionVisible(Providers::MenuActionId::Queues, configIds.contains(427));
    // Gives the "[x] Always on Top" in the expected list. It is set through the handler and before
    // the menu is built.
    m_Handler->setMenuActionChecked(Providers::MenuActionId::AlwaysOnTop, true);

    QMenu* shown = menuOf([this, menu] {
        if (menu == QLatin1String("myRoom"))
            m_Handler->showMyRoomMenu();
        else if (menu == QLatin1String("options"))
            m_Handler->showOptionsMenu();
        else
            m_Handler->showHistoryMenu();
    });
    QVERIFY(shown);
    QCOMPARE(describe(shown), expected);
    m_Owned.clear();
}

void TestMenuHandler::configureMyRoomSetsTheTabOnlyWhenChosen()
{
    build({62, 85});
    QAction* preferences = m_MenuActions->action(Providers::MenuActionId::Preferences);
    QVariantList tabs;
    // Reads the property at the moment Preferences fires. The value afterwards would not tell
    // whether the tab was set in time for those who listen.
    connect(preferences, &QAction::triggered, this, [&tabs, preferences] { tabs << preferences->property("tab"); });

    // While Preferences is disabled the entry has nothing to open.
    preferences->setEnabled(false);
    QMenu* menu = menuOf([this] { m_Handler->showMyRoomMenu(); });
    QVERIFY(!entry(menu, QStringLiteral("Configure My Room"))->isEnabled());
    // Qt emits nothing when a disabled action is triggered, so the list of tabs has to stay empty.
    entry(menu, QStringLiteral("Configure My Room"))->trigger();
    QVERIFY(tabs.isEmpty());

    // Once Preferences can open, the entry opens it at the My Room tab, and only it does.
    preferences->setEnabled(true);
    menu = menuOf([this] { m_Handler->showMyRoomMenu(); });
    // Opening the menu must not set the tab yet. Otherwise a plain Preferences click while it is
    // open would land on the wrong tab.
    QVERIFY(!preferences->property("tab").isValid());
    QVERIFY(entry(menu, QStringLiteral("Configure My Room"))->isEnabled());
    entry(menu, QStringLiteral("Configure My Room"))->trigger();
    preferences->trigger();
    // The first value comes from the entry. The second comes from triggering Preferences itself
    // and is invalid, so the tab has been taken back after the entry's use.
    QCOMPARE(tabs, (QVariantList {3, QVariant()}));
    m_Owned.clear();
}

void TestMenuHandler::ownContactMenuFollowsPresence()
{
    build();
    QCOMPARE(describe(menuOf([this] { m_Handler->showOwnContactMenu(false); })),
        (QStringList {"Change Profile Photo", "Clear Profile Photo"}));
    m_Sim.service->presence().setOwnPresence(QStringLiteral("x@example.net"), PresenceData::Offline, QString());
    // The own contact can be without presence, depending on the session. If it has one, the change
    // to offline is waited for and both photo entries must be disabled. If not, they stay enabled.
    IContact* own = contact(0);
    if (own->getPresence())
        QTRY_VERIFY(!own->getPresence()->isOnline());
    const QStringList expected = own->getPresence()
        ? QStringList {"Change Profile Photo (disabled)", "Clear Profile Photo (disabled)"}
        : QStringList {"Change Profile Photo", "Clear Profile Photo"};
    QCOMPARE(describe(menuOf([this] { m_Handler->showOwnContactMenu(false); })), expected);
}

void TestMenuHandler::ownContactMenuOffersAvailability_data()
{
    QTest::addColumn<bool>("presence");
    QTest::addColumn<bool>("showAvailability");
    QTest::addColumn<QStringList>("entries");
    const QStringList photo = {"Change Profile Photo", "Clear Profile Photo"};
    const QStringList availability = {"Availability >", "  Available", "  Away", "  Busy", "  Offline", "-"};
    // The submenu needs both a session with presence and a caller that asks for it. Dropping
    // either one leaves the two photo entries alone, without a separator.
    QTest::newRow("presence, asked") << true << true << availability + photo;
    QTest::newRow("presence, not asked") << true << false << photo;
    QTest::newRow("no presence") << false << true << photo;
}

// The availability submenu is the factory's presence helper's; its entries ask the service.
void TestMenuHandler::ownContactMenuOffersAvailability()
{
    QFETCH(bool, presence);
    QFETCH(bool, showAvailability);
    QFETCH(QStringList, entries);
    // A session whose configuration has presence (id 6) or not.
    m_Sim.session.reset();
    m_Sim.config = SimFixtures::config(QStringLiteral("A"),
        SimFixtures::withTelephony(
            {{361, QStringLiteral("true")}, {6, presence ? QStringLiteral("true") : QStringLiteral("false")}}));
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    build();
    // Ties the missing submenu to its cause: without presence in the session's configuration the
    // factory has no helper to provide one.
    QCOMPARE(bool(m_Factory->presenceHelper()), presence);
    QMenu* menu = menuOf([this, showAvailability] { m_Handler->showOwnContactMenu(showAvailability); });
    QVERIFY(menu);
    QCOMPARE(describe(menu), entries);
    if (!presence || !showAvailability)
        return;
    entry(menu, QStringLiteral("Away"))->trigger();
    // Checked in two places, first at the service and then on the own contact. The second shows
    // that the change has come back to the session.
    QTRY_COMPARE(m_Sim.service->presence().own(QStringLiteral("x@example.net")).state, int(PresenceData::AwayChosen));
    QTRY_COMPARE(contact(0)->getPresence()->getInternalPresence(), int(PresenceData::AwayChosen));
}

void TestMenuHandler::buttonsFollowTheConfiguration_data()
{
    QTest::addColumn<QList<int>>("configIds");
    QTest::addColumn<QList<bool>>("expected"); // transfer, conference, call park, another type

    QTest::newRow("none") << QList<int> {} << QList<bool> {false, false, false, false};
    QTest::newRow("transfer") << QList<int> {156} << QList<bool> {true, false, false, false};
    QTest::newRow("all three") << QList<int> {156, 157, 158} << QList<bool> {true, true, true, false};
}

void TestMenuHandler::buttonsFollowTheConfiguration()
{
    QFETCH(QList<int>, configIds);
    QFETCH(QList<bool>, expected);
    build(configIds);
    // The types are listed in the column's order, not by number. Id 156 alone enables type 4, the
    // three ids together enable 4, 6 and 7, and type 5 stays off in each row.
    const QList<bool> enabled {m_Handler->getButtonEnabled(4), m_Handler->getButtonEnabled(6),
        m_Handler->getButtonEnabled(7), m_Handler->getButtonEnabled(5)};
    QCOMPARE(enabled, expected);
}

void TestMenuHandler::oneTriggerPerClick()
{
    build();
    m_ContactSources->setSources({contact(1)});
    QList<int> relayed;
    // Two listeners at different levels: this one hears the handler's relayed signal, the next the
    // platform provider's. One click must reach each of them once.
    connect(m_Handler.get(), &Utils::MenuHandler::commActionTriggered, this,
        [&relayed](Vorn::Actions::ActionData& data) { relayed << data.getId(); });
    int platform = 0;
    connect(m_Handler->provider(), &Vorn::Actions::Provider::actionTriggered, this, [&platform] { ++platform; });
    // This menu is not used but stays alive in m_Owned. If each opening connected the handler
    // again, the click in the second menu would be relayed twice.
    menuOf([this] { m_Handler->showPopupMenu(); });
    QMenu* second = menuOf([this] { m_Handler->showPopupMenu(); });
    entry(second, QStringLiteral("Call"))->trigger();
    QCOMPARE(platform, 1);
    QCOMPARE(relayed, QList<int> {Action::Call});
}

void TestMenuHandler::applicationMenuReplacesTheOpenOne()
{
    build();
    // Uses its own spy instead of menuOf(), because these menus delete themselves once hidden.
    // Putting them into m_Owned would delete them twice. The QPointers turn null when a menu is
    // gone.
    QSignalSpy opened(m_Handler.get(), &Utils::MenuHandler::openMenu);
    m_Handler->openApplicationMenu();
    QCOMPARE(opened.count(), 1);
    QPointer<QMenu> first = opened.at(0).at(0).value<QMenu*>();
    QVERIFY(first);
    // Compared with a tolerance because Qt stores the opacity in steps of 1/255, so 0.9 reads back
    // as slightly less.
    QVERIFY(qAbs(first->windowOpacity() - 0.9) < 0.01);
    QVERIFY(describe(first).contains(QStringLiteral("Sign Out")));
    // The menu has to be visible, since it is hiding that leads to its deletion.
    first->show();

    // Asking again closes the open one, which goes once hidden.
    m_Handler->openApplicationMenu();
    QCOMPARE(opened.count(), 2);
    QPointer<QMenu> second = opened.at(1).at(0).value<QMenu*>();
    QVERIFY(second && second != first);
    // The replaced menu is not deleted within the call, only once the event loop runs, so this has
    // to be waited for.
    QTRY_VERIFY(!first);
    second->show();
    second->hide();
    QTRY_VERIFY(!second);
}

void TestMenuHandler::contextEntriesBelongToTheirMenu()
{
    build();
    // findChildren() searches the whole tree below the handler, so an action left behind at any
    // depth raises the number.
    const auto handlerActions = [this] { return m_Handler->findChildren<QAction*>().size(); };
    const int before = handlerActions();
    QPointer<QAction> groupEntry;
    // Covers both ways of building group entries. For contact 1 alone "Team" is an entry for
    // leaving the group, and for contacts 1 and 3 one for joining it.
    for (const QList<int>& selection : {QList<int> {1}, QList<int> {1, 3}}) {
        QList<Vorn::Actions::Source*> sources;
        for (int id : selection)
            sources << contact(id);
        m_ContactSources->setSources(sources);
        QMenu* menu = menuOf([this] { m_Handler->showPopupMenu(); });
        groupEntry = entry(menu, QStringLiteral("Team"));
        QVERIFY(groupEntry);
        m_Owned.clear();
        // Checked without waiting: the entry has to die together with its menu. One owned by the
        // handler would survive and pile up with each menu opened.
        QVERIFY(!groupEntry);
    }
    menuOf([this] { m_Handler->showAddMenu(); });
    menuOf([this] { m_Handler->showChatRoomMenu(QStringLiteral("a@rooms"), QStringLiteral("A")); });
    m_Owned.clear();
    // Add menu and room menu are included. After four menus have come and gone the handler holds
    // as many actions as at the start.
    QCOMPARE(handlerActions(), before);
}

void TestMenuHandler::popUpMenuVisibleFollowsTheMenu()
{
    build();
    m_ContactSources->setSources({contact(1)});
    QSignalSpy changed(m_Handler.get(), &Utils::MenuHandler::popUpMenuVisibleChanged);
    menuOf([this] { m_Handler->showPopupMenu(); });
    QVERIFY(m_Handler->popUpMenuVisible());
    // The menu is destroyed without having been hidden, which must also reset the flag. The flag
    // is read at once, while the second signal is allowed to come later.
    m_Owned.clear();
    QVERIFY(!m_Handler->popUpMenuVisible());
    QTRY_COMPARE(changed.count(), 2);
}

void TestMenuHandler::roomActionsReachTheService_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("join") << "Join Room" << int(Request::JoinRoom);
    QTest::newRow("edit") << "Edit Room" << int(Request::RequestRoomConfiguration);
}

void TestMenuHandler::roomActionsReachTheService()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    build();
    // Both fixture rooms must be listed before a room menu is opened.
    QCOMPARE(m_Sim.session->getXmppChatController()->roomCount(), 2);
    QMenu* menu = menuOf(
        [this] { m_Handler->showChatRoomMenu(QStringLiteral("team@rooms.example.net"), QStringLiteral("Team Room")); });
    QCOMPARE(describe(menu), (QStringList {"Join Room", "Edit Room", "-", "Delete Room"}));
    Vorn::Controllers::XmppChatController* chat = m_Sim.session->getXmppChatController();
    // Both spies are set up before the click, so an answer can't arrive unseen. Each row then
    // waits for only one of them.
    QSignalSpy form(chat, &Vorn::Controllers::XmppChatController::roomConfigurationReceived);
    QSignalSpy joined(
        m_Sim.session->getCommsSessionController(), &Vorn::Controllers::CommsSessionController::groupChatJoined);

    entry(menu, text)->trigger();
    const QList<Request> asked = m_Sim.service->requests(Request::Kind(kind));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().payload.value("jid").toString(), QStringLiteral("team@rooms.example.net"));
    // Asking is not enough in either case: joining has to end in a joined chat, and editing in a
    // form that carries the room's name.
    if (kind == Request::JoinRoom) {
        QVERIFY(joined.wait());
    } else {
        QVERIFY(form.wait());
        QCOMPARE(form.at(0).at(1).toMap().value("name").toString(), QStringLiteral("Team Room"));
    }
}

void TestMenuHandler::roomEntriesKeepTheirRoom()
{
    build();
    // With the question switched off, "Delete Room" goes straight to the service. Otherwise a
    // dialog would open and no request would be found below.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom, false);
    Vorn::Controllers::XmppChatController* chat = m_Sim.session->getXmppChatController();
    // Both menus are open before an entry is used. If the handler kept just one current room, the
    // later menu would redirect the earlier one's Delete to the lobby.
    QMenu* team = menuOf(
        [this] { m_Handler->showChatRoomMenu(QStringLiteral("team@rooms.example.net"), QStringLiteral("Team Room")); });
    QMenu* lobby = menuOf(
        [this] { m_Handler->showChatRoomMenu(QStringLiteral("lobby@rooms.example.net"), QStringLiteral("Lobby")); });

    QSignalSpy failed(chat, &Vorn::Controllers::XmppChatController::roomRequestFailed);
    entry(team, QStringLiteral("Delete Room"))->trigger();
    entry(lobby, QStringLiteral("Edit Room"))->trigger();
    const QList<Request> destroyed = m_Sim.service->requests(Request::DestroyRoom);
    QCOMPARE(destroyed.size(), 1);
    QCOMPARE(destroyed.first().payload.value("jid").toString(), QStringLiteral("team@rooms.example.net"));
    // The room leaves the list when the service says so; only its owner may edit a room.
    QTRY_COMPARE(chat->roomCount(), 1);
    QCOMPARE(chat->roomsModel()->item(0)->data(Vorn::Controllers::XmppChatController::JidRole).toString(),
        QStringLiteral("lobby@rooms.example.net"));
    // The lobby is not marked as owned in the fixture, so the request to edit it is refused. The
    // signal carries the room's address first and the error third.
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("lobby@rooms.example.net"));
    QCOMPARE(failed.at(0).at(2).value<Vorn::Backend::RequestError>().code, Vorn::Backend::RequestError::Refused);
}

void TestMenuHandler::deletingARoomAsksFirst()
{
    build();
    Vorn::Controllers::XmppChatController* chat = m_Sim.session->getXmppChatController();
    // Looks the dialog up among the top-level windows, because nothing hands it to the test. It
    // gives null while no question is visible, so it can be used inside QTRY_VERIFY.
    const auto openQuestion = [] {
        Dialogs::DeleteRoomDialog* found = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Visibility is checked as well as the type, because a dialog that has been answered
            // may exist a little longer and must not pass for an open one.
            if (auto* dialog = qobject_cast<Dialogs::DeleteRoomDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        }
        return found;
    };
    // The name contains markup on purpose. The question has to show it as typed, so both the
    // label's text and its plain text format are checked.
    QMenu* menu = menuOf([this] {
        m_Handler->showChatRoomMenu(QStringLiteral("team@rooms.example.net"), QStringLiteral("Team <b>Room"));
    });

    // Cancel keeps the room and the question.
    entry(menu, QStringLiteral("Delete Room"))->trigger();
    QTRY_VERIFY(openQuestion());
    // The two escapes are Unicode's isolate marks around the room name. They keep a name written
    // right to left from rearranging the rest of the sentence.
    QCOMPARE(openQuestion()->questionLabel()->text(),
        QStringLiteral("Are you sure you want to delete \u2068Team <b>Room\u2069?"));
    QCOMPARE(openQuestion()->questionLabel()->textFormat(), Qt::PlainText);
    QTest::mouseClick(openQuestion()->noButton(), Qt::LeftButton);
    QTRY_VERIFY(!openQuestion());
    QVERIFY(m_Sim.service->requests(Request::DestroyRoom).isEmpty());
    // Cancelling must not touch the setting, or the second click below would delete without
    // asking.
    QVERIFY(Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom));

    // Delete without "always ask" destroys it and asks no more.
    entry(menu, QStringLiteral("Delete Room"))->trigger();
    QTRY_VERIFY(openQuestion());
    // The box is changed before Yes, as the answer ends the dialog. The last check shows that its
    // state was stored together with the deletion.
    openQuestion()->alwaysAskCheckBox()->setChecked(false);
    QTest::mouseClick(openQuestion()->yesButton(), Qt::LeftButton);
    QTRY_COMPARE(m_Sim.service->requests(Request::DestroyRoom).size(), 1);
    QTRY_COMPARE(chat->roomCount(), 1);
    QVERIFY(!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom));
}

void TestMenuHandler::addRoomFollowsTheConfigurationAndTheChatService_data()
{
    QTest::addColumn<QList<int>>("configIds");
    QTest::addColumn<bool>("chatUp");
    QTest::addColumn<QStringList>("addRoom");

    QTest::newRow("no rooms") << QList<int> {62} << true << QStringList {};
    QTest::newRow("rooms the user may not create") << QList<int> {62, 63} << true << QStringList {};
    QTest::newRow("creation needs project rooms") << QList<int> {62, 64} << true << QStringList {};
    // Ids 63 and 64 are both needed: the rows above with just one of them have no Add Room. A chat
    // service that is down only disables the entry, because the right to create rooms is
    // unchanged.
    QTest::newRow("rooms the user may create") << QList<int> {62, 63, 64} << true << QStringList {"-", "Add Room"};
    QTest::newRow("the chat service is down")
        << QList<int> {62, 63, 64} << false << QStringList {"-", "Add Room (disabled)"};
}

void TestMenuHandler::addRoomFollowsTheConfigurationAndTheChatService()
{
    QFETCH(QList<int>, configIds);
    QFETCH(bool, chatUp);
    QFETCH(QStringList, addRoom);
    build(configIds);
    if (!chatUp) {
        // The service takes the chat connection down, and the session learns of it later. The
        // menus are only opened after that, or they could still show the entry as enabled.
        QVERIFY(m_Sim.service->sessions().setSubSessionUp(
            QStringLiteral("x@example.net"), Vorn::Sessions::SubSession::XMPP, false));
        QTRY_VERIFY(m_Sim.session->getSubSession(Vorn::Sessions::SubSession::XMPP)->getState()
            != Vorn::Sessions::SubSession::Connected);
    }
    // The Add menu, and the My Room menu of the left pane's Rooms button, end with it; the My Room
    // entry's own menu never has it.
    const QStringList add = describe(menuOf([this] { m_Handler->showAddMenu(); }));
    // Skips the four fixed entries, "Add Contact", "Add Conference Contact", "-" and "Add Group".
    // What remains is the separator with Add Room, or nothing.
    QCOMPARE(add.mid(4), addRoom);
    const QStringList myRoom {"Join My Room", "-", "Copy My Room Invitation", "Email My Room Invitation"};
    QCOMPARE(describe(menuOf([this] { m_Handler->showMyRoomMenu(true); })), myRoom + addRoom);
    QCOMPARE(describe(menuOf([this] { m_Handler->showMyRoomMenu(false); })), myRoom);

    if (addRoom.isEmpty() || !chatUp) {
        m_Owned.clear();
        return;
    }
    // Chosen: the service makes the room, the list shows it and its chat is joined.
    QMenu* menu = menuOf([this] { m_Handler->showAddMenu(); });
    entry(menu, QStringLiteral("Add Room"))->trigger();
    // The request to create is made directly by the click. The third room and the single request
    // to join it follow from the service's answer, so those are waited for.
    QCOMPARE(m_Sim.service->requests(Request::CreateRoom).size(), 1);
    QTRY_COMPARE(m_Sim.session->getXmppChatController()->roomCount(), 3);
    QTRY_COMPARE(m_Sim.service->requests(Request::JoinRoom).size(), 1);
    m_Owned.clear();
}

// With Qt Widgets in use this creates a QApplication, which the menus and dialogs need. The
// generated code is included after it because the classes with Q_OBJECT are defined in this source
// and not in a header.
QTEST_MAIN(TestMenuHandler)
#include "tst_menu_handler.moc"
