/*
 * Holds what is known of one communication and turns the user's wishes into calls on the
 * controller, the media call, the chat or the share. The setters replace the state bits, contact,
 * call, chat and share and emit the change signals; the request methods leave the session's own
 * fields alone. State bits and objects arrive separately, so tests such as callActive() look at
 * both. Call, chat and share become children of the session, while the contact, provider and
 * associated session are not owned. These pointers are QPointers that read null once their object
 * is destroyed, hence the null tests before use.
 */
#include "vorn/controllers/communication_session.h"

#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/requests/request_channel.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

using MediaEngine::CallBasePtr;

// The controller's file transfers are looked up once here to relay sendingChanged as
// actionsChanged, so the controller must have them before the session is made for that relay to
// exist. getActions() looks them up afresh each time.
CommunicationSession::CommunicationSession(int id, CommsSessionController* controller)
    : Vorn::Actions::Source(controller)
    , m_Id(id)
    , m_Controller(controller)
    , m_Guests(new SessionGuests(this, this))
{
    // The user's answer to a guest goes to the service as the room's.
    connect(m_Guests, &SessionGuests::answered, this, [this](const QString& jid, bool admit) {
        // Looked up when the answer comes, not when connecting, because setChat() can bring or
        // replace the chat after construction. Without a group chat there is no room to answer
        // for, and the answer is dropped.
        const ChatInterface* chat = getChatInterface();
        if (m_Controller && chat && chat->isGroupChat())
            m_Controller->answerGuest(this, chat->getRoomAddress(), jid, admit);
    });
    // Send File follows what the service takes.
    if (FtController* transfers = controller ? controller->getFtController() : nullptr)
        connect(transfers, &FtController::sendingChanged, this, &Actions::Source::actionsChanged);
}

// Sends no request to the service. The call, chat, share back ends and guests go as children in
// QObject's destructor.
CommunicationSession::~CommunicationSession() = default;

QList<Actions::ActionData> CommunicationSession::getActions() const
{
    using Actions::Action;
    using Actions::ActionData;
    QList<ActionData> actions;
    const bool hasJid = !jid().isEmpty();
    // A room has no party of its own, but its chat is the user's to write in.
    if (hasJid || (m_Chat && m_Chat->isGroupChat()))
        actions.append(ActionData(Action::Chat));
    // uri() falls back to the IM address, so a contact without a number still gets the three call
    // actions.
    if (!uri().isEmpty()) {
        actions.append(ActionData(Action::Call));
        actions.append(ActionData(Action::CallFromPhone));
        actions.append(ActionData(Action::VideoCall));
    }
    if (m_Call)
        actions.append(ActionData(Action::CallPark));
    // Files go to the party of a one-to-one chat.
    FtController* transfers = m_Controller ? m_Controller->getFtController() : nullptr;
    if (m_Chat && !m_Chat->isGroupChat() && transfers && transfers->canSend())
        actions.append(ActionData(Action::Filetransfer));
    if (hasJid)
        actions.append(ActionData(Action::ShareDesktop));
    return actions;
}

Actions::Provider* CommunicationSession::actionsProvider() const
{
    return m_Provider;
}

void CommunicationSession::setActionsProvider(Actions::Provider* provider)
{
    m_Provider = provider;
}

Vorn::Contacts::IContact* CommunicationSession::getContact() const
{
    return m_Contact;
}

// Defined here because turning the pointer into a QObject* needs the full contact type, which the
// header only forward-declares.
QObject* CommunicationSession::contactObject() const
{
    return m_Contact;
}

void CommunicationSession::setContact(Vorn::Contacts::IContact* contact)
{
    if (m_Contact == contact)
        return;
    // Without this, the former contact's action changes would still be relayed as the session's.
    if (m_Contact)
        disconnect(m_Contact, nullptr, this, nullptr);
    m_Contact = contact;
    if (contact)
        connect(contact, &Actions::Source::actionsChanged, this, &Actions::Source::actionsChanged);
    emit contactChanged();
    emit actionsChanged();
}

