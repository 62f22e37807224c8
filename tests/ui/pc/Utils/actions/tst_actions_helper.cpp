/*
 * Checks the texts and menus that Utils::ActionsHelper makes from a provider's actions, and its
 * answers about sessions and calls under way. The menu tests built on a provider follow one path:
 * a factory creates the provider, the provider gets its accepted action ids and a composite as its
 * source, and the helper turns these into a menu. Where a whole menu is compared,
 * MenuText::describe flattens it to a list of strings, so entries, separators and their order are
 * checked in one step. Each test builds its own objects, so no provider or contact list carries
 * over to the next.
 */
#include "Utils/actions/actions_helper.h"

#include "support/listed_source.h"
#include "support/marking_translator.h"
#include "support/menu_text.h"
#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <memory>

using MenuText::describe;
using Vorn::Actions::Action;
using Vorn::Contacts::IGroup;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

// What a list offers for one selected row: a provider over a contact source composite.
struct Selection
{
    // The same list goes to the source and to the provider's accepted ids, so the two never
    // disagree about what is on offer.
    explicit Selection(const QList<int>& offered)
        : factory(nullptr, {}, nullptr)
        , composite(nullptr, nullptr)
        , source(offered)
    {
        // The composite gets the address of a member, so a Selection has to stay where it was
        // built. Its QObject member already rules out copying.
        composite.setSources({&source});
        provider = factory.createActionsProvider(&owner, true);
        provider->setAcceptedActions(offered, false);
        // Here the provider is attached last, when the composite already has its source. Other
        // tests attach an empty composite first and fill it later, and the menus have to come out
        // right either way.
        provider->setActionSource(&composite);
    }

    Vorn::Actions::ActionsProviderFactory factory;
    QObject owner;
    Vorn::Actions::ContactSourceComposite composite;
    ListedSource source;
    Vorn::Actions::Provider* provider = nullptr;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without it, which then runs once per row. QFETCH finds a column by name and type,
// so a change to addColumn has to be repeated in the fetching slot.
class TestActionsHelper : public QObject
{
    Q_OBJECT

private slots:
    void actionText_data();
    void actionText();
    void textsAreTranslatedInTheirContext();
    void contextMenuByMode_data();
    void contextMenuByMode();
    void plainMenuKeepsEveryEnabledAction();
    void entriesFollowAndTriggerTheirAction();
    void contactAlreadyInTheListIsNotOfferedAgain();
    void sessionActivity_data();
    void sessionActivity();
    void contactInACallIsNotCalledAgain_data();
    void contactInACallIsNotCalledAgain();
    void severalContactsGetNoOnePersonCommands();
    void groupEntries_data();
    void groupEntries();
    void numbersGetASubmenu();
    void phoneTypeSuffix_data();
    void phoneTypeSuffix();
};

// A row with two empty strings says that the helper has no text for that id. A null QString
// compares equal to an empty one, so these rows accept either.
void TestActionsHelper::actionText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("idle");
    QTest::addColumn<QString>("addMode");

    QTest::newRow("chat") << int(Action::Chat) << "Chat"
                          << "Add Chat";
    QTest::newRow("call") << int(Action::Call) << "Call"
                          << "Add Call";
    QTest::newRow("video") << int(Action::VideoCall) << "Video Call"
                           << "Add Video";
    // Without an add-mode text of their own these read the same in both modes.
    QTest::newRow("desk phone") << int(Action::CallFromPhone) << "Call from Phone"
                                << "Call from Phone";
    QTest::newRow("share") << int(Action::ShareDesktop) << "Share Desktop"
                           << "Share Desktop";
    QTest::newRow("answer") << int(Action::AnswerCall) << "Answer Call"
                            << "Answer Call";
    QTest::newRow("favourite off") << int(Action::RemoveFromFavorites) << "Remove from Favorites"
                                   << "Remove from Favorites";
    QTest::newRow("transfer") << int(Action::Transfer) << "Transfer"
                              << "Transfer";
    // Ids whose texts come from elsewhere, and ids that name nothing.
    QTest::newRow("pull call") << int(Action::PullCall) << QString() << QString();
    QTest::newRow("queues") << int(Action::Queues) << QString() << QString();
    QTest::newRow("unnamed 10") << 10 << QString() << QString();
    QTest::newRow("no action") << int(Action::NoAction) << QString() << QString();
    QTest::newRow("negative") << -4 << QString() << QString();
}

