/*
 * Builds the context menus of a conference's participant list and carries out their entries. A
 * menu is built from the affiliations, call states and configuration of that moment; what a click
 * will need travels on the entry as dynamic properties such as "roomJid", "participantids" and
 * "dismissAll". The slots read these back through sender(), look the ids up in the participants
 * model and pass the work to the meet-me handler, the chat controller or the session controller.
 * The slots therefore depend on being run by an entry's signal, and the model and the handler must
 * be set before clicks have an effect.
 */
#include "libqml/components/communications/participant_menu_actions.h"

#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/actions/actions_helper.h"
#include "Utils/rooms/my_room_helper.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>

namespace Utils {
namespace Actions {

namespace {

using ConfigId = Vorn::Configuration::Id;
using Participant = Vorn::Data::CommsSessionParticipant;
using Vorn::Controllers::CommunicationSession;

// Affiliations compared as numbers: the room's moderators and its owner.
constexpr int ModeratorAffiliation = Participant::Admin;
// The menu checks compare these with > and >=, so they depend on the enum's numeric order;
// renumbering it changes who is offered dismissal and moderator rights.
constexpr int OwnerAffiliation = Participant::Owner;
// The participant's state bit of being in the call, and the call state's muted bit.
constexpr int InCallBit = Participant::Call;
// The two masks belong to different words: InCallBit is tested against getState(), MutedBit
// against getParticipantCallState().
constexpr int MutedBit = Participant::CallMuted;

// Accepts null because it also serves as the predicate over whole participant lists, which may
// hold null entries.
bool inCall(const Participant* participant)
{
    return participant && (participant->getState() & InCallBit);
}

bool isMuted(const Participant* participant)
{
    return participant && (participant->getParticipantCallState() & MutedBit);
}

// A bool, or a number that stands for one; anything else counts as false.
bool flagProperty(const QVariant& value)
{
    // A property that was never set is an invalid variant: it isn't a bool, toInt() clears
    // isNumber, and the result is false. The number 2 gives true, the text "yes" false.
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    return isNumber && number != 0;
}

// Packs the ids for an action's "participantids" property, which senderParticipants() unpacks.
// Null entries are skipped, so the result can be shorter than the list, or empty.
QVariantList participantIds(const QList<Participant*>& participants)
{
    QVariantList ids;
    for (const Participant* participant : participants)
        if (participant)
            ids << participant->getId();
    return ids;
}

} // namespace

// The chat controller is fetched once, here. Without a session manager it stays null, and the
// entries that kick, promote or demote then leave the chat alone.
ParticipantMenuActions::ParticipantMenuActions(
    Vorn::Sessions::SessionManagerBase* sessionManager, Vorn::Actions::Provider* actionsProvider, QObject* parent)
    : QObject(parent)
    , m_SessionManager(sessionManager)
    , m_XmppChat(sessionManager ? sessionManager->getXmppChatController() : nullptr)
    , m_ActionsProvider(actionsProvider)
{
}

// The model isn't owned. The slots read it when an entry is triggered, so a menu that is already
// open works on the model set last, and finds nobody once the model is gone.
void ParticipantMenuActions::setParticipantsModel(Vorn::Models::CommsSessionParticipants* model)
{
    m_Participants = model;
}

void ParticipantMenuActions::setMenuActionProvider(Providers::MenuActionProvider* menuActions)
{
    m_MenuActionProvider = menuActions;
}

void ParticipantMenuActions::setMeetMeIvqActionsHandler(Vorn::MyRoom::MeetMeIvqActionsHandler* handler)
{
    m_MeetMe = handler;
}

bool ParticipantMenuActions::configFlag(ConfigId id) const
{
    return Vorn::Configuration::flag(m_SessionManager ? m_SessionManager->getConfig() : nullptr, id);
}

QMenu* ParticipantMenuActions::createParticipantMenu(
    CommunicationSession* session, const QList<Participant*>& participants)
{
    Vorn::Controllers::ChatInterface* chat = session ? session->getChatInterface() : nullptr;
    // Tested before the menu is allocated; a null session ends here too, so session can be used
    // freely below.
    if (!chat)
        return nullptr;
    auto* menu = new QMenu();
    // The room's latest word on the user's affiliation is the user's own row, when there is one.
    const Participant* self = m_Participants ? m_Participants->getOwnParticipant() : nullptr;
    const int own = self ? int(self->getChatAffiliation()) : chat->getOwnAffiliation();
    const bool myRoom = session->isMyRoomSession();
    // Anything but exactly one non-null participant takes the group branch, an empty list
    // included.
    if (participants.size() == 1 && participants.first()) {
        Participant* participant = participants.first();
        const int theirs = participant->getChatAffiliation();
        // The user must be at least a moderator and stand strictly above the other: an owner can
        // dismiss a moderator, but one moderator can't dismiss another. Pending participants are
        // left out, and guests get the dismiss entry without the mute entry.
        if (own >= ModeratorAffiliation && own > theirs && theirs != Participant::Pending
            && theirs != Participant::GuestPending) {
            addDismissAction(menu, session, false);
            if (theirs != Participant::Guest)
                addMuteAction(menu, participant);
        }
        // Owners only, and never in a My Room session. Someone below moderator is offered
        // promotion, someone exactly at moderator demotion; another owner exceeds the upper limit
        // and gets neither.
        if (!myRoom && own == OwnerAffiliation && theirs != Participant::Pending && theirs <= ModeratorAffiliation) {
            const bool promote = theirs < ModeratorAffiliation;
            QAction* rights = menu->addAction(promote ? tr("Promote to Moderator") : tr("Demote from Moderator"));
            // The slot is picked together with the text, so a click does what the entry says even
            // if the affiliation has changed while the menu was open.
            ZU_CONNECT(rights, &QAction::triggered, this,
                promote ? &ParticipantMenuActions::promoteTriggered : &ParticipantMenuActions::demoteTriggered);
            rights->setEnabled(session->chatActive());
        }
        if (theirs != Participant::GuestPending && theirs != Participant::Guest)
            addContactActions(menu, participant, myRoom);
        // The participant's end also deletes the menu, since its entries were made for that one
        // row. A caller that keeps the pointer has to expect it to go away.
        ZU_CONNECT(participant, &QObject::destroyed, menu, &QObject::deleteLater);
    } else {
        if (own >= ModeratorAffiliation) {
            addDismissAction(menu, session, true);
            addMuteAllActions(menu, participants);
            menu->addSeparator();
        }
        QAction* privateChat = menu->addAction(tr("Private Group Chat"));
        ZU_CONNECT(privateChat, &QAction::triggered, this, &ParticipantMenuActions::privateGroupChatTriggered);
        privateChat->setEnabled(session->chatActive());
    }
    const QVariantList ids = participantIds(participants);
    const QString roomJid = chat->getRoomAddress();
    // Must stay after the last entry is added: an entry added later would carry no ids, and its
    // slot would find no participants. The submethods' entries and the separators are stamped here
    // as well.
    for (QAction* action : menu->actions()) {
        action->setProperty("roomJid", roomJid);
        action->setProperty("participantids", ids);
    }
    return menu;
}

// Shared by both kinds of menu. With all set, the participants are not stored: dismissTriggered()
// takes everybody but the user from the model at the time of the click, whatever rows were
// selected.
void ParticipantMenuActions::addDismissAction(QMenu* menu, CommunicationSession* session, bool all)
{
    if (!session->isGroup())
        return;
    const bool share = session->webCollabActive();
    QString text;
    // My Room wins over sharing for the text only. In a My Room session with an active share the
    // entry reads "Dismiss All" or "Dismiss", yet still carries the share below, so the people are
    // removed from it too.
    if (session->isMyRoomSession())
        text = all ? tr("Dismiss All") : tr("Dismiss");
    else if (share)
        text = all ? tr("Dismiss All from Chat and Share") : tr("Dismiss from Chat and Share");
    else
        text = all ? tr("Dismiss All from Chat") : tr("Dismiss from Chat");
    QAction* dismiss = menu->addAction(text);
    ZU_CONNECT(dismiss, &QAction::triggered, this, &ParticipantMenuActions::dismissTriggered);
    if (share)
        dismiss->setProperty("webcollab", QVariant::fromValue<QObject*>(session->getWebCollab()));
    // Set here because the own entry's menu doesn't get the stamping at the end of
    // createParticipantMenu(); without it the kick would go out with an empty room address.
    dismiss->setProperty("dismissAll", all);
    if (Vorn::Controllers::ChatInterface* chat = session->getChatInterface())
        dismiss->setProperty("roomJid", chat->getRoomAddress());
    // My Room keeps the entry usable without an active chat; other sessions need the chat.
    dismiss->setEnabled(session->chatActive() || session->isMyRoomSession());
}

// Adds nothing unless moderator controls are configured and the participant is in the call.
void ParticipantMenuActions::addMuteAction(QMenu* menu, Participant* participant)
{
    if (!configFlag(ConfigId::ConferenceModeratorControls) || !inCall(participant))
        return;
    QAction* mute = menu->addAction(isMuted(participant) ? tr("Unmute") : tr("Mute"));
    ZU_CONNECT(mute, &QAction::triggered, this, &ParticipantMenuActions::muteTriggered);
    // The participant's signal is relayed through the action's own changed signal, so that
    // sender() in participantMuteChanged() is the action, which carries the participant's id.
    // Connecting the participant straight to the slot would lose that.
    ZU_CONNECT(participant, &Participant::participantMuteChanged, mute, &QAction::changed);
    ZU_CONNECT(mute, &QAction::changed, this, &ParticipantMenuActions::participantMuteChanged);
    // The entry makes no sense once the call leg has ended; deleting the action also takes it out
    // of an open menu.
    ZU_CONNECT(participant, &Participant::participantCallClosed, mute, &QObject::deleteLater);
}

void ParticipantMenuActions::addMuteAllActions(QMenu* menu, const QList<Participant*>& participants)
{
    // The list only decides whether the two entries appear: one participant in the call is enough.
    // The slots themselves act on everybody but the user, from the model.
    if (!configFlag(ConfigId::ConferenceModeratorControls)
        || std::none_of(participants.cbegin(), participants.cend(), inCall))
        return;
    ZU_CONNECT(menu->addAction(tr("Mute All")), &QAction::triggered, this, &ParticipantMenuActions::muteAllTriggered);
    ZU_CONNECT(
        menu->addAction(tr("Unmute All")), &QAction::triggered, this, &ParticipantMenuActions::unmuteAllTriggered);
}

void ParticipantMenuActions::addContactActions(QMenu* menu, Participant* participant, bool myRoom)
{
    Vorn::Contacts::IContact* contact = participant->getContact();
    if (!contact || !m_ActionsProvider)
        return;
    // The provider is pointed at this contact before the loop asks it for actions; it is shared,
    // so the source stays set after the menu is built.
    m_ActionsProvider->setActionSource(contact);
    ActionsHelper helper(
        m_SessionManager ? m_SessionManager->contactsManager() : Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(),
        nullptr);
    using Vorn::Actions::Action;
    // The array's order is the menu's order. In My Room that gives a separator, "Private Chat", a
    // separator, then the profile entries and the add-contact entry; elsewhere the chat entry is
    // skipped. Actions the provider or the helper doesn't deliver are left out without a
    // separator.
    for (const int id :
        {int(Action::Chat), int(Action::ViewProfile), int(Action::EditProfile), int(Action::AddContact)}) {
        if (id == Action::Chat && !myRoom)
            continue;
        Action* action = m_ActionsProvider->getActionById(id);
        QAction* entry
            = action ? helper.createAction(action, m_ActionsProvider, menu, ActionsHelper::ContactMode) : nullptr;
        if (!entry)
            continue;
        if (id == Action::Chat || id == Action::ViewProfile)
            menu->addSeparator();
        if (id == Action::Chat)
            entry->setText(tr("Private Chat"));
        menu->addAction(entry);
    }
}

void ParticipantMenuActions::addOwnParticipantMenuActions(
    QMenu* menu, CommunicationSession* session, const QString& selectedText)
{
    // A missing session is a caller's error and is logged; a missing menu is passed over silently.
    if (!session) {
        Zu::Core::Logging::preconditionFailed("session", false, __FILE__, __LINE__, Q_FUNC_INFO);
        return;
    }
    if (!menu)
        return;
    if (!selectedText.isEmpty()) {
        QAction* copy = menu->addAction(tr("Copy"));
        // The text is stored on the action as it was when the menu was built, so a later change of
        // the selection doesn't alter what is copied.
        copy->setProperty("myroominfo", selectedText);
        ZU_CONNECT(copy, &QAction::triggered, this, &ParticipantMenuActions::copyMyRoomInfoTriggered);
        menu->addSeparator();
    }
    if (configFlag(ConfigId::ConferenceModeratorControls)) {
        if (session->getMeetMeConferenceStarted()) {
            // Text and slot are both chosen from the lock state at this moment, and the entry
            // isn't updated while the menu is open.
            const bool locked = session->getMeetMeConferenceLocked();
            QAction* lock = menu->addAction(locked ? tr("Unlock Audio Conference") : tr("Lock Audio Conference"));
            ZU_CONNECT(lock, &QAction::triggered, this,
                locked ? &ParticipantMenuActions::unlockConferenceTriggered
                       : &ParticipantMenuActions::lockConferenceTriggered);
            menu->addSeparator();
        }
        const QList<Participant*> others
            = m_Participants ? m_Participants->getParticipantsExcludeSelf() : QList<Participant*>();
        if (!others.isEmpty()) {
            // Adds nothing when none of the others is in the call. Two separators then follow each
            // other, which QMenu shows as one by default.
            addMuteAllActions(menu, others);
            menu->addSeparator();
            addDismissAction(menu, session, true);
            menu->addSeparator();
        }
    }
    // What follows concerns the user's own room; for other sessions the menu ends here.
    if (!session->isMyRoomSession())
        return;
    ZU_CONNECT(menu->addAction(tr("Copy My Room Invitation")), &QAction::triggered, this,
        &ParticipantMenuActions::copyInvitationTriggered);
    ZU_CONNECT(menu->addAction(tr("Email My Room Invitation")), &QAction::triggered, this,
        &ParticipantMenuActions::emailInvitationTriggered);
    Providers::MenuActionProvider* provider = m_MenuActionProvider;
    if (!provider)
        return;
    // The guest link entries need both the guest handler and the My Room controller. They are the
    // provider's existing actions: QMenu::addAction(QAction*) doesn't take ownership, so they
    // outlive this menu.
    if (m_SessionManager && m_SessionManager->guestHandler() && m_SessionManager->myroomController()) {
        menu->addSeparator();
        for (const int id :
            {int(Providers::MenuActionId::CopyGuestJoinLink), int(Providers::MenuActionId::ResetGuestJoinLink)})
            if (QAction* action = provider->action(id))
                menu->addAction(action);
    }
    // Offered only with audio calls on and both conference bridge settings off; either one of
    // those being on hides it.
    if (configFlag(ConfigId::AudioCalls) && !configFlag(ConfigId::ConferenceBridgeAutoDetect)
        && !configFlag(ConfigId::RoomsUseConferenceBridge)) {
        menu->addSeparator();
        // The preferences' credentials tab, where My Room is configured.
        menu->addAction(provider->createPreferencesEntry(tr("Configure My Room"), 3, menu));
    }
}

// Works only within a slot run by a signal, as sender() is null otherwise and the list comes back
// empty. Ids rather than pointers are kept on the action, so the participants are looked up afresh
// on each click.
QList<Participant*> ParticipantMenuActions::senderParticipants() const
{
    const QObject* action = sender();
    if (!action || !m_Participants)
        return {};
    QList<int> ids;
    for (const QVariant& id : action->property("participantids").toList())
        ids << id.toInt();
    QList<Participant*> participants;
    for (QObject* object : m_Participants->getParticipants(ids))
        if (auto* participant = qobject_cast<Participant*>(object))
            participants << participant;
    return participants;
}

Participant* ParticipantMenuActions::firstSenderParticipant() const
{
    const QList<Participant*> participants = senderParticipants();
    return participants.isEmpty() ? nullptr : participants.first();
}

QString ParticipantMenuActions::senderRoomJid() const
{
    return sender() ? sender()->property("roomJid").toString() : QString();
}

void ParticipantMenuActions::muteParticipant(QVariant participant)
{
    // A variant that doesn't hold a participant object yields null and is ignored.
    auto* target = qobject_cast<Participant*>(participant.value<QObject*>());
    if (target && m_MeetMe)
        m_MeetMe->muteParticipant(target);
}

void ParticipantMenuActions::muteTriggered()
{
    // Serves both "Mute" and "Unmute": no direction is passed on, only the participant.
    Participant* participant = firstSenderParticipant();
    if (participant && m_MeetMe)
        m_MeetMe->muteParticipant(participant);
}

void ParticipantMenuActions::muteAllTriggered()
{
    if (m_MeetMe && m_Participants)
        m_MeetMe->setParticipantsMute(m_Participants->getParticipantsExcludeSelf(), false);
}

void ParticipantMenuActions::unmuteAllTriggered()
{
    if (m_MeetMe && m_Participants)
        m_MeetMe->setParticipantsMute(m_Participants->getParticipantsExcludeSelf(), true);
}

void ParticipantMenuActions::participantMuteChanged()
{
    auto* action = qobject_cast<QAction*>(sender());
    // setText() makes the action emit changed again, which calls this slot once more. The second
    // call sets the same text, QAction emits nothing for that, and the chain ends.
    if (Participant* participant = action ? firstSenderParticipant() : nullptr)
        action->setText(isMuted(participant) ? tr("Unmute") : tr("Mute"));
}

void ParticipantMenuActions::dismissTriggered()
{
    const QObject* action = sender();
    if (!action)
        return;
    const QList<Participant*> participants = flagProperty(action->property("dismissAll"))
        ? (m_Participants ? m_Participants->getParticipantsExcludeSelf() : QList<Participant*>())
        : senderParticipants();
    // The conference gets the whole list in one call, owners included, and does so even without a
    // chat controller; the filters below apply only to chat and share.
    if (m_MeetMe)
        m_MeetMe->dismiss(participants);
    if (!m_XmppChat)
        return;
    const QString roomJid = action->property("roomJid").toString();
    auto* share = qobject_cast<Vorn::Webcollab::WebcollabBase*>(action->property("webcollab").value<QObject*>());
    for (Participant* participant : participants) {
        if (participant->getChatAffiliation() == OwnerAffiliation)
            continue;
        Vorn::Contacts::IContact* contact = participant->getContact();
        // One participant without a contact is logged and skipped; the rest are still dismissed.
        if (!contact) {
            ZU_LOG_ERROR << "Participant: " << participant->getName() << " in room " << roomJid
                         << " has no contact linked.";
            continue;
        }
        // The reason is recorded before the kick is sent, so it is already in place when the
        // participant's departure is reported.
        participant->setParticipantLeaveReason(Participant::LeaveKicked);
        QString userId = participant->getChatUserId();
        // The kick prefers the participant's chat user id and falls back to the contact's address.
        // The share below is given the contact's address in either case.
        if (userId.isEmpty())
            userId = contact->getJid();
        m_XmppChat->kickParticipant(roomJid, userId);
        if (share)
            share->removeParticipant(contact->getJid());
    }
}

// Called directly from the two slots, so sender() is still the clicked action, and both the
// participant and the room address come from it.
void ParticipantMenuActions::moderate(bool promote)
{
    Participant* participant = firstSenderParticipant();
    if (!participant || !m_XmppChat)
        return;
    const Vorn::Contacts::IContact* contact = participant->getContact();
    const QString address = contact ? contact->getJid() : QString();
    if (promote)
        m_XmppChat->promoteParticipant(senderRoomJid(), address);
    else
        m_XmppChat->demoteParticipant(senderRoomJid(), address);
}

void ParticipantMenuActions::promoteTriggered()
{
    moderate(true);
}

void ParticipantMenuActions::demoteTriggered()
{
    moderate(false);
}

void ParticipantMenuActions::privateGroupChatTriggered()
{
    Vorn::Controllers::CommsSessionController* controller
        = m_SessionManager ? m_SessionManager->getCommsSessionController() : nullptr;
    if (!controller)
        return;
    // Only people the chat can reach: a participant without a contact is left out.
    QList<Vorn::Contacts::IContact*> contacts;
    for (const Participant* participant : senderParticipants())
        if (Vorn::Contacts::IContact* contact = participant->getContact())
            contacts << contact;
    // With nobody reachable, for instance after an empty selection, no chat is created.
    if (contacts.isEmpty())
        return;
    controller->createChat(contacts, true);
}

void ParticipantMenuActions::copyMyRoomInfoTriggered()
{
    const QString text = sender() ? sender()->property("myroominfo").toString() : QString();
    // Escape first, then turn newlines into line break tags; in the opposite order the tags would
    // be escaped and show up as text. The clipboard gets the untouched text beside the HTML.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    MyRoomHelper::setClipboard(text, html);
}

// Made on first use as a child of this object and then reused by both invitation entries. The
// guarded pointer means a new one is made should the helper have been deleted.
MyRoomHelper* ParticipantMenuActions::myRoomHelper()
{
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new MyRoomHelper(m_SessionManager, this);
    return m_MyRoomHelper;
}

void ParticipantMenuActions::copyInvitationTriggered()
{
    myRoomHelper()->copyInvitation();
}

void ParticipantMenuActions::emailInvitationTriggered()
{
    myRoomHelper()->sendInvitation();
}

void ParticipantMenuActions::lockConferenceTriggered()
{
    if (m_MeetMe)
        m_MeetMe->lockConference(true);
}

void ParticipantMenuActions::unlockConferenceTriggered()
{
    if (m_MeetMe)
        m_MeetMe->lockConference(false);
}

} // namespace Actions
} // namespace Utils