// The call's number wins over the contact: a call from 4711 gives 4711 even if the contact's
// number is 12 or there is no contact. Without a call number the result is 12, and for a contact
// without a number its IM address.
QString CommunicationSession::uri() const
{
    if (m_Call && !m_Call->getPhoneNumber().isEmpty())
        return m_Call->getPhoneNumber();
    if (!m_Contact)
        return QString();
    const QString number = m_Contact->getCallableNumber();
    return number.isEmpty() ? m_Contact->getJid() : number;
}

QString CommunicationSession::jid() const
{
    return m_Contact ? m_Contact->getJid() : QString();
}

// Passing null drops the present call. The new call is stored, parented and connected before the
// signals go out, so a listener that reads getCall() or callState() sees the new one.
void CommunicationSession::setCall(CallBasePtr* call)
{
    if (m_Call == call)
        return;
    if (m_Call) {
        // Cut before end(), so that what the old call emits while ending is not relayed as this
        // session's.
        disconnect(m_Call, nullptr, this, nullptr);
        m_Call->end();
        // Deferred deletion lets a replacement happen while the old call is still on the stack,
        // for instance inside one of its signals.
        m_Call->deleteLater();
    }
    m_Call = call;
    if (call) {
        call->setParent(this);
        connectCall(call);
    }
    emit callChanged();
    emit stateChanged();
    emit actionsChanged();
}

// The session is receiver or context of each connection, so the one disconnect in setCall()
// removes the lambdas too.
void CommunicationSession::connectCall(CallBasePtr* call)
{
    connect(call, &CallBasePtr::callStateChanged, this, [this, call] {
        emit stateChanged();
        emit callStateChanged(call, CallBasePtr::CallState(call->getCallState()));
    });
    connect(call, &CallBasePtr::videoStateChanged, this,
        [this, call] { emit videoStateChanged(call, CallBasePtr::CallState(call->getVideoState())); });
    connect(call, &CallBasePtr::callRecordingStateChanged, this, &CommunicationSession::callRecordingStateChanged);
    connect(call, &CallBasePtr::opened, this, &CommunicationSession::opened);
    connect(call, &CallBasePtr::closed, this, &CommunicationSession::closed);
    connect(call, &CallBasePtr::earlymediaReceived, this, &CommunicationSession::earlymediaReceived);
    connect(call, &CallBasePtr::ringing, this, [this, call] { emit ringing(MediaEngine::Call(call)); });
    connect(call, &CallBasePtr::addVideoRequest, this, [this, call] { emit addVideoRequest(MediaEngine::Call(call)); });
    connect(
        call, &CallBasePtr::failed, this, [this, call](int code) { emit callFailed(MediaEngine::Call(call), code); });
}

// Going from 2 (call) to 3 (call and chat) flips the chat bit, which unfolds the chat and emits
// chatActiveChanged. Going from 3 to 11 adds only the group bit, so a folded chat stays folded.
// m_State is written before the signals, and the old value travels in sessionStateChanged.
void CommunicationSession::setState(uint state)
{
    if (m_State == state)
        return;
    const uint old = m_State;
    m_State = state;
    emit stateChanged();
    if ((old ^ state) & ChatState) {
        // A chat that starts again shows.
        m_ChatFolded = false;
        emit chatActiveChanged();
    }
    emit sessionStateChanged(this, old, state, isIncoming());
}

// True guarantees a non-null m_Call, which ivqCallActive(), close() and the two-call checks below
// rely on.
bool CommunicationSession::callActive() const
{
    return (m_State & CallState) && m_Call && m_Call->getCallState() != CallBasePtr::NoCall;
}

// The group bit is not looked at: states 2 and 10 both qualify without video, while 3 and 6 do
// not.
bool CommunicationSession::isOnlyAudioCall() const
{
    return (m_State & CallState) && !(m_State & (ChatState | SharingState)) && !(m_Call && m_Call->hasVideo());
}

int CommunicationSession::callState() const
{
    return m_Call ? m_Call->getCallState() : CallBasePtr::NoCall;
}