// Asks for the text three times per id. With add mode off, the answer must be the same with and
// without a provider, so a caller that has none still gets a label.
void TestActionsHelper::actionText()
{
    QFETCH(int, id);
    QFETCH(QString, idle);
    QFETCH(QString, addMode);

    Vorn::Actions::ActionsProviderFactory factory(nullptr, {}, nullptr);
    QObject owner;
    Vorn::Actions::Provider* provider = factory.createActionsProvider(&owner, true);
    QCOMPARE(Utils::ActionsHelper::getActionText(id, nullptr, false), idle);
    QCOMPARE(Utils::ActionsHelper::getActionText(id, provider, false), idle);
    QCOMPARE(Utils::ActionsHelper::getActionText(id, provider, true), addMode);
    // The provider has no action source set, so no id can be active, not even one that names a
    // real action.
    QVERIFY(!Utils::ActionsHelper::isActionActive(id, provider));
}

// The marks in the expected texts show that the lookup went through the translator's context. Both
// words of the add-mode text sit inside one pair of marks, so it is translated as a whole and not
// put together from a prefix and the idle text.
void TestActionsHelper::textsAreTranslatedInTheirContext()
{
    MarkingTranslator translator("Utils::ActionsHelper");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString call = Utils::ActionsHelper::getActionText(Action::Call, nullptr, true);
    const QString email = Utils::ActionsHelper::getActionText(Action::Email, nullptr, false);
    // Both texts are fetched before this and compared after it. A failing QCOMPARE returns from
    // the slot at once, so the translator has to be off the application by then.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(call, QStringLiteral("<Add Call>"));
    QCOMPARE(email, QStringLiteral("<Email>"));
}

// The test offers the same ten actions in each row, so the expected list shows what a mode leaves
// out. Mode 2 drops both answer actions and Copy Phone Number. Mode 4 drops the answer actions,
// Set as Favorite and Email. Mode 8 keeps the answer actions but drops Copy Phone Number, Set as
// Favorite and Email. Mode 32 leaves only Chat and Call.
void TestActionsHelper::contextMenuByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withExtra");
    QTest::addColumn<QStringList>("expected");
    // Zero-based position where the contact part begins, counting the separator that opens it.
    // With Chat at 0 and Call at 1 it is 2; two answer entries and their separator in front make
    // it 5. -1 means that there is no such part.
    QTest::addColumn<int>("firstContactEntry");

    QTest::newRow("contact") << 2 << true
                             << QStringList {"Chat", "Call", "-", "Set as Favorite", "Extra", "View Profile",
                                    "Edit Profile", "Add Contact", "Email"}
                             << 2;
    QTest::newRow("history entry") << 4 << true
                                   << QStringList {"Chat", "Call", "-", "Copy Phone Number", "Extra", "View Profile",
                                          "Edit Profile", "Add Contact"}
                                   << 2;
    QTest::newRow("busy-lamp contact") << 8 << false
                                       << QStringList {"Answer Call", "Answer Call from Phone", "-", "Chat", "Call",
                                              "-", "View Profile", "Edit Profile", "Add Contact"}
                                       << 5;
    // The extra entry goes last when nothing is a profile entry.
    QTest::newRow("text field") << 32 << true << QStringList {"Chat", "Call", "-", "Extra"} << -1;
}

void TestActionsHelper::contextMenuByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, withExtra);
    QFETCH(QStringList, expected);
    QFETCH(int, firstContactEntry);
    Selection selection(
        {Action::AnswerCall, Action::AnswerCallFromPhone, Action::Chat, Action::Call, Action::CopyPhoneNumber,
            Action::SetAsFavorite, Action::ViewProfile, Action::EditProfile, Action::AddContact, Action::Email});
    Utils::ActionsHelper helper({}, nullptr);
    // Declared before the menu, so it is destroyed after it and the menu never holds a dead entry.
    QAction extra(QStringLiteral("Extra"));
    // The start value equals what the text field row expects, so the helper may leave it alone
    // when the menu has no contact part.
    int first = -1;
    std::unique_ptr<QMenu> menu(
        helper.createContextMenu(selection.provider, withExtra ? &extra : nullptr, mode, &first));
    // Without a parent nothing else deletes the menu. The caller owns it, hence the unique_ptr.
    QVERIFY(!menu->parent());
    QCOMPARE(describe(menu.get()), expected);
    QCOMPARE(first, firstContactEntry);
    for (QAction* entry : menu->actions()) {
        // Entries made by the helper must be children of the menu, so that deleting the menu frees
        // them. The extra entry belongs to the caller and is left out of the check.
        if (entry != &extra)
            QCOMPARE(entry->parent(), menu.get());
    }
}

