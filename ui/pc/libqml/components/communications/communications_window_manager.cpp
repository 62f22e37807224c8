/*
 * Keeps one window for each communication session and decides when the user gets to see it. The
 * session controller's signals drive it: a new session is wired and given a window at once, though
 * the window may stay hidden, and then it is either announced or held until its first state
 * change. Incoming sessions are announced by a popup, outgoing ones by their window, depending on
 * the configuration. Chat and call details go to two helpers, which Initialize() must set up
 * before sessions arrive. The manager owns the windows; its list is the shared record by which
 * sessions are matched to them.
 */
#include "libqml/components/communications/communications_window_manager.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/comms/comms_popup_stack.h"
#include "Utils/settings/preferences_watcher.h"
#include "Utils/windowing/quiet_show.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/participant_menu_actions.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "libqml/window/qml_engine.h"
#include "os/heap_trim.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_closing.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/smileys.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QWidget>

#include <memory>

namespace Utils {

using Vorn::Controllers::CommunicationSession;
using ConfigId = Vorn::Configuration::Id;

namespace {

// The incoming-communication popup of a guest's request.
constexpr int GuestPopupType = 3;

// The platform's limit log line for connections that must not fail silently.
void checkConnection(bool connected)
{
    // Qt also returns a false connection when a Qt::UniqueConnection already exists, so a session
    // reported twice logs this line although its first connections still work.
    if (!connected)
        ZU_LOG_ERROR << "___connect3_check___"
                     << " failed";
}

} // namespace

// The history database is the chat controllers' (the platform's).
CommunicationsWindowManager::CommunicationsWindowManager(CommsPopupStack* notifications,
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, Preferences::Watcher* watcher,
    Vorn::Databases::Comms* /*commsDb*/)
    : Providers::CommunicationsWindows(nullptr)
    , m_Notifications(notifications)
    , m_Contacts(contacts)
    , m_ChatHelper(new WindowManagerChatHelper(notifications, this))
    , m_CallHelper(new WindowManagerCallHelper(this))
    , m_HeapTrim(new Os::HeapTrim(this))
{
    // The watcher is optional; without one, the call helper is not told of changed preferences.
    if (watcher)
        ZU_CONNECT(watcher, &Preferences::Watcher::preferencesChanged, m_CallHelper,
            &WindowManagerCallHelper::onPreferencesChanged);
    // A closed window's scenes leave their script objects to the engine's collector.
    ZU_CONNECT(m_HeapTrim, &Os::HeapTrim::aboutToTrim, this, [] { QML::Engine::collectGarbage(); });
}

CommunicationsWindowManager::~CommunicationsWindowManager()
{
    // Newest first; each leaves the list before it goes, so comWindowDestroyed finds nothing.
    while (!m_Windows.isEmpty()) {
        QML::CommunicationsWindow* window = m_Windows.takeLast();
        // Cuts the window's signals to the manager before the delete, so that nothing the window
        // emits on its way out enters a manager that is itself being destroyed.
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

bool CommunicationsWindowManager::Initialize(Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory)
{
    return Initialize(session, factory, Vorn::Models::SmileysPtr());
}

// Connects the manager and its helpers to a platform session. The members are stored even when the
// session is null, so such a call clears the old session and returns false with no new wiring.
bool CommunicationsWindowManager::Initialize(
    Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory, const Vorn::Models::SmileysPtr& smileys)
{
    m_Session = session;
    m_Factory = factory;
    if (!session)
        return false;
    m_ChatHelper->Initialize(m_Contacts, session, factory, smileys);
    // Guarded: the helper, a child, may still be asked while the manager is being destroyed.
    QPointer<CommunicationsWindowManager> self(this);
    m_CallHelper->Initialize(
        m_Contacts, session, factory,
        [self](const CommunicationSession* shown) { return self ? self->getCommsWindow(shown) : nullptr; },
        m_Notifications);
    // The way a waiting group chat gets its window: announce() holds it back, and the user's
    // acceptance shows it.
    ZU_CONNECT(
        m_ChatHelper, &WindowManagerChatHelper::chatAccepted, this, &CommunicationsWindowManager::showCommsWindow);
    // Without a session controller the rest is still set up and the result is true, but no
    // sessions are reported to the manager.
    if (Vorn::Controllers::CommsSessionController* controller = session->getCommsSessionController()) {
        ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::sessionCreated, this,
            &CommunicationsWindowManager::sessionCreated);
        ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::sessionReady, this,
            &CommunicationsWindowManager::onSessionReady);
        ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::failedToAddContacts, m_ChatHelper,
            &WindowManagerChatHelper::failedToAddContacts);
    }
    // Reads the configuration, the contacts and the factory, so it has to follow the assignments
    // above.
    initVoiceMailSource();
    followShareStyle();
    return true;
}