// rolesChanged goes out even when the roles are equal; allowedToInviteChanged only when that flag
// differs.
void CommunicationSession::setRoles(const Roles& roles)
{
    const bool inviteChanged = roles.allowedToInvite != m_Roles.allowedToInvite;
    m_Roles = roles;
    if (inviteChanged)
        emit allowedToInviteChanged();
    emit rolesChanged();
}

bool CommunicationSession::myRoomConfNumberDefined() const
{
    using Key = Vorn::Contacts::Properties;
    const Vorn::Contacts::IContact* owner = getContact();
    if (!isMyRoomSession() || !owner)
        return false;
    return !owner->getPropertyValue(Key::MyRoomDialInNumber).toString().isEmpty()
        || !owner->getPropertyValue(Key::MyRoomConferenceNumber).toString().isEmpty();
}

int CommunicationSession::getCallRecordMode() const
{
    return m_Call ? m_Call->getCallRecordMode() : 0;
}

// Records this side only; the other session needs its own call with the opposite flag. Both
// getters depend on both fields, so they are read before and compared after: keeping the same
// session but turning first from true to false emits both signals, and a null other clears
// whichever was set.
void CommunicationSession::setCallTransferAssociatedSession(CommunicationSession* other, bool first)
{
    const bool hadFirst = getHasAssociatedFirstCall();
    const bool hadSecond = getHasAssociatedSecondCall();
    m_Associated = other;
    m_AssociatedFirst = first;
    if (hadFirst != getHasAssociatedFirstCall())
        emit hasAssociatedFirstCallChanged();
    if (hadSecond != getHasAssociatedSecondCall())
        emit hasAssociatedSecondCallChanged();
}

// The order of the tests matters: callActive() on both sides comes before the calls are
// dereferenced. xmpp has no effect on the result.
bool CommunicationSession::canTransferWith(const CommunicationSession* other, bool xmpp, const QString& ownId) const
{
    Q_UNUSED(xmpp)
    if (!other || other == this || !callActive() || !other->callActive() || !m_Call->isEstablished()
        || !other->getCall()->isEstablished())
        return false;
    // The user's own address is no party to hand a call to; nor is a conference.
    const QString party = other->uri();
    return !party.isEmpty() && party.compare(ownId, Qt::CaseInsensitive) != 0 && !other->isGroup()
        && !other->getCall()->isConferenceCall() && !isGroup();
}

// Unlike a transfer, this needs the right to invite and accepts groups. This session's call alone
// picks the option: AddToConference if it is already a conference, else MergeCalls.
int CommunicationSession::getConferencingOptions(
    const CommunicationSession* other, bool xmpp, const QString& ownId) const
{
    Q_UNUSED(xmpp)
    if (!other || other == this || !callActive() || !other->callActive() || !m_Call->isEstablished()
        || !other->getCall()->isEstablished() || !isAllowedToInvite())
        return NoConferencing;
    if (other->uri().compare(ownId, Qt::CaseInsensitive) == 0)
        return NoConferencing;
    return m_Call->isConferenceCall() ? AddToConference : MergeCalls;
}

void CommunicationSession::addParticipants(const QString& contactIds, const QString& uri)
{
    if (m_Controller)
        m_Controller->addParticipants(this, contactIds, uri);
}

void CommunicationSession::transferCall(const QString& address)
{
    if (m_Controller)
        m_Controller->transferCall(this, address);
}

// The request is made for the first session, with an empty address, so that session must be
// associated with this one for the target to be found.
void CommunicationSession::transferCallToThis()
{
    // The first call goes to this call's party.
    if (m_Controller && getHasAssociatedFirstCall())
        m_Controller->transferCall(m_Associated, QString());
}

void CommunicationSession::createSecondCall(const QString& number, bool audio)
{
    if (m_Controller)
        m_Controller->createSecondCall(this, number, audio);
}

void CommunicationSession::parkCall(const QString& extension)
{
    if (m_Controller)
        m_Controller->parkCall(this, extension);
}

void CommunicationSession::callRecordClicked()
{
    if (m_Call && callRecordingEnabled())
        m_Call->recordToggle();
}

void CommunicationSession::callRecordStopClicked()
{
    if (m_Call && callRecordingEnabled())
        m_Call->recordStop();
}

