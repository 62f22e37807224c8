/*
 * Keeps the menu entries of one communications window as QActions in a map keyed by type, and
 * builds the Options menu and the transfer and conference submenus from them on request. The
 * constructor makes the entries the configuration allows and follows the session's signals; once
 * there is a call, connectCallSignals() adds what depends on it and follows the call too. Triggers
 * go straight to the window, its notification strip, the call pane or the session, or to slots
 * here that look up the current call first. A type absent from the map is normal, and the text and
 * state helpers skip it.
 */
#include "libqml/components/communications/communications_window_menu_actions.h"

#include "Dialogs/message_window.h"
#include "Utils/actions/actions_helper.h"
#include "Utils/menus/comms_target_actions.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/notifications_widget.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace Utils {
namespace Actions {

namespace {

using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using ConfigId = Vorn::Configuration::Id;
using Type = CommunicationsWindowMenuActions::ActionType;

// Call states, call types, recording states and record modes the texts and states depend on.
constexpr int InACall = CallBasePtr::Connected;
constexpr int Held = CallBasePtr::Held;
constexpr int Recording = CallBasePtr::CRS_RECORDING;
constexpr int Paused = CallBasePtr::CRS_PAUSED;
// Modes 3 to 5 get entries: 3 and 4 a single record entry, 5 a submenu with separate start and
// stop. A mode outside that range, such as the 0 used without a session, gets none.
constexpr int PauseOnlyRecordMode = 3;
constexpr int SubmenuRecordMode = 5;

// The contact actions: platform action, the type it is stored as.
const QList<QPair<int, Type>> ContactActions = {
    {Vorn::Actions::Action::JoinRoom, CommunicationsWindowMenuActions::ActionJoinRoom},
    {Vorn::Actions::Action::JoinHangout, CommunicationsWindowMenuActions::ActionJoinHangout},
    {Vorn::Actions::Action::AddContact, CommunicationsWindowMenuActions::ActionAddContact},
    {Vorn::Actions::Action::ViewProfile, CommunicationsWindowMenuActions::ActionViewProfile},
    {Vorn::Actions::Action::EditProfile, CommunicationsWindowMenuActions::ActionEditProfile},
};

// The types the Options menu leaves out: they belong to the footer or the target menus.
bool leftOutOfOptions(int type, bool recordSubmenu)
{
    // With the record submenu, start and stop are in the map as well as in the submenu, so listing
    // them here would show them twice; without it, start is itself the menu's entry. Playing a
    // file is left out because createOptionsMenu() inserts it at a chosen place.
    switch (type) {
    case CommunicationsWindowMenuActions::ActionEndCommunications:
    case CommunicationsWindowMenuActions::ActionMuteMic:
    case CommunicationsWindowMenuActions::ActionTransferCallNew:
    case CommunicationsWindowMenuActions::ActionAddParticipantsNew:
    case CommunicationsWindowMenuActions::ActionOpenWindow:
    case CommunicationsWindowMenuActions::ActionPlayFileIntoCall:
        return true;
    case CommunicationsWindowMenuActions::ActionCallRecordStart:
    case CommunicationsWindowMenuActions::ActionCallRecordStop:
        return recordSubmenu;
    default:
        return false;
    }
}

// A held call counts as active, so it can still be resumed, transferred or ended.
bool isCallActive(int callState)
{
    return callState == InACall || callState == Held;
}

} // namespace

// Without a window the session is null too, and the map stays empty. The entries must exist before
// the refresh at the end can set them. Only the chat refresh runs here: call entries stay disabled
// until refreshCallSpecificActions() runs, normally from connectCallSignals().
CommunicationsWindowMenuActions::CommunicationsWindowMenuActions(
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
    Vorn::Controllers::CommsSessionController* controller, QML::CommunicationsWindow* window, QObject* parent)
    : QObject(parent)
    , m_Window(window)
    , m_Session(window ? qobject_cast<CommunicationSession*>(window->getSession()) : nullptr)
    , m_Contacts(contacts)
    , m_Controller(controller)
{
    createActions();
    if (m_Session) {
        ZU_CONNECT(m_Session.data(), &CommunicationSession::sessionStateChanged, this,
            &CommunicationsWindowMenuActions::sessionStateChanged);
        ZU_CONNECT(m_Session.data(), &CommunicationSession::chatActiveChanged, this,
            &CommunicationsWindowMenuActions::refreshChatSpecificActions);
        // Transfer is offered only while the call has no associated first call, so this change has
        // to recompute the call entries.
        ZU_CONNECT(m_Session.data(), &CommunicationSession::hasAssociatedFirstCallChanged, this,
            &CommunicationsWindowMenuActions::refreshCallSpecificActions);
    }
    retranslate();
    refreshChatSpecificActions();
}

CommunicationsWindowMenuActions::~CommunicationsWindowMenuActions()
{
    // The record menu has no parent and QAction::setMenu() takes no ownership, so it is deleted by
    // hand. The actions made here are children of this object and go with it.
    delete m_RecordMenu;
}

const Vorn::Configuration::Config* CommunicationsWindowMenuActions::configuration() const
{
    // Looked up on each use, because the window can go before this object does; the result is null
    // without a window or a session manager.
    const Vorn::Sessions::SessionManagerBase* manager = m_Window ? m_Window->getSessionManager() : nullptr;
    return manager ? manager->getConfig() : nullptr;
}

bool CommunicationsWindowMenuActions::configFlag(int id) const
{
    return Vorn::Configuration::flag(configuration(), static_cast<ConfigId>(id));
}

QAction* CommunicationsWindowMenuActions::getAction(ActionType type) const
{
    // Gives null for a type that was not created, which callers have to expect.
    return m_Actions.value(type);
}

// An entry already stored under the type is deleted at once, which also takes it out of its menus,
// so pointers to it must not be kept. Deleting the null of a new type does nothing.
// createContactActions() replaces its entries differently, as a menu may still show them.
QAction* CommunicationsWindowMenuActions::addAction(ActionType type)
{
    auto* action = new QAction(this);
    delete m_Actions.value(type);
    m_Actions.insert(type, action);
    return action;
}

void CommunicationsWindowMenuActions::createActions()
{
    if (!m_Window)
        return;
    ZU_CONNECT(addAction(ActionEndCommunications), &QAction::triggered, this,
        &CommunicationsWindowMenuActions::endCommunicationsTriggered);
    ZU_CONNECT(
        addAction(ActionMuteMic), &QAction::triggered, this, &CommunicationsWindowMenuActions::muteMicrophoneTriggered);
    // Hold and the own video need a call the program carries or places through the desk phone.
    if (configFlag(int(ConfigId::AudioCalls)) || configFlag(int(ConfigId::VideoCalls))
        || configFlag(int(ConfigId::CallFromPhone))) {
        ZU_CONNECT(
            addAction(ActionHoldCall), &QAction::triggered, this, &CommunicationsWindowMenuActions::holdTriggered);
        // The pane is the receiver, and for the lambda the context object, so Qt drops these
        // connections when the pane is destroyed and the captured pointer is not used after that.
        QML::Communications::CallPane* call = m_Window->callPane();
        ZU_CONNECT(addAction(ActionShowOwnVideo), &QAction::triggered, call,
            &QML::Communications::CallPane::toggleShowOwnVideo);
        // The configuration lets the user play a sound file to the other parties.
        if (configFlag(int(ConfigId::PlayingFileIntoCall)))
            ZU_CONNECT(addAction(ActionPlayFileIntoCall), &QAction::triggered, call,
                [call] { call->insertFileIntoCall(QString()); });
    }
    if (QML::NotificationsWidget* strip = m_Window->notificationswidget())
        createStripActions(strip);
    // The session may have no call yet, in which case this can add nothing; connectCallSignals()
    // tries again later.
    createCallActions();
    if (configFlag(int(ConfigId::LocalCommsHistory)))
        createChatActions();
    // Everything made so far waits disabled for a refresh to enable it. The window's own entries
    // are made after this loop on purpose: no refresh here enables them, so they would stay
    // disabled if they came before it.
    for (QAction* action : qAsConst(m_Actions))
        action->setEnabled(false);
    createWindowActions();
}

// Connects the entries that open the strip's lists. Qt calls the slots in the order they were
// connected, so for the entries with two connections the strip acts first and the window is then
// shown and activated.
void CommunicationsWindowMenuActions::createStripActions(QML::NotificationsWidget* strip)
{
    QML::CommunicationsWindow* window = m_Window.data();
    // Conference with someone needs calls of some kind. Its submenu carries the choices; without
    // one (no other communication to join) it opens the strip's list as "New" does.
    if (configFlag(int(ConfigId::AudioCalls)) || configFlag(int(ConfigId::VideoCalls))
        || configFlag(int(ConfigId::CallFromPhone))) {
        QAction* conference = addAction(ActionAddParticipants);
        ZU_CONNECT(conference, &QAction::triggered, strip, &QML::NotificationsWidget::addParticipantsTriggered);
        ZU_CONNECT(conference, &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
    }
    // Made whatever call kinds are configured, unlike the entry above. It is never listed in the
    // Options menu itself; createTargetMenus() puts it under the other choices.
    QAction* addNew = addAction(ActionAddParticipantsNew);
    ZU_CONNECT(addNew, &QAction::triggered, strip, &QML::NotificationsWidget::addParticipantsTriggered);
    ZU_CONNECT(addNew, &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
    if (configFlag(int(ConfigId::CallTransfer))) {
        ZU_CONNECT(addAction(ActionTransferCall), &QAction::triggered, strip,
            &QML::NotificationsWidget::transferCallTriggered);
        QAction* transferNew = addAction(ActionTransferCallNew);
        ZU_CONNECT(transferNew, &QAction::triggered, strip, &QML::NotificationsWidget::transferCallTriggered);
        ZU_CONNECT(transferNew, &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
    }
}

// Runs at construction and again from connectCallSignals(), so it adds only what is not there yet.
// The second run comes after the loop in createActions() that disables the entries, which is why
// new ones are disabled here one by one.
void CommunicationsWindowMenuActions::createCallActions()
{
    QML::CommunicationsWindow* window = m_Window.data();
    QML::NotificationsWidget* strip = window ? window->notificationswidget() : nullptr;
    auto* provider = window ? qobject_cast<Vorn::Actions::Provider*>(window->actionsProvider()) : nullptr;
    const Vorn::Actions::Action* park = provider ? provider->getActionById(Vorn::Actions::Action::CallPark) : nullptr;
    if (strip && park && park->isEnabled() && !m_Actions.contains(ActionCallPark)) {
        QAction* action = addAction(ActionCallPark);
        action->setEnabled(false);
        ZU_CONNECT(action, &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
        ZU_CONNECT(action, &QAction::triggered, strip, &QML::NotificationsWidget::callParkTriggered);
    }
    // Either type shows that an earlier run succeeded; building the entries again would overwrite
    // m_RecordMenu and leak the first menu. If the first run found mode 0, nothing was stored, and
    // a later run with mode 5 still builds the submenu.
    const bool recording = m_Actions.contains(ActionCallRecordStart) || m_Actions.contains(ActionCallRecordSubmenu);
    if (configFlag(int(ConfigId::CallRecording)) && !recording)
        createRecordingActions();
}

void CommunicationsWindowMenuActions::createRecordingActions()
{
    // No session gives mode 0, which the range check turns away, so m_Session is not null in the
    // connections below.
    const int mode = m_Session ? m_Session->getCallRecordMode() : 0;
    if (mode < PauseOnlyRecordMode || mode > SubmenuRecordMode)
        return;
    if (mode != SubmenuRecordMode) {
        QAction* start = addAction(ActionCallRecordStart);
        start->setEnabled(false);
        ZU_CONNECT(start, &QAction::triggered, m_Session.data(), &CommunicationSession::callRecordClicked);
        return;
    }
    QAction* submenu = addAction(ActionCallRecordSubmenu);
    submenu->setEnabled(false);
    // A QMenu takes only a widget as parent, and this object is none, so the menu is made without
    // one and the destructor deletes it.
    m_RecordMenu = new QMenu();
    auto* start = new QAction(this);
    auto* stop = new QAction(this);
    start->setEnabled(false);
    stop->setEnabled(false);
    // Stored in the map although they are shown only in the submenu, so that the refreshes find
    // them by type and set their texts and states.
    m_Actions.insert(ActionCallRecordStart, start);
    m_Actions.insert(ActionCallRecordStop, stop);
    ZU_CONNECT(start, &QAction::triggered, m_Session.data(), &CommunicationSession::callRecordClicked);
    ZU_CONNECT(stop, &QAction::triggered, m_Session.data(), &CommunicationSession::callRecordStopClicked);
    m_RecordMenu->addAction(start);
    m_RecordMenu->addAction(stop);
    submenu->setMenu(m_RecordMenu);
}

void CommunicationsWindowMenuActions::createChatActions()
{
    ZU_CONNECT(addAction(ActionDeleteChatHistory), &QAction::triggered, this,
        &CommunicationsWindowMenuActions::deleteHistoryTriggered);
    Vorn::Controllers::ChatInterface* chat = m_Session ? m_Session->getChatInterface() : nullptr;
    // Rooms whose window shows at once (made or already seen by the user) are not edited here.
    if (!chat || !chat->isGroupChat() || chat->isCreatedByUser() || chat->isAccepted())
        return;
    // Shown only to the room's owner: refreshChatSpecificActions() hides it from others, and the
    // connection below runs that again when the ownership changes.
    ZU_CONNECT(addAction(ActionEditRoom), &QAction::triggered, chat,
        &Vorn::Controllers::ChatInterface::requestRoomConfiguration);
    ZU_CONNECT(chat, &Vorn::Controllers::ChatInterface::roomOwnerChanged, this,
        &CommunicationsWindowMenuActions::refreshChatSpecificActions);
}

void CommunicationsWindowMenuActions::createWindowActions()
{
    QML::CommunicationsWindow* window = m_Window.data();
    ZU_CONNECT(addAction(ActionHideAudioOnlyWindow), &QAction::triggered, window, &QWidget::hide);
    ZU_CONNECT(addAction(ActionOpenWindow), &QAction::triggered, window, &QML::CommunicationsWindow::showAndActivate);
    QAction* onTop = addAction(ActionAlwaysOnTop);
    onTop->setCheckable(true);
    onTop->setChecked(false);
    // The window reads the flipped check state and flips it back; toggle() then settles it.
    ZU_CONNECT(onTop, &QAction::triggered, window, &QML::CommunicationsWindow::alwaysOnTopTriggered);
    // Has to stay connected after the window's slot, since Qt calls slots in connection order.
    // From unchecked, the click checks the entry, the window's slot unchecks it and toggle()
    // leaves it checked.
    ZU_CONNECT(onTop, &QAction::triggered, onTop, &QAction::toggle);
    // Setting the check state from code emits toggled() but not triggered(), so taking over the
    // window's state does not run the slots above.
    onTop->setChecked(window->isAlwaysOnTop());
}

// Runs for each new Options menu, so the entries and their states fit the session's contact at
// that moment. It does nothing when the window has no provider for contact actions.
void CommunicationsWindowMenuActions::createContactActions()
{
    auto* provider = m_Window ? qobject_cast<Vorn::Actions::Provider*>(m_Window->contactActionsProvider()) : nullptr;
    if (!provider)
        return;
    // The source is set before the actions are looked up, so that they are asked for with this
    // session's contact in place.
    provider->setActionSource(m_Session ? m_Session->getContact() : nullptr);
    ActionsHelper helper(m_Contacts, m_Controller, nullptr);
    for (const auto& [platformId, type] : ContactActions) {
        Vorn::Actions::Action* action = provider->getActionById(platformId);
        QAction* entry = action ? helper.createAction(action, provider, this, ActionsHelper::ContactMode) : nullptr;
        if (!entry)
            continue;
        // The replaced entry may still sit in a menu that is open.
        if (QAction* previous = m_Actions.value(type))
            previous->deleteLater();
        // Overwrites the stored pointer, so the previous entry had to be fetched before this. A
        // type for which no entry could be made never gets here and keeps what the map held.
        m_Actions.insert(type, entry);
    }
    refreshContactSpecificActions();
}

// Returns null without a session. The menu has no parent, so the caller has to delete it; the
// entries taken from the map survive that, because a menu does not own actions added to it.
QMenu* CommunicationsWindowMenuActions::createOptionsMenu()
{
    if (!m_Session)
        return nullptr;
    auto* menu = new QMenu();
    createContactActions();
    if (QAction* hold = getAction(ActionHoldCall))
        menu->addAction(hold);
    // The menu is passed as parent, so the submenus live as long as it does; -1 asks for both
    // transfer and conference.
    menu->addActions(createTargetMenus(menu, m_Session, -1, true));
    const bool recordSubmenu = m_Actions.contains(ActionCallRecordSubmenu);
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it) {
        if (leftOutOfOptions(it.key(), recordSubmenu))
            continue;
        // Taking the entry out first moves one that was added above, such as hold, to its place in
        // the map's order, and keeps it from showing twice. A transfer or conference entry for
        // which no submenu was built still gets in here, and then opens the strip's list.
        menu->removeAction(it.value());
        menu->addAction(it.value());
    }
    // It goes with the call's entries, before the video's group.
    if (QAction* play = getAction(ActionPlayFileIntoCall))
        menu->insertAction(getAction(ActionShowOwnVideo), play);
    // The result tells whether the action exists, not whether a separator was added. The
    // membership test is needed because Qt appends to the end when the action to insert before is
    // not in the menu.
    const auto separatorBefore = [this, menu](ActionType type) {
        QAction* action = getAction(type);
        if (action && menu->actions().contains(action))
            menu->insertSeparator(action);
        return action != nullptr;
    };
    if (!separatorBefore(ActionShowOwnVideo))
        menu->addSeparator();
    separatorBefore(ActionJoinRoom);
    separatorBefore(ActionViewProfile);
    // One separator sets off the window's entries: before the hide entry if there is one, else
    // before the always-on-top entry.
    if (!separatorBefore(ActionHideAudioOnlyWindow))
        separatorBefore(ActionAlwaysOnTop);
    return menu;
}

// Builds the choices of other communications for transfer, conference, or both with type -1. With
// attachToActions each submenu is hung on its own entry and those entries are returned; without
// it, the choices themselves come back as one flat list for a menu of the caller's. The submenus
// are children of parent, so the result must not be used after parent is gone.
QList<QAction*> CommunicationsWindowMenuActions::createTargetMenus(
    QWidget* parent, CommunicationSession* session, int type, bool attachToActions)
{
    QList<QAction*> result;
    if (!m_Session)
        return result;
    QList<CommsTargetActions::Kind> kinds;
    if ((type == -1 || type == CommsTargetActions::Transfer) && configFlag(int(ConfigId::CallTransfer)))
        kinds << CommsTargetActions::Transfer;
    if (type == -1 || type == CommsTargetActions::Conference)
        kinds << CommsTargetActions::Conference;
    const CommsTargetActions targets(m_Contacts, m_Controller, configFlag(int(ConfigId::XmppChatAndPresence)));
    for (CommsTargetActions::Kind kind : qAsConst(kinds)) {
        const bool transfer = kind == CommsTargetActions::Transfer;
        QAction* own = getAction(transfer ? ActionTransferCall : ActionAddParticipants);
        auto* submenu = new QMenu(parent);
        submenu->addActions(targets.targets(session, kind, submenu));
        // "New" beside the others; alone it is what the action itself does.
        QAction* addNew = getAction(transfer ? ActionTransferCallNew : ActionAddParticipantsNew);
        // A conference also leaves "New" out when there is another conference call to join. With
        // two transfer targets and the "New" entry enabled, the submenu has three entries; with no
        // targets it stays empty and is dropped below.
        if (!submenu->actions().isEmpty() && addNew && addNew->isEnabled()
            && (transfer || !targets.otherConferenceCall(session)))
            submenu->addAction(addNew);
        if (submenu->actions().isEmpty()) {
            delete submenu;
            // A submenu of an earlier menu that is still open is no choice any more.
            if (attachToActions && own)
                own->setMenu(nullptr);
            continue;
        }
        if (!attachToActions) {
            // The submenu is not shown in this case but must stay alive under parent, since it was
            // handed to targets() when the choices were made.
            result.append(submenu->actions());
            continue;
        }
        if (own) {
            own->setMenu(submenu);
            result.append(own);
        }
    }
    return result;
}

// To be called once the session has its call, and again if the session gets another call object.
// Entries are created first, then given texts, and enabled by the refresh at the end. Repeated
// calls are harmless, because Qt::UniqueConnection refuses a second identical connection; that
// works only for member functions, so refresh must not become a lambda.
void CommunicationsWindowMenuActions::connectCallSignals()
{
    if (!m_Session)
        return;
    // The window may have come with the session, before its call: what depends on the call
    // (park, the account's recording mode) is known now.
    createCallActions();
    retranslate();
    CommunicationSession* session = m_Session.data();
    const auto refresh = &CommunicationsWindowMenuActions::refreshCallSpecificActions;
    ZU_CONNECT(session, &CommunicationSession::callStateChanged, this, refresh, Qt::UniqueConnection);
    ZU_CONNECT(session, &CommunicationSession::videoStateChanged, this, refresh, Qt::UniqueConnection);
    ZU_CONNECT(session, &CommunicationSession::allowedToInviteChanged, this, refresh, Qt::UniqueConnection);
    ZU_CONNECT(session, &CommunicationSession::callRecordingStateChanged, this, refresh, Qt::UniqueConnection);
    // These two connections belong to the call object of this moment, whereas the ones above are
    // to the session and outlast it.
    if (CallBasePtr* call = session->getCall()) {
        ZU_CONNECT(call, &CallBasePtr::microphoneMutedChanged, this, refresh, Qt::UniqueConnection);
        ZU_CONNECT(call, &CallBasePtr::sessionLostChanged, this, refresh, Qt::UniqueConnection);
    }
    // A call that was under way before its window came shows as it is now.
    refreshCallSpecificActions();
}

void CommunicationsWindowMenuActions::sessionStateChanged(CommunicationSession*, uint, uint, bool)
{
    // The arguments are not needed, as the refresh reads the session afresh. A state change can
    // also concern the call or a share, and the entry that ends communications depends on all
    // three.
    refreshChatSpecificActions();
}

// Does nothing for a type the configuration left out, so the refreshes can name entries without
// testing for them.
void CommunicationsWindowMenuActions::setText(ActionType type)
{
    if (QAction* action = getAction(type))
        action->setText(actionText(type));
}

void CommunicationsWindowMenuActions::setEnabled(ActionType type, bool enabled)
{
    if (QAction* action = getAction(type))
        action->setEnabled(enabled);
}

void CommunicationsWindowMenuActions::refreshCallSpecificActions()
{
    if (!m_Session)
        return;
    CallBasePtr* call = m_Session->getCall();
    // A call whose session is lost is treated like no call: hold, transfer, recording and the
    // others listed go off, while ending stays possible if a chat is open.
    if (!call || call->isSessionLost()) {
        setText(ActionEndCommunications);
        setEnabled(ActionEndCommunications, m_Session->chatActive());
        for (ActionType type : {ActionHoldCall, ActionShowOwnVideo, ActionTransferCall, ActionTransferCallNew,
                 ActionCallPark, ActionAddParticipants, ActionAddParticipantsNew, ActionCallRecordStart,
                 ActionCallRecordStop, ActionPlayFileIntoCall})
            setEnabled(type, false);
        return;
    }
    const int state = call->getCallState();
    const int type = call->getType();
    const int video = call->getVideoState();
    const int recording = call->getCallRecordingState();
    const bool active = isCallActive(state);
    // Being on hold does not prevent a transfer or an invitation; an associated first call rules
    // out the transfer, and a My Room session the invitation.
    const bool transferable = active && !m_Session->getHasAssociatedFirstCall();
    const bool invitable = active && m_Session->isAllowedToInvite() && !m_Session->isMyRoomSession();
    // Needs a video type of call and a video state other than 0, 1, 2 and 4: a VideoCall in state
    // 3 enables the entry, in state 4 it does not.
    const bool ownVideo = (type == CallBasePtr::VideoCall || type == CallBasePtr::ConferenceVideoCall) && video != 0
        && video != 1 && video != 2 && video != 4;
    // For a held call, ending, hold, park and, if allowed, transfer and inviting are enabled,
    // while mute, recording and playing a file are off because they need the connected state. Mute
    // and playing a file also stay off in a connected call made from the phone.
    const QList<QPair<ActionType, bool>> states = {
        {ActionEndCommunications, active},
        {ActionMuteMic, state == InACall && !call->isCallFromPhone()},
        {ActionHoldCall, active},
        {ActionCallPark, active},
        {ActionShowOwnVideo, ownVideo},
        {ActionTransferCall, transferable},
        {ActionTransferCallNew, transferable},
        {ActionAddParticipants, invitable},
        {ActionAddParticipantsNew, invitable},
        {ActionCallRecordSubmenu, state == InACall},
        {ActionCallRecordStart, state == InACall},
        {ActionCallRecordStop, state == InACall && (recording == Recording || recording == Paused)},
        {ActionPlayFileIntoCall, state == InACall && !call->isCallFromPhone()},
    };
    for (const auto& [actionType, enabled] : states) {
        // Texts are renewed together with the states because the wording can depend on the call.
        // The two "New" entries keep their text and only change state.
        if (actionType != ActionTransferCallNew && actionType != ActionAddParticipantsNew)
            setText(actionType);
        setEnabled(actionType, enabled);
    }
}

void CommunicationsWindowMenuActions::refreshChatSpecificActions()
{
    if (!m_Session)
        return;
    const bool chat = m_Session->chatActive();
    setEnabled(ActionDeleteChatHistory, chat);
    if (QAction* edit = getAction(ActionEditRoom)) {
        Vorn::Controllers::ChatInterface* room = m_Session->getChatInterface();
        // Ownership counts only while the chat is active; otherwise the entry is hidden as well as
        // disabled.
        const bool owner = chat && room && room->isRoomOwner();
        edit->setVisible(owner);
        edit->setEnabled(owner);
    }
    setText(ActionEndCommunications);
    // Ending is offered while at least one of chat, call and share is active, the same three that
    // endCommunicationsTriggered() closes.
    setEnabled(ActionEndCommunications, chat || m_Session->callActive() || m_Session->webCollabActive());
}

void CommunicationsWindowMenuActions::refreshContactSpecificActions()
{
    // A group or My Room has no one person to show, edit or add.
    const bool oneToOne = m_Session && !m_Session->isGroup() && !m_Session->isMyRoomSession();
    const Vorn::Contacts::IContact* contact = m_Session ? m_Session->getContact() : nullptr;
    // Only someone not in the contact list can be added; only a listed contact can be edited.
    const bool addable = contact && contact->isTemporary();
    setEnabled(ActionAddContact, oneToOne && addable);
    setEnabled(ActionEditProfile, oneToOne && !addable);
    // These need a single person but not a listed one, so they are also enabled for a temporary
    // contact, who can be added but not edited.
    for (ActionType type : {ActionJoinRoom, ActionJoinHangout, ActionViewProfile})
        setEnabled(type, oneToOne);
}

void CommunicationsWindowMenuActions::holdTriggered()
{
    // The call is fetched at the moment of the click, since it may have ended after the menu was
    // opened.
    CallBasePtr* call = m_Session ? m_Session->getCall() : nullptr;
    if (!call)
        return;
    call->toggleHold();
}

void CommunicationsWindowMenuActions::muteMicrophoneTriggered()
{
    CallBasePtr* call = m_Session ? m_Session->getCall() : nullptr;
    if (!call)
        return;
    // The call's own state decides, not anything kept here; its microphoneMutedChanged signal then
    // renews the entry's text.
    if (call->isMicrophoneMuted())
        call->unmuteMicrophone();
    else
        call->muteMicrophone();
}

// Closes what is active in the order call, chat, share. m_Session is tested again before each
// step, because a step can end the session and leave the pointer null.
void CommunicationsWindowMenuActions::endCommunicationsTriggered()
{
    if (!m_Session)
        return;
    if (m_Session->getCall() && m_Session->callActive())
        m_Session->getCall()->close(0);
    // The call's request may have ended the session already.
    if (m_Session && m_Session->chatActive())
        m_Session->closeChat();
    if (m_Session && m_Session->webCollabActive())
        m_Session->closeWebcollab();
}

// Only emits deleteChatHistory(), at once or after a confirmed question; the deletion itself is up
// to whoever is connected to the signal.
void CommunicationsWindowMenuActions::deleteHistoryTriggered()
{
    if (!m_Session)
        return;
    if (!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatHistory)) {
        emit deleteChatHistory();
        return;
    }
    // While a question is open, triggering the entry again does not open a second one.
    if (m_DeleteQuestion)
        return;
    // Asked without waiting: the session can end while the question is open.
    auto* question = Dialogs::MessageWindow::showQuestion(tr("Confirm Removal"),
        tr("Are you sure you want to delete the chat history?"), m_Window && m_Window->isAlwaysOnTop(),
        QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    question->setFocusButton(QDialogButtonBox::NoButton);
    m_DeleteQuestion = question;
    // The answer can come after the session has ended, so the session is tested again and a late
    // "Yes" then does nothing. With this object as context, the lambda is not called after its
    // destruction.
    ZU_CONNECT(question, &Dialogs::MessageWindow::messageAccepted, this, [this] {
        if (m_Session)
            emit deleteChatHistory();
    });
    // A question about a window that goes is not answered any more.
    ZU_CONNECT(this, &QObject::destroyed, question, &Dialogs::MessageWindow::closeMessage);
}

} // namespace Actions
} // namespace Utils