// Matches by the session's address and is the lookup the other methods and the call helper rely
// on. Null for a null session, so callers that get a window also know that their session is not
// null.
QML::CommunicationsWindow* CommunicationsWindowManager::getCommsWindow(const CommunicationSession* session) const
{
    if (!session)
        return nullptr;
    for (QML::CommunicationsWindow* window : m_Windows)
        if (window->getSession() == session)
            return window;
    return nullptr;
}

QList<QML::CommunicationsWindow*> CommunicationsWindowManager::windows() const
{
    // The list is a copy and does not follow later changes. A pointer in it is good only as long
    // as its window lives.
    return m_Windows;
}

Actions::CommunicationsWindowMenuActions* CommunicationsWindowManager::getMenuActions(
    const CommunicationSession* session) const
{
    QML::CommunicationsWindow* window = getCommsWindow(session);
    return window ? window->menuActions() : nullptr;
}

bool CommunicationsWindowManager::anyWindowAlwaysOnTop() const
{
    for (const QML::CommunicationsWindow* window : m_Windows)
        if (window->isAlwaysOnTop())
            return true;
    return false;
}

void CommunicationsWindowManager::setMenuActionProvider(Providers::MenuActionProvider* menuActions)
{
    // Existing windows are not updated: createCommsWindow() hands the provider over once, so it
    // has to be set before the first session.
    m_MenuActionProvider = menuActions;
}

bool CommunicationsWindowManager::showsAtOnce() const
{
    return m_Session && Vorn::Configuration::flag(m_Session->getConfig(), ConfigId::ShowOutgoingCommsWindow);
}

// Connects the session first and creates its window after that. Whether the window is also shown
// is left to announce(), now or at the first state change.
void CommunicationsWindowManager::sessionCreated(CommunicationSession* session, bool incoming)
{
    ZU_LOG_DEBUG << "sessionCreated" << (session ? session->getId() : -1) << "incoming" << incoming;
    if (!session)
        return;
    checkConnection(connect(session, &CommunicationSession::sessionStateChanged, this,
        &CommunicationsWindowManager::sessionStateChanged, Qt::UniqueConnection));
    checkConnection(connect(session->guests(), &Vorn::Controllers::SessionGuests::guestWaiting, this,
        &CommunicationsWindowManager::displayGuestNotification, Qt::UniqueConnection));
    checkConnection(connect(session->guests(), &Vorn::Controllers::SessionGuests::guestGone, this,
        &CommunicationsWindowManager::destroyGuestNotification, Qt::UniqueConnection));
    const bool atOnce = showsAtOnce();
    // When outgoing windows do not show at once, this is the signal that brings up the window for
    // the session's first call.
    if (!atOnce)
        checkConnection(connect(session, &CommunicationSession::hasAssociatedFirstCallChanged, this,
            &CommunicationsWindowManager::onAssociatedFirstCallChanged, Qt::UniqueConnection));

    createCommsWindow(session);
    // The platform announces a session before it attaches its call or chat: such a session is
    // shown or announced at its first state change, when there is something to show.
    if (session->getState() == 0 && !session->getCall()) {
        // Remembered until sessionStateChanged() takes it out again and announces it. Its hidden
        // window already exists by then.
        m_Unannounced.append(session);
        return;
    }
    announce(session, incoming);
}

