/*
 * Builds the menus the interface asks for and hands them out through the openMenu signal. For a
 * selection the order is fixed: setAcceptedActions() sets the filter of the shared provider,
 * setActionSource() points it at the selection, a helper fills the menu, and openMenu goes out
 * last. Since the provider is reused, a menu that skipped the first two steps would work with the
 * filter and source of an earlier one. Actions triggered through the provider come back as
 * commActionTriggered. Menus created here with new have no parent, and the handler keeps no more
 * than a tracking pointer to them.
 */
#include "Utils/menus/menu_handler.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/actions/actions_helper.h"
#include "Utils/actions/text_field_actions_handler.h"
#include "Utils/menus/chat_room_actions.h"
#include "Utils/menus/contact_group_entries.h"
#include "Utils/menus/voice_mail_menu_entries.h"
#include "Utils/presence/presence_helper.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>

namespace Utils {

namespace {

using Providers::MenuActionId;
using Vorn::Actions::Action;
using Vorn::Contacts::IContact;
using Vorn::Contacts::IGroup;
using ConfigId = Vorn::Configuration::Id;

// setAcceptedActions() joins these ten with one of the two lists below, so a menu of active
// communications accepts 11 actions and the other menus 22. An action wanted in both kinds belongs
// in this list.
const QList<int> AlwaysAccepted
    = {Action::Call, Action::Chat, Action::VideoCall, Action::ViewProfile, Action::EditProfile, Action::AddContact,
        Action::EndAllCalls, Action::EndAllChats, Action::Conference, Action::Transfer};
const QList<int> ActiveCommsAccepted = {Action::ShareDesktop};
const QList<int> OtherAccepted = {Action::CallFromPhone, Action::JoinRoom, Action::JoinHangout, Action::Email,
    Action::SetAsFavorite, Action::RemoveFromFavorites, Action::Subscribe, Action::Unsubscribe, Action::DeleteContact,
    Action::AnswerCall, Action::AnswerCallFromPhone, Action::CopyPhoneNumber};

// The preferences tab of the credentials page, where My Room is configured.
constexpr int MyRoomPreferencesTab = 3;

} // namespace

// A null session leaves contacts and controller null, and a null factory leaves no provider, so
// calls on them below are guarded. The voice mail entries get a widget only if the parent is one;
// for another kind of parent the cast gives null.
MenuHandler::MenuHandler(Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory,
    Providers::MenuActionProvider* menuActionProvider, const Vorn::Configuration::Config* configuration,
    Vorn::Actions::ActiveCommsSourceComposite* activeCommsComposite,
    Vorn::Actions::ContactSourceComposite* contactComposite, ChatRoomActions* chatRoomActions,
    CommunicationsWindowManager* windowManager, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Contacts(session ? session->contactsManager() : Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>())
    , m_Factory(factory)
    , m_Controller(session ? session->getCommsSessionController() : nullptr)
    , m_Configuration(configuration)
    , m_ContactComposite(contactComposite)
    , m_ActiveCommsComposite(activeCommsComposite)
    , m_TextFieldActions(new TextFieldActionsHandler(this))
    , m_ChatRoomActions(chatRoomActions)
    , m_MenuActions(menuActionProvider)
    , m_ActiveCommsMenus(windowManager, configuration)
    , m_GroupEntries(new ContactGroupEntries(factory, this))
    , m_VoiceMailEntries(new VoiceMailMenuEntries(qobject_cast<QWidget*>(parent), this))
{
    if (factory) {
        m_Provider = factory->createActionsProvider(this, true);
        // One relay for the handler's life: one triggered action, one commActionTriggered.
        ZU_CONNECT(m_Provider, &Vorn::Actions::Provider::actionTriggered, this,
            [this](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { onProviderTriggered(data); });
    }
    // The group entries know the group but not the contacts, so their signals are passed on as the
    // handler's own and the receiver applies them to its selection.
    ZU_CONNECT(m_GroupEntries, &ContactGroupEntries::addContactsToGroup, this, &MenuHandler::addContactsToGroup);
    ZU_CONNECT(
        m_GroupEntries, &ContactGroupEntries::removeContactsFromGroup, this, &MenuHandler::removeContactsFromGroup);
    ZU_CONNECT(
        m_GroupEntries, &ContactGroupEntries::removeContactsTriggered, this, &MenuHandler::removeContactsTriggered);
}

MenuHandler::~MenuHandler() = default;

void MenuHandler::onProviderTriggered(Vorn::Actions::ActionData& data)
{
    emit commActionTriggered(data);
}

QObject* MenuHandler::textfieldActionsHandler() const
{
    return m_TextFieldActions;
}

Vorn::Contacts::Contacts* MenuHandler::contacts() const
{
    return m_Contacts.data();
}

bool MenuHandler::configFlag(int id) const
{
    return Vorn::Configuration::flag(m_Configuration, static_cast<ConfigId>(id));
}

void MenuHandler::setAddMenuVisible(bool visible)
{
    m_AddMenuVisible = visible;
    emit addMenuVisibleChanged();
}

// The action is made checkable first because a check mark has no effect on an action that is not.
// An id without an action is ignored.
void MenuHandler::setMenuActionChecked(int id, bool checked)
{
    QAction* action = m_MenuActions ? m_MenuActions->action(id) : nullptr;
    if (!action)
        return;
    action->setCheckable(true);
    action->setChecked(checked);
}

void MenuHandler::setAcceptedActions(bool activeComms)
{
    if (!m_Provider)
        return;
    m_Provider->setAcceptedActions(AlwaysAccepted + (activeComms ? ActiveCommsAccepted : OtherAccepted), false);
}

// Puts a menu into one of the slots and announces the change now and again when the menu is
// destroyed. The second signal is queued, so it arrives after the destructor has finished, when
// the QPointer reads null unless a newer menu has taken the slot. The menu must not be null, and
// the signal passed has to be the one that belongs to the slot.
void MenuHandler::track(QPointer<QMenu>& slot, QMenu* menu, void (MenuHandler::*changed)())
{
    slot = menu;
    connect(menu, &QObject::destroyed, this, changed, Qt::QueuedConnection);
    emit(this->*changed)();
}

// An id without an action adds nothing. addAction() does not take ownership, so one shared action
// can appear in several menus.
void MenuHandler::addMenuAction(QMenu* menu, int id) const
{
    if (QAction* action = m_MenuActions ? m_MenuActions->action(id) : nullptr)
        menu->addAction(action);
}

// Contacts and communications selected together go to the mixed menu, except for a history entry,
// which keeps its own. The order of the steps matters: the helper lays out the menu, group entries
// are inserted at the placeholder, and only then is the first entry looked up, so that the
// timeline entries end up above all others.
void MenuHandler::showPopupMenu(bool forHistoryEntry, bool newComms)
{
    if (!forHistoryEntry && m_ContactComposite && !m_ContactComposite->isEmpty() && m_ActiveCommsComposite
        && !m_ActiveCommsComposite->isEmpty()) {
        showMixedPopupMenu();
        return;
    }
    setAcceptedActions(false);
    if (m_Provider)
        m_Provider->setActionSource(m_ContactComposite);
    ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
    const int mode = forHistoryEntry ? ActionsHelper::HistoryMode : ActionsHelper::ContactMode;
    // Marks where the group entries go. It lives on the stack and so must leave the menu before
    // the method returns, but not before the timeline entries are in, because it can be their
    // insertion point as well.
    QAction placeholder;
    QMenu* menu = helper.createContextMenu(m_Provider, &placeholder, mode, nullptr);
    if (!forHistoryEntry)
        m_GroupEntries->addGroupActions(menu, &placeholder, mode, contacts(), m_ContactComposite);
    const QList<QAction*> entries = menu->actions();
    QAction* first = entries.isEmpty() || entries.first() == &placeholder ? &placeholder : entries.first();
    addCustomTimeLineActionsToMenu(menu, newComms, first);
    menu->removeAction(&placeholder);
    track(m_PopUpMenu, menu, &MenuHandler::popUpMenuVisibleChanged);
    emit openMenu(menu);
}

// The first selected source decides which entries appear. A single voice mail that is new and has
// media gets playback, "Mark as Viewed", save and "Delete"; once it is no longer new, "Mark as
// New" takes the second place. Several sources with a voice mail in front get the "Selected"
// entries. For other types an entry is added only when newComms is set.
void MenuHandler::addCustomTimeLineActionsToMenu(QMenu* menu, bool newComms, QAction* before)
{
    using Vorn::Models::TimelineEntry;
    if (!m_ContactComposite || m_ContactComposite->isEmpty())
        return;
    const QList<Vorn::Actions::Source*> sources = m_ContactComposite->getSources();
    QList<TimelineEntry*> entries;
    for (Vorn::Actions::Source* source : sources) {
        if (auto* entry = qobject_cast<TimelineEntry*>(source))
            entries.append(entry);
    }
    auto* first = qobject_cast<TimelineEntry*>(sources.first());
    TimelineEntry* voiceMail = first && first->getItemType() == TimelineEntry::VoiceMail ? first : nullptr;
    auto* media = qobject_cast<Vorn::Models::TimelineEntryVoiceMail*>(voiceMail);
    const bool several = sources.size() > 1;
    // Taken before anything is inserted, so that the closing separator appears only if the menu
    // has grown.
    const int countBefore = menu->actions().size();
    // Each entry goes directly before the same action, so the order of the calls is the order on
    // screen. The menu is the parent, so the entries are deleted with it.
    const auto insert = [menu, before](const QString& text) {
        auto* action = new QAction(text, menu);
        menu->insertAction(before, action);
        return action;
    };
    QAction* playback = nullptr;
    if (voiceMail && !several) {
        if (media)
            playback = m_VoiceMailEntries->insertPlaybackEntry(menu, media, before);
        if (!newComms)
            connect(insert(tr("Mark as New")), &QAction::triggered, voiceMail, &TimelineEntry::voiceMailUnRead);
        if (media)
            m_VoiceMailEntries->insertSaveEntry(menu, media, before);
        connect(insert(tr("Delete")), &QAction::triggered, this, &MenuHandler::deleteVoiceMails);
    } else if (voiceMail) {
        QAction* viewed = insert(tr("Mark Selected Viewed"));
        QAction* unread = insert(tr("Mark Selected New"));
        // Both actions are connected to every selected timeline entry, so one click reaches them
        // all: three entries give three connections on each action.
        for (TimelineEntry* entry : qAsConst(entries)) {
            connect(viewed, &QAction::triggered, entry, &TimelineEntry::voiceMailRead);
            connect(unread, &QAction::triggered, entry, &TimelineEntry::voiceMailUnRead);
        }
        connect(insert(tr("Delete Selected")), &QAction::triggered, this, &MenuHandler::deleteVoiceMails);
    }
    // Several voice mails are left out because they already have "Mark Selected Viewed".
    if (newComms && !(voiceMail && several)) {
        auto* viewed = new QAction(tr("Mark as Viewed"), menu);
        for (TimelineEntry* entry : qAsConst(entries)) {
            if (voiceMail)
                connect(viewed, &QAction::triggered, entry, &TimelineEntry::voiceMailRead);
            else if (entry->getItemType() == TimelineEntry::Call)
                connect(viewed, &QAction::triggered, entry, &TimelineEntry::resetMissedCalls);
            else if (entry->getItemType() == TimelineEntry::Chat)
                connect(viewed, &QAction::triggered, entry, &TimelineEntry::dismissUnreadMessages);
        }
        // Right after the voice mail's playback entry, otherwise at the top.
        const QList<QAction*> actions = menu->actions();
        menu->insertAction(playback ? actions.value(actions.indexOf(playback) + 1, before) : before, viewed);
    }
    if (menu->actions().size() > countBefore)
        menu->insertSeparator(before);
}

// A value that is no group, or a special group other than favourites, returns before the provider
// is touched, and no menu opens.
void MenuHandler::popupGroupMenu(const QVariant& group)
{
    auto* contactGroup = qobject_cast<IGroup*>(group.value<QObject*>());
    if (!contactGroup || (contactGroup->isSpecial() && contactGroup->getId() != IGroup::FavouritesId))
        return;
    setAcceptedActions(false);
    if (m_Provider)
        m_Provider->setActionSource(contactGroup);
    ActionsHelper helper(m_Contacts, m_Factory);
    emit openMenu(helper.createGroupContextMenu(m_Provider));
}

// Nothing is inserted at the placeholder here; it is only taken out before it goes out of scope.
// An object that is not an action source sets a null source.
void MenuHandler::showBlfContactMenu(QObject* contact)
{
    setAcceptedActions(false);
    if (m_Provider)
        m_Provider->setActionSource(qobject_cast<Vorn::Actions::Source*>(contact));
    ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
    QAction placeholder;
    QMenu* menu = helper.createContextMenu(m_Provider, &placeholder, ActionsHelper::BusyLampMode, nullptr);
    menu->removeAction(&placeholder);
    emit openMenu(menu);
}

void MenuHandler::openSearchFieldMenu()
{
    setAcceptedActions(false);
    if (m_Provider)
        m_Provider->setActionSource(m_ContactComposite);
    ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
    // No placeholder is needed, since the text field's entries are appended after a separator and
    // not inserted among the others.
    QMenu* menu = helper.createContextMenu(m_Provider, nullptr, ActionsHelper::TextFieldMode, nullptr);
    menu->addSeparator();
    menu->addActions(m_TextFieldActions->createActions(menu, false));
    emit openMenu(menu);
}

void MenuHandler::openTextFieldMenu()
{
    setAcceptedActions(false);
    auto* menu = new QMenu();
    menu->addActions(m_TextFieldActions->createActions(menu, false));
    emit openMenu(menu);
}

void MenuHandler::showAddMenu()
{
    setAcceptedActions(false);
    auto* menu = new QMenu();
    QList<QAction*> entries;
    entries << menu->addAction(tr("Add Contact"), this, &MenuHandler::addContactTriggered);
    QAction* conference = menu->addAction(tr("Add Conference Contact"));
    // The factory's argument-less showContactCard() opens a conference contact's card.
    if (m_Factory)
        connect(
            conference, &QAction::triggered, m_Factory.data(), QOverload<>::of(&Providers::Factory::showContactCard));
    entries << conference;
    menu->addSeparator();
    entries << menu->addAction(tr("Add Group"), this, &MenuHandler::addGroupTriggered);
    // The Add entries answer whether the user may add to the contact list at all; a selected
    // contact is no reason to refuse a new one.
    const bool addingAllowed = contacts() && !contacts()->isReadOnlyMode();
    for (QAction* entry : qAsConst(entries))
        entry->setEnabled(addingAllowed);
    // The room entry stays out of the list above because it depends on the chat connection: a
    // read-only contact list disables the other three entries but not this one.
    if (QAction* addRoom = createAddRoomAction(menu)) {
        menu->addSeparator();
        menu->addAction(addRoom);
    }
    // The hide handler and the visible flag come before openMenu. If a receiver ran the menu to
    // its end inside that signal, setting the flag afterwards would leave it true with the menu
    // already closed.
    connect(menu, &QMenu::aboutToHide, this, &MenuHandler::addMenuAboutToHide);
    setAddMenuVisible(true);
    emit openMenu(menu);
}

void MenuHandler::addMenuAboutToHide()
{
    setAddMenuVisible(false);
}

// Returns null when either configuration switch is off, and callers then leave out the separator
// too. With both on the entry is shown, but enabled only if the XMPP connection is up at this
// moment; a later change does not reach a menu that is already open.
QAction* MenuHandler::createAddRoomAction(QMenu* menu) const
{
    if (!configFlag(int(ConfigId::ProjectRooms)) || !configFlag(int(ConfigId::RoomCreation)))
        return nullptr;
    auto* action = new QAction(tr("Add Room"), menu);
    // A new room needs the chat service, not a chat partner: the session's XMPP connection.
    const Vorn::Sessions::SubSession* xmpp
        = m_Session ? m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    action->setEnabled(
        m_Controller && xmpp && xmpp->isEnabled() && xmpp->getState() == Vorn::Sessions::SubSession::Connected);
    // createChat is overloaded, so QOverload picks the form without arguments, which starts no
    // chat with a particular partner.
    if (m_Controller)
        connect(action, &QAction::triggered, m_Controller.data(),
            QOverload<>::of(&Vorn::Controllers::CommsSessionController::createChat));
    return action;
}

// Each section has its own condition, so the menu can shrink to very little. With My Room switched
// off and the left pane icon clicked, "Add Room" is the only possible entry; QMenu by default
// hides the separator that would then lead the menu.
void MenuHandler::showMyRoomMenu(bool forLeftPaneIcon)
{
    setAcceptedActions(false);
    auto* menu = new QMenu();
    if (configFlag(int(ConfigId::MyRoom))) {
        menu->addAction(tr("Join My Room"), this, &MenuHandler::startMyRoom);
        menu->addSeparator();
        menu->addAction(tr("Copy My Room Invitation"), this, &MenuHandler::copyMyRoomInvitation);
        menu->addAction(tr("Email My Room Invitation"), this, &MenuHandler::emailMyRoomInvitation);
        if (m_Session && m_Session->guestHandler()) {
            menu->addSeparator();
            addMenuAction(menu, MenuActionId::CopyGuestJoinLink);
            addMenuAction(menu, MenuActionId::ResetGuestJoinLink);
        }
        // The entry needs audio calls switched on and both conference bridge settings switched
        // off; one of the two being set is enough to leave it out.
        if (m_MenuActions && configFlag(int(ConfigId::AudioCalls))
            && !configFlag(int(ConfigId::ConferenceBridgeAutoDetect))
            && !configFlag(int(ConfigId::RoomsUseConferenceBridge))) {
            menu->addSeparator();
            menu->addAction(m_MenuActions->createPreferencesEntry(tr("Configure My Room"), MyRoomPreferencesTab, menu));
        }
    }
    if (forLeftPaneIcon) {
        if (QAction* addRoom = createAddRoomAction(menu)) {
            menu->addSeparator();
            menu->addAction(addRoom);
        }
    }
    emit openMenu(menu);
}

void MenuHandler::showContactsMenu()
{
    setAcceptedActions(false);
    if (m_MenuActions)
        emit openMenu(m_MenuActions->sortContactsMenu(nullptr, nullptr));
}

void MenuHandler::showOwnContactMenu(bool showAvailabilityMenu)
{
    setAcceptedActions(false);
    auto* menu = new QMenu();
    // The availability menu belongs to the presence helper: the new menu only shows it.
    PresenceHelper* presence = m_Factory ? m_Factory->presenceHelper() : nullptr;
    if (presence && presence->menu() && showAvailabilityMenu) {
        menu->addMenu(presence->menu());
        menu->addSeparator();
    }
    QAction* change = menu->addAction(tr("Change Profile Photo"), this, &MenuHandler::changeAvatarTriggered);
    QAction* clear = menu->addAction(tr("Clear Profile Photo"), this, &MenuHandler::clearAvatarTriggered);
    const IContact* own = contacts() ? contacts()->getContact(0) : nullptr;
    // The user counts as offline only when the own contact and its presence are known and say so.
    // If either is missing, the value is false and the photo entries stay enabled.
    const bool offline = own && own->getPresence() && !own->getPresence()->isOnline();
    change->setEnabled(!offline);
    clear->setEnabled(!offline);
    emit openMenu(menu);
}

void MenuHandler::showChatRoomMenu(const QString& roomJid, const QString& roomName)
{
    setAcceptedActions(false);
    if (m_ChatRoomActions)
        emit openMenu(m_ChatRoomActions->createMenu(roomJid, roomName));
}

// The entries come from the shared menu actions, and without them the menu opens empty. Ids
// without an action are skipped, so a section can vanish; QMenu by default collapses the
// separators that then meet.
void MenuHandler::showOptionsMenu()
{
    setAcceptedActions(false);
    auto* menu = new QMenu();
    if (m_MenuActions) {
        m_MenuActions->addCallActions(menu, nullptr);
        // The submenu is a child of the menu, so it is cleaned up with it even when it stays empty
        // and is not added.
        QMenu* sort = m_MenuActions->sortContactsMenu(new QMenu(tr("Sort Contacts"), menu), nullptr);
        if (!sort->actions().isEmpty()) {
            menu->addMenu(sort);
            menu->addSeparator();
        }
        for (int id : {MenuActionId::TestCall, MenuActionId::CallSettings, MenuActionId::Preferences,
                 MenuActionId::Queues, MenuActionId::UpdateEmergencyAddress})
            addMenuAction(menu, id);
        if (m_MenuActions->action(MenuActionId::AlwaysOnTop)) {
            menu->addSeparator();
            addMenuAction(menu, MenuActionId::AlwaysOnTop);
        }
        menu->addSeparator();
        addMenuAction(menu, MenuActionId::About);
        addMenuAction(menu, MenuActionId::Help);
        menu->addSeparator();
        addMenuAction(menu, MenuActionId::SignOut);
        addMenuAction(menu, MenuActionId::Exit);
    }
    // Tracking comes first, so the slot is already filled and announced when a receiver of
    // openMenu starts to show the menu.
    track(m_OptionsMenu, menu, &MenuHandler::optionsMenuVisibleChanged);
    emit openMenu(menu);
}

void MenuHandler::showHistoryMenu()
{
    setAcceptedActions(false);
    auto* menu = new QMenu();
    menu->addAction(tr("Mark All as Viewed"), this, &MenuHandler::clearMissedHistory);
    menu->addSeparator();
    menu->addAction(tr("Mark Chats as Viewed"), this, &MenuHandler::clearMissedChats);
    menu->addAction(tr("Mark Calls as Viewed"), this, &MenuHandler::clearMissedCalls);
    menu->addAction(tr("Mark Voicemails as Viewed"), this, &MenuHandler::clearUnreadVoiceMails);
    emit openMenu(menu);
}

// A menu that is still open is hidden before the next one is requested, so the two are not on
// screen together. If the request gives null, nothing opens.
void MenuHandler::openApplicationMenu()
{
    if (!m_MenuActions)
        return;
    ZU_LOG_INFO << "Opening the application menu; one open: " << bool(m_ApplicationMenu);
    if (m_ApplicationMenu)
        m_ApplicationMenu->hide();
    m_ApplicationMenu = m_MenuActions->applicationMenu(true);
    if (!m_ApplicationMenu)
        return;
    m_ApplicationMenu->setWindowOpacity(0.9);
    emit openMenu(m_ApplicationMenu);
}

// The ids are a numbering of their own: transfer is 4 here but 3 in CommsTargetActions::Kind, so
// the two must not be mixed. An id without a case answers false.
bool MenuHandler::getButtonEnabled(int actionId) const
{
    switch (actionId) {
    case 4: // transfer
        return configFlag(int(ConfigId::TransferCallButton));
    case 6: // add participants
        return configFlag(int(ConfigId::AddParticipantsButton));
    case 7: // call park
        return configFlag(int(ConfigId::CallParkButton));
    default:
        return false;
    }
}

QAction* MenuHandler::getCommsWindowAction(Vorn::Controllers::CommunicationSession* session, int actionId) const
{
    return m_ActiveCommsMenus.windowAction(session, actionId);
}

QList<QAction*> MenuHandler::commsWindowActions(
    Vorn::Controllers::CommunicationSession* session, QMenu* menu, bool moreButtonClicked) const
{
    return m_ActiveCommsMenus.windowEntries(session, menu, moreButtonClicked);
}

// The "more" button concerns its own communication, so it skips the mixed menu even while contacts
// are selected. The filter is the one for active communications, which accepts ShareDesktop but
// not contact actions such as Email or DeleteContact. The menu is tracked before it is opened, as
// in showPopupMenu().
void MenuHandler::showActiveCommsPopupMenu(bool moreButtonClicked)
{
    if (!moreButtonClicked && m_ContactComposite && !m_ContactComposite->isEmpty() && m_ActiveCommsComposite
        && !m_ActiveCommsComposite->isEmpty()) {
        showMixedPopupMenu();
        return;
    }
    setAcceptedActions(true);
    if (m_Provider)
        m_Provider->setActionSource(m_ActiveCommsComposite);
    ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
    QMenu* menu = m_ActiveCommsMenus.createSelectionMenu(helper, m_Provider, m_ActiveCommsComposite, moreButtonClicked);
    track(m_ActiveCommsMenu, menu, &MenuHandler::activeCommsMenuVisibleChanged);
    emit openMenu(menu);
}

// Both selection menus end up here when contacts and communications are selected together. It uses
// the general filter, so ShareDesktop is not accepted. No source is set at this point:
// createMixedMenu() receives the provider, both selections and this handler as the owner of the
// combined source. The menu goes into no slot, so neither visibility signal is emitted for it.
void MenuHandler::showMixedPopupMenu()
{
    if (!m_ContactComposite || !m_ActiveCommsComposite)
        return;
    setAcceptedActions(false);
    ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
    emit openMenu(
        m_ActiveCommsMenus.createMixedMenu(helper, m_Provider, m_ContactComposite, m_ActiveCommsComposite, this));
}

// This menu is built without the provider, so filter and source are left as they were. A session
// without a window gives no menu, and then no signal goes out.
void MenuHandler::showExecutiveCallTransferMenu(Vorn::Controllers::CommunicationSession* session)
{
    if (QMenu* menu = m_ActiveCommsMenus.createExecutiveTransferMenu(session))
        emit openMenu(menu);
}

void MenuHandler::addContactsToGroupTriggered()
{
    if (auto* entry = qobject_cast<QAction*>(sender()))
        emit addContactsToGroup(entry->data().toInt());
}

void MenuHandler::removeContactsFromGroupTriggered()
{
    if (auto* entry = qobject_cast<QAction*>(sender()))
        emit removeContactsFromGroup(entry->data().toInt());
}

} // namespace Utils