void CommunicationSession::setCurrentCallSecurityClassification(const QString& classification)
{
    if (m_Call && m_CallClassifications)
        m_Call->setSecurityClassification(classification);
}

// The call and the share are stopped directly, but the chat's end is a request through the
// controller.
void CommunicationSession::close()
{
    if (callActive())
        m_Call->close();
    closeChat();
    closeWebcollab();
}

void CommunicationSession::closeChat()
{
    if (m_Controller)
        m_Controller->closeChat(this);
}

void CommunicationSession::closeWebcollab()
{
    if (webCollabActive() && m_WebCollab)
        m_WebCollab->stop();
}

// Only a local file URL goes through; a web address or an empty URL is logged and dropped.
void CommunicationSession::fileDropped(const QUrl& url)
{
    FtController* transfers = m_Controller ? m_Controller->getFtController() : nullptr;
    if (!transfers || !m_Chat || !url.isLocalFile()) {
        ZU_LOG_INFO << "Session " << m_Id << ": a drop that is no file for a chat";
        return;
    }
    transfers->startFileTransfer(m_Chat, url.toLocalFile());
}

QObject* CommunicationSession::getChat() const
{
    return m_Chat.data();
}

ChatInterface* CommunicationSession::getChatInterface() const
{
    return m_Chat.data();
}

// The old chat is deleted at once, so a pointer obtained earlier from getChat() or
// getChatInterface() must not be used afterwards.
void CommunicationSession::setChat(ChatInterface* chat)
{
    if (chat == m_Chat)
        return;
    delete m_Chat.data();
    m_Chat = chat;
    if (chat)
        chat->setParent(this);
    emit chatChanged();
}

// Ignored while the chat bit is off, so a chat cannot be folded before it starts.
void CommunicationSession::setChatActivated(bool shown)
{
    if (!chatActive() || m_ChatFolded == !shown)
        return;
    m_ChatFolded = !shown;
    emit chatActiveChanged();
}

void CommunicationSession::acceptChat()
{
    if (m_Chat)
        m_Chat->accept();
}

// Without a call, only an XmppChat can make this true; another kind of chat, or none, counts as
// outgoing.
bool CommunicationSession::isIncoming() const
{
    // The call says who began; a chat without a call says it itself.
    if (m_Call)
        return m_Call->isIncoming();
    const auto* chat = qobject_cast<const XmppChat*>(m_Chat.data());
    return chat && chat->isIncoming();
}

// sender() is set only while a signal is invoking this slot; called directly, the address stays
// empty and nothing is sent.
void CommunicationSession::transferToExecutive()
{
    const QObject* entry = sender();
    const QString address = entry ? entry->property("execaddress").toString() : QString();
    if (m_Controller && !address.isEmpty())
        m_Controller->transferToExecutive(this, address);
}

} // namespace Controllers
} // namespace Vorn

namespace Vorn {
namespace Controllers {

Vorn::Webcollab::WebcollabBase* CommunicationSession::getWebCollab() const
{
    return m_WebCollab;
}

DxvHandler* CommunicationSession::getDxvHandler() const
{
    return m_DxvHandler;
}

QObject* CommunicationSession::webcollabObject() const
{
    return m_WebCollab;
}

QObject* CommunicationSession::dxvHandlerObject() const
{
    return m_DxvHandler;
}

// Deletes the previous share at once; null just removes it. The signal is shared with
// setDxvHandler(), so a listener cannot tell from it which of the two changed.
void CommunicationSession::setWebCollab(Vorn::Webcollab::WebcollabBase* share)
{
    if (share == m_WebCollab)
        return;
    delete m_WebCollab;
    m_WebCollab = share;
    if (share)
        share->setParent(this);
    emit webcollabChanged();
}

void CommunicationSession::setDxvHandler(DxvHandler* handler)
{
    if (handler == m_DxvHandler)
        return;
    delete m_DxvHandler;
    m_DxvHandler = handler;
    if (handler)
        handler->setParent(this);
    emit webcollabChanged();
}

} // namespace Controllers
} // namespace Vorn