// Gives a session its first sign to the user. An incoming one gets a popup and its window stays
// hidden; an outgoing one may get its window straight away.
void CommunicationsWindowManager::announce(CommunicationSession* session, bool incoming)
{
    if (incoming) {
        showNotification(session);
        return;
    }
    // With ShowOutgoingCommsWindow off and XmppChatAndPresence on, a chat or a video call still
    // shows at once, while an audio-only call waits for onAssociatedFirstCallChanged().
    const bool show = showsAtOnce()
        || (!session->isOnlyAudioCall()
            && Vorn::Configuration::flag(m_Session ? m_Session->getConfig() : nullptr, ConfigId::XmppChatAndPresence));
    // A room's window shows at once only when the user made the room or has seen it already.
    Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
    const bool groupChatWaits = chat && chat->isGroupChat() && !chat->isCreatedByUser() && !chat->isAccepted();
    if (show && !groupChatWaits)
        showCommsWindow(session);
}

// Builds the window and brings it up to what the session already has. A second call for the same
// session does nothing, which keeps the list at one window per session.
void CommunicationsWindowManager::createCommsWindow(CommunicationSession* session)
{
    if (!session || getCommsWindow(session))
        return;
    auto* window = new QML::CommunicationsWindow(
        m_Session, session, m_Factory, m_Factory && m_Factory->isAlwaysOnTop(), nullptr);
    // The user types and reads there: a window kept on top (Team Telephony) steps down where it would cover it.
    Utils::OwnDialogs::markAsWorkWindow(window);
    if (Actions::ParticipantMenuActions* participants = window->participantActions())
        participants->setMenuActionProvider(m_MenuActionProvider);
    wireWindow(window);
    // In the list before any activation and before the helpers are called, as they find the window
    // through getCommsWindow().
    m_Windows.append(window);
    window->Activate();
    m_CallHelper->registerCallSession(session);
    if (session->getDxvHandler())
        window->setParticipants(session->getParticipants());
    // A session may already have its chat or call here. What is attached later goes through the
    // same steps in sessionStateChanged(), so a change to one place usually belongs in both.
    if (Vorn::Controllers::ChatInterface* chat = session->getChatInterface()) {
        chat->setHidden(false);
        m_ChatHelper->setupChat(session, window);
        window->ActivateChat();
    }
    // Call signals are connected and the parties filled in before ActivateCall(), the same order
    // as for a call that starts later.
    if (session->getCall()) {
        m_CallHelper->connectCallNotification(session, window);
        showConferenceParties(session, window);
        window->ActivateCall();
    }
}

void CommunicationsWindowManager::wireWindow(QML::CommunicationsWindow* window)
{
    ZU_CONNECT(window, &QObject::destroyed, this, &CommunicationsWindowManager::comWindowDestroyed);
    ZU_CONNECT(
        window, &QML::CommunicationsWindow::startFileTransfer, this, &CommunicationsWindowManager::startFileTransfer);
    ZU_CONNECT(window, &QML::CommunicationsWindow::windowVisible, this, &CommunicationsWindowManager::windowVisible);
    // A guest popup closes when its window shows or hides: a guest who waits when the window first
    // shows has lost its popup to that show, or never had one. It is announced once the show is done.
    auto firstShow = std::make_shared<QMetaObject::Connection>();
    *firstShow = connect(window, &QML::CommunicationsWindow::windowVisible, this,
        [this, firstShow, session = QPointer<CommunicationSession>(window->getSession())](bool visible) {
            // A hide before the first show leaves the connection standing, so it still catches the
            // show.
            if (!visible)
                return;
            // The connection ends itself through the shared handle, which makes this a one-time
            // step; later shows do not announce the guests again.
            disconnect(*firstShow);
            // Queued, so that it runs after the show has closed the popups. The session may go
            // away in between; its guarded pointer then arrives as null, which showWaitingGuests()
            // accepts.
            QMetaObject::invokeMethod(
                this, [this, session] { showWaitingGuests(session); }, Qt::QueuedConnection);
        });
    ZU_CONNECT(window, &QML::CommunicationsWindow::addParticipant, this, &CommunicationsWindowManager::addParticipant);
    // This one runs the other way: the manager's signal reaches the participants pane of every
    // wired window.
    ZU_CONNECT(this, &CommunicationsWindowManager::primarySortFieldChanged, window->participantsPane(),
        &QML::Communications::ParticipantsPane::primarySortFieldChanged);
}