// createMenu puts no separators between its entries, unlike createContextMenu. Four actions are
// accepted and Email is disabled, which leaves three entries.
void TestActionsHelper::plainMenuKeepsEveryEnabledAction()
{
    Selection selection({Action::Chat, Action::Call, Action::SetAsFavorite, Action::Email});
    selection.provider->getActionById(Action::Email)->setEnabled(false);
    Utils::ActionsHelper helper({}, nullptr);
    std::unique_ptr<QMenu> menu(helper.createMenu(selection.provider, 18));
    QCOMPARE(describe(menu.get()), (QStringList {"Chat", "Call", "Set as Favorite"}));
    // A null provider gives an empty menu and not a null pointer, so the result can be
    // dereferenced right away.
    std::unique_ptr<QMenu> none(helper.createMenu(nullptr, 2));
    QVERIFY(none->actions().isEmpty());
}

// An entry and the provider's action are tied in both directions: triggering the entry reaches the
// provider's signal, and disabling the action disables the entry in a menu that already exists.
void TestActionsHelper::entriesFollowAndTriggerTheirAction()
{
    Selection selection({Action::Chat, Action::Call});
    Utils::ActionsHelper helper({}, nullptr);
    std::unique_ptr<QMenu> menu(helper.createMenu(selection.provider, 2));
    QList<int> triggered;
    // Records each id that reaches the provider, so a click that gets lost or arrives twice shows
    // up in the list.
    connect(selection.provider, &Vorn::Actions::Provider::actionTriggered, this,
        [&triggered](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { triggered << data.getId(); });
    QAction* call = MenuText::entry(menu.get(), QStringLiteral("Call"));
    call->trigger();
    QCOMPARE(triggered, QList<int> {Action::Call});

    // The platform disables it while the menu is open: the entry follows and a click does nothing.
    selection.provider->getActionById(Action::Call)->setEnabled(false);
    QVERIFY(!call->isEnabled());
    // QAction::trigger does nothing on a disabled action, so the list must still hold just the one
    // Call from before.
    call->trigger();
    QCOMPARE(triggered, QList<int> {Action::Call});

    // The last argument picks the add-mode text for a single entry. Chat yields an entry, while
    // Email, which this provider was not set up to accept, yields null.
    QAction* byId = helper.createActionById(Action::Chat, selection.provider, menu.get(), true);
    QCOMPARE(byId->text(), QStringLiteral("Add Chat"));
    QVERIFY(!helper.createActionById(Action::Email, selection.provider, menu.get(), false));
}

// Add Contact disappears when the search result matches a listed contact by phone number. Without
// spaces and brackets both spellings come to +49301234, while a comparison of the raw strings
// would take them for different numbers. The stranger's number matches nothing, so the command
// stays.
void TestActionsHelper::contactAlreadyInTheListIsNotOfferedAgain()
{
    Vorn::Contacts::Contacts contacts;
    Vorn::Contacts::ContactRecord ada;
    ada.id = 1;
    ada.properties.insert(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 1234"));
    contacts.load({}, {ada}, {});
    // A search result with the same number, in a different spelling.
    std::unique_ptr<Vorn::Contacts::IContact> found(contacts.createContact(-1));
    found->setTemporary(true);
    found->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 (30) 1234"));
    std::unique_ptr<Vorn::Contacts::IContact> stranger(contacts.createContact(-1));
    stranger->setTemporary(true);
    stranger->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+1 555 0100"));

    Vorn::Actions::ActionsProviderFactory factory(nullptr, {}, nullptr);
    QObject owner;
    Vorn::Actions::ContactSourceComposite composite(nullptr, nullptr);
    Vorn::Actions::Provider* provider = factory.createActionsProvider(&owner, true);
    provider->setAcceptedActions({Action::Call, Action::AddContact}, false);
    // Attached once, while the composite is still empty. Each later setSources swaps the selected
    // contact under the same provider, and each menu is built after the swap it is meant to show.
    provider->setActionSource(&composite);
    Utils::ActionsHelper helper(&contacts, nullptr);

    composite.setSources({found.get()});
    std::unique_ptr<QMenu> known(helper.createContextMenu(provider, nullptr, 2));
    QCOMPARE(describe(known.get()), QStringList {"Call"});
    composite.setSources({stranger.get()});
    std::unique_ptr<QMenu> unknown(helper.createContextMenu(provider, nullptr, 2));
    QCOMPARE(describe(unknown.get()), (QStringList {"Call", "Add Contact"}));
    // Without a contacts manager nothing counts as a duplicate.
    composite.setSources({found.get()});
    Utils::ActionsHelper withoutList({}, nullptr);
    std::unique_ptr<QMenu> unchecked(withoutList.createContextMenu(provider, nullptr, 2));
    QCOMPARE(describe(unchecked.get()), (QStringList {"Call", "Add Contact"}));
}

// A call action is active only if the session has the call flag and also holds a call that is not
// over. The flag alone gives nothing, and neither does a call in state NoCall. Chat and desktop
// sharing are read from the flags without any call.
void TestActionsHelper::sessionActivity_data()
{
    QTest::addColumn<uint>("state");
    QTest::addColumn<int>("callType"); // -1: no call
    QTest::addColumn<int>("callState");
    QTest::addColumn<QList<int>>("active"); // of the ids 3 to 7

    const uint chat = CommunicationSession::ChatState;
    const uint call = CommunicationSession::CallState;
    QTest::newRow("nothing under way") << 0u << -1 << 0 << QList<int> {};
    QTest::newRow("chat") << chat << -1 << 0 << QList<int> {Action::Chat};
    QTest::newRow("call state without a call") << call << -1 << 0 << QList<int> {};
    QTest::newRow("audio call") << call << int(CallBasePtr::AudioCall) << int(CallBasePtr::Connected)
                                << QList<int> {Action::Call};
    QTest::newRow("call that ended") << call << int(CallBasePtr::AudioCall) << int(CallBasePtr::NoCall)
                                     << QList<int> {};
    QTest::newRow("video call") << call << int(CallBasePtr::VideoCall) << int(CallBasePtr::Calling)
                                << QList<int> {Action::Call, Action::VideoCall};
    // Video counts when either the type or the state of the call says so. Here the type is still
    // audio and the ConnectedVideo state adds VideoCall; in the row above, the video type is
    // enough while the call is only being set up.
    QTest::newRow("audio call with video added")
        << call << int(CallBasePtr::AudioCall) << int(CallBasePtr::ConnectedVideo)
        << QList<int> {Action::Call, Action::VideoCall};
    // The state is a set of bit flags, so one session can be active for several ids at once. A
    // held call still counts as running.
    QTest::newRow("call from the desk phone") << (call | chat) << int(CallBasePtr::PhoneCall) << int(CallBasePtr::Held)
                                              << QList<int> {Action::Chat, Action::Call, Action::CallFromPhone};
    QTest::newRow("chat sharing the desktop")
        << (chat | CommunicationSession::SharingState) << -1 << 0 << QList<int> {Action::Chat, Action::ShareDesktop};
}

// Probes the ids from Chat to ShareDesktop and collects those reported active. Comparing lists
// also compares their order, so the expected ids have to be in ascending order.
void TestActionsHelper::sessionActivity()
{
    QFETCH(uint, state);
    QFETCH(int, callType);
    QFETCH(int, callState);
    QFETCH(QList<int>, active);
    Vorn::Controllers::CommsSessionController controller(nullptr, nullptr);
    CommunicationSession* session = controller.createSession(1);
    session->setState(state);
    // A negative type leaves the session without any call object, which is a different case from a
    // call in state NoCall.
    if (callType >= 0)
        session->setCall(new CallBasePtr(callType, callState, nullptr));

    QList<int> found;
    for (int id = Action::Chat; id <= Action::ShareDesktop; ++id) {
        if (Utils::ActionsHelper::isSessionActiveFor(id, session))
            found << id;
        // Only a communications session runs anything.
        QVERIFY(!Utils::ActionsHelper::isSessionActiveFor(id, &controller));
        QVERIFY(!Utils::ActionsHelper::isSessionActiveFor(id, nullptr));
    }
    QCOMPARE(found, active);
    // Conference is asked for apart from the loop and must be inactive in each row, even while a
    // call is running.
    QVERIFY(!Utils::ActionsHelper::isSessionActiveFor(Action::Conference, session));
}

// The provider and its accepted ids stay the same for both menus; only the number of selected
// contacts changes. With two, the profile, favorite, subscription and delete commands go, and so
// does the separator, since nothing is left to follow it.
void TestActionsHelper::severalContactsGetNoOnePersonCommands()
{
    Vorn::Contacts::Contacts contacts;
    Vorn::Contacts::ContactRecord ada;
    ada.id = 1;
    ada.properties.insert(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 1234"));
    ada.properties.insert(Vorn::Contacts::Properties::ImAddress, QStringLiteral("ada@example.net"));
    // The copy keeps the work number, so both contacts share it. The id and the IM address are set
    // anew to tell them apart.
    Vorn::Contacts::ContactRecord bob = ada;
    bob.id = 2;
    bob.properties.insert(Vorn::Contacts::Properties::ImAddress, QStringLiteral("bob@example.net"));
    contacts.load({}, {ada, bob}, {});
    Vorn::Actions::ActionsProviderFactory factory(nullptr, {}, nullptr);
    QObject owner;
    Vorn::Actions::ContactSourceComposite composite(nullptr, nullptr);
    Vorn::Actions::Provider* provider = factory.createActionsProvider(&owner, true);
    provider->setAcceptedActions(
        {Action::Chat, Action::Call, Action::ViewProfile, Action::EditProfile, Action::SetAsFavorite,
            Action::Unsubscribe, Action::Subscribe, Action::DeleteContact},
        false);
    provider->setActionSource(&composite);
    Utils::ActionsHelper helper(&contacts, nullptr, nullptr);

    composite.setSources({contacts.getContact(1)});
    std::unique_ptr<QMenu> one(helper.createContextMenu(provider, nullptr, Utils::ActionsHelper::ContactMode));
    // Two commands that must vanish later are shown to be present first. Their absence in the
    // second menu is then due to the second contact and not to the accepted ids.
    QVERIFY(describe(one.get()).contains(QStringLiteral("View Profile")));
    QVERIFY(describe(one.get()).contains(QStringLiteral("Delete Contact")));
    // For two, only what starts a communication with both.
    composite.setSources({contacts.getContact(1), contacts.getContact(2)});
    std::unique_ptr<QMenu> two(helper.createContextMenu(provider, nullptr, Utils::ActionsHelper::ContactMode));
    QCOMPARE(describe(two.get()), (QStringList {"Chat", "Call"}));
}

// The three call commands are dropped together while the selected contact is in a one-to-one call,
// and a call that is still ringing counts already. Chat and View Profile stay. The call commands
// remain on offer for a group session, for a call that is over and for a helper without a
// controller.
void TestActionsHelper::contactInACallIsNotCalledAgain_data()
{
    QTest::addColumn<uint>("state");
    QTest::addColumn<int>("callState");
    QTest::addColumn<bool>("withController");
    QTest::addColumn<QStringList>("expected");

    const QStringList everything {"Chat", "Call", "Call from Phone", "Video Call", "-", "View Profile"};
    const uint call = CommunicationSession::CallState;
    QTest::newRow("one-to-one call") << call << int(CallBasePtr::Connected) << true
                                     << QStringList {"Chat", "-", "View Profile"};
    QTest::newRow("call still ringing") << call << int(CallBasePtr::Calling) << true
                                        << QStringList {"Chat", "-", "View Profile"};
    // Only the group flag sets this row apart from the first one: the call is connected too, but
    // the contact may still be called alone.
    QTest::newRow("group call") << (call | CommunicationSession::GroupState) << int(CallBasePtr::Connected) << true
                                << everything;
    QTest::newRow("call that ended") << call << int(CallBasePtr::NoCall) << true << everything;
    QTest::newRow("chat only") << uint(CommunicationSession::ChatState) << int(CallBasePtr::NoCall) << true
                               << everything;
    // Session and call are the same as in the first row. Without the controller the helper has no
    // way to find them, so it holds nothing back.
    QTest::newRow("no controller") << call << int(CallBasePtr::Connected) << false << everything;
}

// Ties contact 1 to a session with a call, then builds two menus with one helper: one for that
// contact and one for contact 2, who is in no session.
void TestActionsHelper::contactInACallIsNotCalledAgain()
{
    QFETCH(uint, state);
    QFETCH(int, callState);
    QFETCH(bool, withController);
    QFETCH(QStringList, expected);
    Vorn::Contacts::Contacts contacts;
    Vorn::Contacts::ContactRecord ada;
    ada.id = 1;
    ada.properties.insert(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 1234"));
    ada.properties.insert(Vorn::Contacts::Properties::ImAddress, QStringLiteral("ada@example.net"));
    Vorn::Contacts::ContactRecord bob;
    bob.id = 2;
    bob.properties.insert(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 5678"));
    bob.properties.insert(Vorn::Contacts::Properties::ImAddress, QStringLiteral("bob@example.net"));
    contacts.load({}, {ada, bob}, {});
    Vorn::Controllers::CommsSessionController controller(nullptr, nullptr);
    CommunicationSession* session = controller.createSession(7);
    session->setContact(contacts.getContact(1));
    session->setState(state);
    // Each row sets a call object, even the one with only the chat flag. There the NoCall state
    // marks it as not running.
    session->setCall(new CallBasePtr(CallBasePtr::AudioCall, callState, nullptr));

    Vorn::Actions::ActionsProviderFactory factory(nullptr, {}, nullptr);
    QObject owner;
    Vorn::Actions::ContactSourceComposite composite(nullptr, nullptr);
    Vorn::Actions::Provider* provider = factory.createActionsProvider(&owner, true);
    provider->setAcceptedActions(
        {Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall, Action::ViewProfile}, false);
    provider->setActionSource(&composite);
    Utils::ActionsHelper helper(&contacts, withController ? &controller : nullptr, nullptr);

    composite.setSources({contacts.getContact(1)});
    std::unique_ptr<QMenu> menu(helper.createContextMenu(provider, nullptr, Utils::ActionsHelper::ContactMode));
    QCOMPARE(describe(menu.get()), expected);
    // Another contact is offered every call action.
    composite.setSources({contacts.getContact(2)});
    std::unique_ptr<QMenu> other(helper.createContextMenu(provider, nullptr, Utils::ActionsHelper::ContactMode));
    QCOMPARE(
        describe(other.get()), (QStringList {"Chat", "Call", "Call from Phone", "Video Call", "-", "View Profile"}));
    // A chat is no call.
    QVERIFY(!helper.hasActiveCallWith(Action::Chat, contacts.getContact(1)));
}

// All Contacts is treated like a group of the user's own. Favorites gets no entries, not even the
// separator.
void TestActionsHelper::groupEntries_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a group of the user's") << 1 << "Team" << QStringList {"Edit Team", "Remove Team", "-"};
    QTest::newRow("all contacts") << int(IGroup::AllContactsId) << "All Contacts"
                                  << QStringList {"Edit All Contacts", "Remove All Contacts", "-"};
    QTest::newRow("favourites") << int(IGroup::FavouritesId) << "Favorites" << QStringList {};
    // Qt takes a single ampersand in an action's text as the mark of a shortcut key. The name has
    // to be escaped in the entry, or the shown text would lose the character.
    QTest::newRow("an ampersand") << 2 << "R&D" << QStringList {"Edit R&D", "Remove R&D", "-"};
}

// Looks at the list that createGroupMenu returns and not at the menu's own actions, so the
// separator has to be part of the returned list.
void TestActionsHelper::groupEntries()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    IGroup group(id, name);
    Utils::ActionsHelper helper({}, nullptr);
    QMenu menu;
    const QList<QAction*> entries = helper.createGroupMenu(&group, &menu);
    QStringList texts;
    for (QAction* entry : entries) {
        texts << (entry->isSeparator() ? QStringLiteral("-") : MenuText::shownText(entry));
        QCOMPARE(entry->parent(), &menu);
        // A command entry carries the group id in its data, which tells a handler what group was
        // meant. A separator needs none.
        if (!entry->isSeparator())
            QCOMPARE(entry->data().toInt(), id);
    }
    QCOMPARE(texts, expected);
}

// With two numbers, each phone command turns into a submenu with one entry per number. With a
// single number it stays a plain entry.
void TestActionsHelper::numbersGetASubmenu()
{
    Vorn::Contacts::Contacts contacts;
    Vorn::Contacts::ContactRecord bob;
    bob.id = 2;
    bob.properties.insert(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 1"));
    bob.properties.insert(Vorn::Contacts::Properties::Extension, QStringLiteral("12 & 13"));
    Vorn::Contacts::ContactRecord ada;
    ada.id = 1;
    ada.properties.insert(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+49 30 2"));
    contacts.load({}, {ada, bob}, {});

    Vorn::Actions::ActionsProviderFactory factory(nullptr, {}, nullptr);
    QObject owner;
    Vorn::Actions::ContactSourceComposite composite(nullptr, nullptr);
    Vorn::Actions::Provider* provider = factory.createActionsProvider(&owner, true);
    provider->setAcceptedActions({Action::Call, Action::CopyPhoneNumber}, false);
    provider->setActionSource(&composite);
    QList<int> properties;
    // Records the property type and not the number, since the type is what tells the provider's
    // listeners which of the contact's numbers was picked.
    connect(provider, &Vorn::Actions::Provider::actionTriggered, this,
        [&properties](
            Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { properties << data.getPropertyType(); });
    Utils::ActionsHelper helper(&contacts, nullptr);

    composite.setSources({contacts.getContact(2)});
    std::unique_ptr<QMenu> menu(helper.createContextMenu(provider, nullptr, 4));
    QCOMPARE(describe(menu.get()),
        (QStringList {"Call >", "  Work: +49 30 1", "  Extension: 12 & 13", "-", "Copy Phone Number >",
            "  Work: +49 30 1", "  Extension: 12 & 13"}));
    // The same text stands under both Call and Copy Phone Number. Either entry has to report the
    // Extension property, so it does not matter which one is found.
    QAction* extension = MenuText::entry(menu.get(), QStringLiteral("Extension: 12 & 13"));
    QCOMPARE(extension->property("SUBMENU_ACTION").toInt(), 1);
    extension->trigger();
    QCOMPARE(properties, QList<int> {Vorn::Contacts::Properties::Extension});
    // Taken before the reset, because extension must not be touched once the menu is gone. A
    // QPointer turns null when its object is destroyed, so the check shows that the submenu goes
    // away together with the menu.
    QPointer<QMenu> submenu = extension->parent() ? qobject_cast<QMenu*>(extension->parent()) : nullptr;
    menu.reset();
    QVERIFY(!submenu);

    // One number: nothing to choose.
    composite.setSources({contacts.getContact(1)});
    std::unique_ptr<QMenu> single(helper.createContextMenu(provider, nullptr, 4));
    QCOMPARE(describe(single.get()), (QStringList {"Call", "-", "Copy Phone Number"}));
}

// The property key selects the label, which is put before the number with a colon and a space. A
// key without a label leaves only the colon and the value, as the last row shows.
void TestActionsHelper::phoneTypeSuffix_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("work") << int(Vorn::Contacts::Properties::WorkPhone) << "Work: 100";
    QTest::newRow("mobile") << int(Vorn::Contacts::Properties::MobilePhone) << "Mobile: 100";
    QTest::newRow("personal") << int(Vorn::Contacts::Properties::PersonalPhone) << "Personal: 100";
    QTest::newRow("extension") << int(Vorn::Contacts::Properties::Extension) << "Extension: 100";
    QTest::newRow("conference") << 49 << "Conference: 100";
    QTest::newRow("another key") << int(Vorn::Contacts::Properties::Email) << ": 100";
}

// The key is used twice: it stores the value in the contact and goes into the ActionData. The
// helper must therefore read the number from the same property that it labels.
void TestActionsHelper::phoneTypeSuffix()
{
    QFETCH(int, key);
    QFETCH(QString, expected);
    Vorn::Contacts::IContact contact(5);
    contact.setPropertyValue(key, QStringLiteral("100"));
    QCOMPARE(Utils::ActionsHelper::phoneTypeSuffix(Vorn::Actions::ActionData(Action::Call, key), &contact), expected);
}

// Supplies main with the application object that the menus need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestActionsHelper)
#include "tst_actions_helper.moc"