void CommunicationsWindowManager::showCommsWindow(CommunicationSession* session)
{
    QML::CommunicationsWindow* window = getCommsWindow(session);
    if (!window)
        return;
    // Sessions placed in the background must not take the keyboard, so they are kept from
    // showAndActivate().
    if (session->placedInBackground())
        showPlacedInBackground(session, window);
    else
        window->showAndActivate();
}

void CommunicationsWindowManager::showPlacedInBackground(
    CommunicationSession* session, QML::CommunicationsWindow* window)
{
    // A visible window needs neither another show nor a notice, so repeated state changes do not
    // pile up notices.
    if (window->isVisible())
        return;
    // A call an add-in placed comes while the user may be typing elsewhere: its window shows
    // without the keyboard, and a notice, whose click brings the window, says it is there.
    const QString party = session->getContact() ? session->getContact()->getUiName() : QString();
    const QString text
        = party.isEmpty() ? tr("An add-in placed a call") : tr("An add-in placed a call to %1").arg(party);
    // Without a popup stack the window is still shown, only with no notice to go with it.
    Utils::showWithoutKeyboard(window, m_Notifications ? m_Notifications->addNotification(text) : nullptr);
}

// Picks the popup by what is active, and a call comes before a chat: a session with both gets only
// the call's popup. With neither active nothing appears.
void CommunicationsWindowManager::showNotification(CommunicationSession* session)
{
    ZU_LOG_DEBUG << "showNotification" << session->getId();
    if (session->callActive()) {
        // An active call without its call object gets no popup, whatever the chat.
        if (session->getCall())
            m_CallHelper->showCallNotification(session);
        return;
    }
    if (session->chatActive())
        m_ChatHelper->showChatNotification(session, m_Notifications, getCommsWindow(session));
}

// Brings window, popups and share notices in line with a change of the session's state bits. New
// chat and group bits are handled first, then the call, and showing the window comes last, when
// its content is ready.
void CommunicationsWindowManager::sessionStateChanged(
    CommunicationSession* session, uint oldState, uint newState, bool incoming)
{
    QML::CommunicationsWindow* window = getCommsWindow(session);
    if (!window)
        return;
    // Only the bits that were switched on: from 1 to 3 gives 2, while from 3 to 1 gives 0, so
    // parts that end do not run the steps below.
    const uint added = newState & ~oldState;
    // A session announced at this change gets its popup from announce() below.
    const bool announcing = m_Unannounced.contains(session);
    Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
    if ((added & CommunicationSession::ChatState) && chat) {
        m_ChatHelper->setupChat(session, window);
        window->ActivateChat();
        // A one-to-one chat is accepted without asking. A group chat stays unaccepted, which is
        // what makes announce() hold its window back.
        if (!chat->isGroupChat() && !chat->isAccepted())
            chat->accept();
        // A popup is for a hidden window only, and not for a session being announced, which would
        // otherwise get two.
        if (!window->isVisible() && incoming && !announcing)
            m_ChatHelper->showChatNotification(session, m_Notifications, window);
    }
    // A group has no file transfer.
    if (added & CommunicationSession::GroupState) {
        // The group bit can be added to a chat that began as one-to-one, whose save prompt and
        // transfers were connected then and have to be taken off.
        window->disconnectFileTransferPrompt();
        m_ChatHelper->detachFileTransfers(session, window, m_Factory);
    }

    if (session->getCall()) {
        const bool callStarted = added & CommunicationSession::CallState;
        // The call was there before and after, and the group bit is new: a running call has become
        // a conference. It is set up like a started call, so that its parties are listed.
        const bool becameGroupCall
            = (oldState & newState & CommunicationSession::CallState) && (added & CommunicationSession::GroupState);
        if (!callStarted && !becameGroupCall) {
            // On any other change only a call with video is connected again, so
            // connectCallNotification() can run many times for one session.
            if (session->getCall()->hasVideo())
                m_CallHelper->connectCallNotification(session, window);
        } else {
            m_CallHelper->connectCallNotification(session, window);
            showConferenceParties(session, window);
            // A call coming into a chat whose popup is up: the call's ring takes over.
            if (incoming && chat && m_Notifications && m_Notifications->findCommsNotification(session, 1)) {
                // The chat is accepted and the window shown in place of its popup, and only then
                // does the ringing start.
                chat->accept();
                window->showAndActivate();
                m_CallHelper->startIncomingRinger(session->getCall());
            }
            window->ActivateCall();
        }
    }
    updateShareNotifications(session, window, oldState, newState);
    window->updateSession();
    // removeAll() both tells whether the session was waiting and forgets it, so it is announced
    // once. The return leaves the decision to show with announce(), which may hold the window
    // back.
    if (m_Unannounced.removeAll(session) > 0) {
        announce(session, incoming);
        return;
    }
    // An outgoing session comes up on each change, except when its state has dropped to 0 or holds
    // the group bit alone, as neither leaves a chat or a call to show.
    if (!incoming && newState != 0 && newState != CommunicationSession::GroupState)
        showCommsWindow(session);
}

void CommunicationsWindowManager::showConferenceParties(
    CommunicationSession* session, QML::CommunicationsWindow* window)
{
    // A conference call lists its parties even without a chat or a share to bring them.
    if (session->isGroup() && session->getCall())
        window->setParticipants(session->getParticipants());
}

// A guest is announced only in a session with an active chat and a window. One who comes earlier
// stays among the waiting guests and is picked up by showWaitingGuests().
void CommunicationsWindowManager::displayGuestNotification(
    CommunicationSession* session, Vorn::Contacts::ContactPtr contact)
{
    ZU_LOG_TRACE << "displayGuestNotification" << (session ? session->getId() : -1);
    QML::CommunicationsWindow* window = getCommsWindow(session);
    if (session && session->chatActive() && window)
        m_ChatHelper->showGuestNotification(session, m_Notifications, window, contact);
}

void CommunicationsWindowManager::showWaitingGuests(CommunicationSession* session)
{
    if (!session || !m_Notifications)
        return;
    for (Vorn::Contacts::IContact* guest : session->guests()->waiting()) {
        const Vorn::Contacts::ContactPtr contact(guest);
        const QWidget* popup = m_Notifications->findGuestNotification(session, GuestPopupType, contact);
        // A popup that exists but is hidden counts as lost. One still on screen is left alone, so
        // a guest is not announced twice.
        if (!popup || !popup->isVisible())
            displayGuestNotification(session, contact);
    }
}

void CommunicationsWindowManager::destroyGuestNotification(
    CommunicationSession* session, Vorn::Contacts::ContactPtr contact)
{
    ZU_LOG_TRACE << "destroyGuestNotification" << (session ? session->getId() : -1);
    // Needs no window, unlike the announcement: the popup has to go even if the window went first.
    if (m_Notifications)
        m_Notifications->closeGuestNotification(session, contact);
}

void CommunicationsWindowManager::onAssociatedFirstCallChanged()
{
    auto* session = qobject_cast<CommunicationSession*>(sender());
    // The signal also comes when the association ends, and that must not bring the window up.
    if (session && session->getHasAssociatedFirstCall())
        showCommsWindow(session);
}

void CommunicationsWindowManager::comWindowDestroyed()
{
    // Only the QObject part is left of the sender: compare addresses, never cast.
    QObject* gone = sender();
    for (int i = 0; i < m_Windows.size(); ++i) {
        if (static_cast<QObject*>(m_Windows.at(i)) == gone) {
            m_Windows.removeAt(i);
            // Asked for only when a listed window has gone. Windows deleted by the destructor are
            // off the list and disconnected by then, so they start no trim.
            m_HeapTrim->request();
            return;
        }
    }
}

// Makes room for a new session by closing one at most. Windows are listed in order of creation, so
// the first match is the oldest. With A in a call, B with two unread messages and C all read, A is
// skipped, B is kept in mind and C is closed; had C unread messages too, B would go.
void CommunicationsWindowManager::closeLastSessionWithChatOnly()
{
    ZU_LOG_DEBUG << "Max amount of comms sessions reached, trying to close existing";
    // The oldest chat the user has read goes first; a chat with unread messages only when no other
    // can (the service then keeps it as a missed chat). One already closing counts as gone.
    const auto* controller = m_Session ? m_Session->getCommsSessionController() : nullptr;
    CommunicationSession* oldestUnread = nullptr;
    for (QML::CommunicationsWindow* window : qAsConst(m_Windows)) {
        CommunicationSession* session = window->getSession();
        if (!session || session->callActive() || session->ivqCallActive() || session->webCollabActive()
            || (controller && controller->chatClosing()->isClosing(session->getId())))
            continue;
        const Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
        // A session with no chat object has nothing unread and can be closed like a read one.
        if (!chat || chat->unreadCount() == 0) {
            session->close();
            // Leaving right after close() also ends the loop before a closing window can change
            // the list it runs over.
            return;
        }
        if (!oldestUnread)
            oldestUnread = session;
    }
    // Null when every session is in a call, shares or is closing already; then none is closed.
    if (oldestUnread)
        oldestUnread->close();
}

// Adds a party by contact id, or by address when the id is -1. The session is always given a real
// id as text, such as "42", together with the address.
void CommunicationsWindowManager::addParticipant(CommunicationSession* session, const QString& uri, int contactId)
{
    if (!session)
        return;
    if (contactId == -1) {
        Vorn::Contacts::Contacts* contacts = m_Contacts.data();
        Vorn::Contacts::IContact* contact = contacts ? contacts->getContactByAddress(uri) : nullptr;
        if (!contact && contacts && !uri.isEmpty()) {
            // A party the list does not know travels as the manager's temporary copy.
            std::unique_ptr<Vorn::Contacts::IContact> party(contacts->createContact(-1));
            // The address is the only thing known of the party, and it goes into the work phone
            // field before the copy is made, so that the copy carries it. The local contact is
            // freed at the end of the block.
            party->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, uri);
            contact = contacts->cloneSearchContact(party.get());
        }
        // Covers a missing contact list, an empty address without a match and a copy that got no
        // id. Nobody is added in these cases.
        if (!contact || contact->getId() == -1)
            return;
        contactId = contact->getId();
    }
    session->addParticipants(QString::number(contactId), uri);
}

// Prepares a contact that stands for the voice mail number, and a provider whose actions call it.
// The contact is a member because the provider works on it long after this method has returned.
void CommunicationsWindowManager::initVoiceMailSource()
{
    const QString number
        = m_Session && m_Session->getConfig() ? m_Session->getConfig()->text(ConfigId::VoiceMailNumber) : QString();
    // With no number configured no provider is made on a first run, and checkVoiceMails() then
    // does nothing.
    if (number.isEmpty() || !m_Contacts || !m_Factory)
        return;
    m_VoiceMailContact.reset(m_Contacts->createContact(-1));
    m_VoiceMailContact->setTemporary(true);
    m_VoiceMailContact->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, number);
    // Initialize() can run more than once; the provider of the earlier run is replaced and does
    // not pile up under the manager.
    delete m_VoiceMailProvider;
    m_VoiceMailProvider = m_Factory->createActionsProvider(this, true);
    using Vorn::Actions::Action;
    // These are the three actions checkVoiceMails() may trigger. One added there has to be
    // accepted here as well.
    m_VoiceMailProvider->setAcceptedActions({Action::VideoCall, Action::Call, Action::CallFromPhone}, true);
    m_VoiceMailProvider->setActionSource(m_VoiceMailContact.get());
}

// Calls the voice mail by the best means allowed. With AudioCalls on it is a video call if that
// action exists and is enabled, otherwise a plain call; with AudioCalls off it is a call from the
// phone.
void CommunicationsWindowManager::checkVoiceMails()
{
    if (!m_VoiceMailProvider)
        return;
    using Vorn::Actions::Action;
    if (Vorn::Configuration::flag(m_Session ? m_Session->getConfig() : nullptr, ConfigId::AudioCalls)) {
        const Action* video = m_VoiceMailProvider->getActionById(Action::VideoCall);
        m_VoiceMailProvider->trigger(video && video->isEnabled() ? Action::VideoCall : Action::Call);
    } else {
        m_VoiceMailProvider->trigger(Action::CallFromPhone);
    }
}

} // namespace Utils
