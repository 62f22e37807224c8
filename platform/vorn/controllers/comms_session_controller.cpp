/*
 * Keeps the list of communication sessions and turns the user's actions into requests to the
 * service. actionTriggered() chooses the request, gathers the addresses of the source it was asked
 * on and passes both to send(), which reports acceptance or failure by signals. Operations on one
 * existing session mostly go through sendForSession(), where a refusal is only logged.
 * createCall(), send() and takeBackgroundPlacement() share a flag and a count that tell calls
 * placed in the background from the others. Sessions enter the list in createSession() and leave
 * it when they are destroyed.
 */
#include "vorn/controllers/comms_session_controller.h"

#include "vorn/actions/action.h"
#include "vorn/actions/source_composite.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contact_ids.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/call_media.h"
#include "vorn/controllers/chat_closing.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QAction>

#include <algorithm>

namespace Vorn {
namespace Controllers {

namespace {

const QString SessionKey = QStringLiteral("session");

// The handler holds kind by value, because the refusal can arrive after the caller has returned.
Requests::RequestChannel::ErrorHandler logRefusal(Backend::Request::Kind kind)
{
    return [kind](const Backend::RequestError& error) {
        ZU_LOG_WARNING << "The service refused" << Backend::Request::kindName(kind) << "with code" << error.code;
    };
}

using Actions::Action;
using Backend::Request;

// The result can be an IM address even when imOnly is false, since that is the fallback for a
// contact without a callable number. Callers must expect an empty string too, when the contact has
// neither.
QString contactAddress(const Contacts::IContact& contact, bool imOnly)
{
    if (imOnly || contact.getCallableNumber().isEmpty())
        return contact.getJid();
    return contact.getCallableNumber();
}

// Walks nested composites depth first and appends to the one list, so the parties keep the order
// in which they were found. Addresses that differ only in case count once, which matters for the
// group limit checked later. A source of any other type leaves the address empty and adds nothing.
void collectParties(const Actions::Source* source, bool imOnly, QStringList& parties)
{
    QString address;
    if (const auto* composite = qobject_cast<const Actions::SourceComposite*>(source)) {
        for (const Actions::Source* member : composite->getSources())
            collectParties(member, imOnly, parties);
        return;
    }
    if (const auto* session = qobject_cast<const CommunicationSession*>(source)) {
        address = imOnly ? session->jid() : session->uri();
    } else if (const auto* contact = qobject_cast<const Contacts::IContact*>(source)) {
        address = contactAddress(*contact, imOnly);
    } else if (const auto* entry = qobject_cast<const Models::TimelineEntry*>(source)) {
        // A known contact takes precedence over the address the entry recorded. Without a contact
        // the recorded address is used whatever imOnly says.
        address = entry->getContact() ? contactAddress(*entry->getContact(), imOnly) : entry->getAddress();
    }
    if (!address.isEmpty() && !parties.contains(address, Qt::CaseInsensitive))
        parties.append(address);
}

} // namespace

CommsSessionController::CommsSessionController(Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_ChatClosing(new ChatClosing(requests, this))
{
}

CommunicationSession* CommsSessionController::getSession(int contactId) const
{
    for (CommunicationSession* session : m_Sessions) {
        const Contacts::IContact* contact = session->getContact();
        if (contact && contact->getId() == contactId)
            return session;
    }
    return nullptr;
}

CommunicationSession* CommsSessionController::getSession(const MediaEngine::CallBasePtr* call) const
{
    // Without this check a null call could match a session that has no call.
    if (!call)
        return nullptr;
    for (CommunicationSession* session : m_Sessions) {
        if (session->getCall() == call)
            return session;
    }
    return nullptr;
}

CommunicationSession* CommsSessionController::findSession(int sessionId) const
{
    for (CommunicationSession* session : m_Sessions) {
        if (session->getId() == sessionId)
            return session;
    }
    return nullptr;
}

// The order matters: prepare fills the session first, then it joins the list, then it is
// announced. A listener of sessionCreated() can therefore find it with findSession() and sees it
// prepared, whereas prepare itself cannot find it in the list yet.
CommunicationSession* CommsSessionController::createSession(
    int id, bool incoming, const std::function<void(CommunicationSession*)>& prepare)
{
    auto* session = new CommunicationSession(id, this);
    if (prepare)
        prepare(session);
    m_Sessions.append(session);
    connect(session, &QObject::destroyed, this, &CommsSessionController::forget);
    emit sessionCreated(session, incoming);
    return session;
}

void CommsSessionController::forget(QObject* session)
{
    // Called from QObject's destructor: the session is no CommunicationSession any more.
    m_Sessions.erase(std::remove_if(m_Sessions.begin(), m_Sessions.end(),
                         [session](const CommunicationSession* held) { return held == session; }),
        m_Sessions.end());
}

// Contacts and a uri may be given together and go out in one request; with neither, nothing is
// sent.
void CommsSessionController::addParticipants(
    CommunicationSession* session, const QString& contactIds, const QString& uri)
{
    const QList<int> ids = Contacts::parseContactIds(contactIds);
    if (!session || !m_Requests || (ids.isEmpty() && uri.isEmpty()))
        return;
    QVariantList idList;
    for (int id : ids)
        idList.append(id);
    const QVariantMap payload
        = {{SessionKey, session->getId()}, {QStringLiteral("contactIds"), idList}, {QStringLiteral("uri"), uri}};
    const QStringList parties = uri.isEmpty() ? QStringList() : QStringList {uri};
    m_Requests->send(Backend::Request::AddParticipants, payload, session, nullptr,
        [this, parties, contactIds](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused AddParticipants with code " << error.code;
            // Reports the uri if there was one, else the contact ids as text: "4,9" without a uri
            // gives the two entries "4" and "9". When both were given, only the uri is reported.
            emit failedToAddContacts(parties.isEmpty() ? contactIds.split(QLatin1Char(',')) : parties);
        });
}

// The destination is an address, the session associated with this one for a transfer, or both. The
// association has to be set before the call, as it is read here and not passed in.
void CommsSessionController::transferCall(CommunicationSession* session, const QString& address)
{
    if (!session || !m_Requests)
        return;
    const CommunicationSession* target = session->getCallTransferAssociatedSession();
    // A transfer with neither an address nor a session to hand the call to has no destination.
    if (address.isEmpty() && !target)
        return;
    // An id of 0 in toSession stands for no associated session: a transfer to "101" without one
    // sends address "101" and toSession 0.
    const QVariantMap payload = {{SessionKey, session->getId()}, {QStringLiteral("address"), address},
        {QStringLiteral("toSession"), target ? target->getId() : 0}};
    // The session may be gone when the refusal comes; it is then logged, but there is nobody left
    // to emit transferFailed().
    QPointer<CommunicationSession> guarded(session);
    m_Requests->send(
        Backend::Request::TransferCall, payload, session, nullptr, [guarded](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused TransferCall with code " << error.code;
            if (guarded)
                emit guarded->transferFailed(MediaEngine::Call(guarded->getCall()), error.code);
        });
}

// Takes the payload by value so that the session's id can be added to it, replacing an entry of
// that name if the caller made one. A refusal reaches the log but no signal, so an operation whose
// failure the user must hear of needs its own error handler, as transferCall() has.
void CommsSessionController::sendForSession(CommunicationSession* session, Request::Kind kind, QVariantMap payload)
{
    if (!session || !m_Requests)
        return;
    payload.insert(SessionKey, session->getId());
    m_Requests->send(kind, payload, session, nullptr, logRefusal(kind));
}

// Needs a call already active on the session, whose id goes along as consultFor. It uses send()
// and not sendForSession(), so the media controller is asked first and a refusal is signalled. The
// number is remembered as last dialed even if the call is then not placed.
void CommsSessionController::createSecondCall(CommunicationSession* session, const QString& number, bool audio)
{
    const QString party = number.trimmed();
    if (!session || !m_Requests || party.isEmpty() || !session->callActive())
        return;
    m_LastDialedNumber = party;
    send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {party}},
            {QStringLiteral("media"), audio ? QStringLiteral("audio") : QStringLiteral("video")},
            {QStringLiteral("consultFor"), session->getId()}});
}

// An empty extension does not stop the request; it is sent as it is.
void CommsSessionController::parkCall(CommunicationSession* session, const QString& extension)
{
    if (session && session->callActive())
        sendForSession(session, Request::ParkCall, {{QStringLiteral("extension"), extension.trimmed()}});
}

void CommsSessionController::transferToExecutive(CommunicationSession* session, const QString& address)
{
    if (session && session->callActive())
        sendForSession(session, Request::TransferToExecutive, {{QStringLiteral("address"), address}});
}

// Both calls must be active and belong to different sessions. The request is made for the first
// session and names the other in withSession.
void CommsSessionController::mergeCalls(CommunicationSession* session, CommunicationSession* other)
{
    if (!session || !other || session == other || !session->callActive() || !other->callActive())
        return;
    sendForSession(session, Request::MergeCalls, {{QStringLiteral("withSession"), other->getId()}});
}

QString CommsSessionController::getOriginatorKey()
{
    return QStringLiteral("originatorUri");
}

QString CommsSessionController::getDestinationKey()
{
    return QStringLiteral("destinationUri");
}

CommunicationSession* CommsSessionController::currentSession() const
{
    return m_Current;
}

void CommsSessionController::updateSession(CommunicationSession* session)
{
    m_Current = session;
}

void CommsSessionController::droppedOnCommunication()
{
    // What was dropped is the window's to carry out; nothing more is asked of the service.
    ZU_LOG_DEBUG << "A drop on a communication's window";
}

// Works as a slot only: the entry that sent the signal carries the two calls' addresses as
// properties, and a direct call has no sender and does nothing. Both addresses must match the uri
// of a session with an active call, exactly and including case.
void CommsSessionController::handleCommsCustomActions()
{
    const QObject* entry = sender();
    if (!entry)
        return;
    const QString from = entry->property(getOriginatorKey().toLatin1().constData()).toString();
    const QString to = entry->property(getDestinationKey().toLatin1().constData()).toString();
    CommunicationSession* source = nullptr;
    CommunicationSession* target = nullptr;
    for (CommunicationSession* session : m_Sessions) {
        if (!session->callActive())
            continue;
        // One session cannot take both roles. If both addresses are the same, the first match
        // becomes the source and the second the target; with a single match there is no target and
        // nothing happens.
        if (!source && session->uri() == from)
            source = session;
        else if (!target && session->uri() == to)
            target = session;
    }
    if (!source || !target)
        return;
    const auto* action = qobject_cast<const QAction*>(entry);
    // A QAction holds the action's id in its data(); any other kind of sender has to offer it as a
    // property named "data".
    const int id = action ? action->data().toInt() : entry->property("data").toInt();
    if (id == Action::Transfer) {
        // The source's call goes to the target's party, as a consultative transfer does.
        source->setCallTransferAssociatedSession(target, false);
        target->setCallTransferAssociatedSession(source, true);
        // The sessions must be associated before this: the address is empty, so transferCall()
        // takes the destination from the source's associated session.
        transferCall(source, QString());
    } else if (id == Action::Conference) {
        mergeCalls(source, target);
    }
}

void CommsSessionController::answerGuest(
    CommunicationSession* session, const QString& roomJid, const QString& guest, bool admit)
{
    sendForSession(session, admit ? Request::AdmitGuest : Request::TurnAwayGuest,
        {{QStringLiteral("jid"), roomJid}, {QStringLiteral("guest"), guest}});
}

// Acts on the session last given to updateSession(). transferToExecutive() checks that its call is
// active and sends the address empty.
void CommsSessionController::pushCallToExecutive()
{
    if (CommunicationSession* session = m_Current)
        transferToExecutive(session, QString());
}

void CommsSessionController::closeChat(CommunicationSession* session)
{
    if (!session || !session->chatActive())
        return;
    const ChatInterface* chat = session->getChatInterface();
    QPointer<CommunicationSession> guarded(session);
    // Tells the closing whether unread messages remain. The callback removes only the chat bits
    // from the state, so a call in the same session keeps its own, and the guarded pointer covers
    // a session destroyed before the callback runs.
    m_ChatClosing->close(session->getId(), chat && chat->unreadCount() > 0, [guarded] {
        if (guarded)
            guarded->setState(guarded->getState() & ~uint(CommunicationSession::ChatState));
    });
}

void CommsSessionController::setExecutiveHandler(ExecutiveHandler* handler)
{
    m_Executive = handler;
}

void CommsSessionController::setBlfController(Contacts::BlfController* blf)
{
    m_Blf = blf;
}

void CommsSessionController::setFtController(FtController* transfers)
{
    m_FtController = transfers;
}

FtController* CommsSessionController::getFtController() const
{
    return m_FtController;
}

Requests::RequestChannel* CommsSessionController::getRequestChannel() const
{
    return m_Requests;
}

// Relies on m_Sharing, which send() sets when the service accepts a StartShare request.
bool CommsSessionController::needsConfirmation(int actionId) const
{
    return actionId == Action::ShareDesktop && m_Sharing;
}

// SignIn serves as the value for "no request": actionTriggered() stops when it gets it. A new
// action therefore does nothing there until it has a case here.
Request::Kind CommsSessionController::requestKind(int actionId)
{
    switch (actionId) {
    case Action::Call:
    case Action::CallFromPhone:
    case Action::VideoCall:
    case Action::TestCall:
    case Action::RetrieveParkedCall:
    case Action::RetrieveParkedCallFromPhone:
        return Request::StartCall;
    case Action::Chat:
        return Request::StartChat;
    case Action::ShareDesktop:
        return Request::StartShare;
    case Action::Conference:
        return Request::StartConference;
    case Action::Transfer:
        return Request::TransferCall;
    case Action::EndAllCalls:
    case Action::EndAllChats:
        return Request::EndCommunications;
    case Action::JoinRoom:
    case Action::JoinHangout:
        return Request::JoinRoom;
    case Action::PullCall:
        return Request::PullCall;
    default:
        // Answering is the incoming session's to do, not a request of the controller's.
        return Request::SignIn;
    }
}

// The steps depend on their order: busy lamp pick-up and ending everything leave early because
// they need no parties, a service code can change the kind of request, and the payload is built
// only once kind and parties are settled.
void CommsSessionController::actionTriggered(Actions::ActionData& data, Actions::Source& source)
{
    const int id = data.getId();
    auto* contact = qobject_cast<Contacts::IContact*>(&source);
    // This has to come before requestKind(), which has no request for the answer actions and would
    // let the pick-up drop out.
    if ((id == Action::AnswerCall || id == Action::AnswerCallFromPhone) && contact && contact->isBusyLampContact()) {
        // The busy lamp decides whether pick-up is allowed, whichever way the user asked.
        if (m_Blf)
            m_Blf->pickupCall(contact, id == Action::AnswerCallFromPhone);
        return;
    }
    Request::Kind kind = requestKind(id);
    if (kind == Request::SignIn)
        return;
    // Applies to all calls or all chats, so the source the action was asked on is not looked at.
    if (kind == Request::EndCommunications) {
        send(kind,
            {{QStringLiteral("media"), id == Action::EndAllCalls ? QStringLiteral("calls") : QStringLiteral("chats")}});
        return;
    }
    // Chats, shares and rooms are reached by IM address; the other kinds prefer the callable
    // number.
    const bool imOnly = kind == Request::StartChat || kind == Request::StartShare || kind == Request::JoinRoom;
    QStringList parties;
    collectParties(&source, imOnly, parties);
    const QString code = serviceCode(id);
    if (parties.isEmpty() && !code.isEmpty()) {
        // Asked from a menu with nobody selected: a call to the service's code does it.
        parties.append(code);
        // From here the action is an ordinary call: retrieving a parked call with the code "*88"
        // set and nobody selected dials "*88" and remembers it as last dialed. If no code is set,
        // the list stays empty and the action ends below with a warning.
        kind = Request::StartCall;
    }
    if (parties.isEmpty()) {
        ZU_LOG_WARNING << "A communication action without a party: " << Request::kindName(kind);
        return;
    }
    // The limit itself is still allowed: with a limit of 5, five different parties pass and six
    // are refused before anything is sent.
    if (parties.size() > m_GroupLimit) {
        emit groupCommunicationError(m_GroupLimit, false);
        return;
    }
    auto* session = qobject_cast<CommunicationSession*>(&source);
    // Any action that would start a call on a session with an active one ends here without a
    // request, and only VideoCall has an effect.
    if (session && kind == Request::StartCall && session->callActive()) {
        // The call is under way: the video action adds or takes away video.
        if (id == Action::VideoCall)
            session->getCall()->setVideo(!session->getCall()->hasVideo());
        return;
    }
    QVariantMap payload {{QStringLiteral("addresses"), parties}};
    if (session)
        payload.insert(SessionKey, session->getId());
    // A chat with the party of a communication under way joins that communication; a My Room's
    // owner is no party of its room.
    if (!session && kind == Request::StartChat && contact)
        if (const CommunicationSession* current = getSession(contact->getId()); current && !current->isGroup())
            payload.insert(SessionKey, current->getId());
    // Tests the current kind and not the action, since a service code may have turned another
    // request into a call.
    if (kind == Request::StartCall)
        addCallDetails(payload, parties, id);
    send(kind, payload);
}

// Of several parties only the first is remembered as last dialed, and that happens before the call
// is allowed or accepted, so a refused call leaves its number there too. onBehalfOf is present
// only while an executive's contact is chosen for calls.
void CommsSessionController::addCallDetails(QVariantMap& payload, const QStringList& parties, int actionId)
{
    payload.insert(QStringLiteral("media"), callMedia(actionId));
    m_LastDialedNumber = parties.first();
    if (const Contacts::IContact* executive = m_Executive ? m_Executive->getExecutiveCallContact() : nullptr)
        payload.insert(QStringLiteral("onBehalfOf"), contactAddress(*executive, false));
}

void CommsSessionController::createCall(
    const QList<Contacts::ContactPtr>& contacts, Contacts::Properties::Key key, Actions::Action::Id action)
{
    QStringList parties;
    for (const Contacts::ContactPtr& contact : contacts) {
        if (!contact)
            continue;
        QString address = contact->getPropertyValue(key).toString();
        // With ImAddress as the key the callable number is still preferred: a contact with the
        // number "200" is called at "200", and at its IM address only if it has no number. The
        // same fallback serves a contact whose chosen property is empty.
        if (address.isEmpty() || key == Contacts::Properties::ImAddress)
            address = contactAddress(*contact, false);
        if (!address.isEmpty() && !parties.contains(address, Qt::CaseInsensitive))
            parties.append(address);
    }
    if (parties.isEmpty())
        return;
    if (parties.size() > m_GroupLimit) {
        emit groupCommunicationError(m_GroupLimit, false);
        return;
    }
    QVariantMap payload {{QStringLiteral("addresses"), parties}};
    addCallDetails(payload, parties, action);
    // Raised only around this send(), which copies it for use when the answer comes.
    m_PlacingInBackground = true;
    send(Request::StartCall, payload);
    m_PlacingInBackground = false;
}

// Each true answer uses up one background call, so it must be asked once per new call. After two
// such calls were sent, the first two questions get true and the third false. A refused call gives
// its place back in send().
bool CommsSessionController::takeBackgroundPlacement()
{
    if (m_BackgroundCalls <= 0)
        return false;
    --m_BackgroundCalls;
    return true;
}

void CommsSessionController::setCallServiceCodes(const QString& retrieveCallParkCode, const QString& callPullCode)
{
    m_RetrieveCallParkCode = retrieveCallParkCode;
    m_CallPullCode = callPullCode;
}

// An empty result means the action has no code or none was set; actionTriggered() treats both
// alike.
QString CommsSessionController::serviceCode(int actionId) const
{
    switch (actionId) {
    case Action::PullCall:
        return m_CallPullCode;
    case Action::RetrieveParkedCall:
    case Action::RetrieveParkedCallFromPhone:
        return m_RetrieveCallParkCode;
    default:
        return QString();
    }
}

void CommsSessionController::setCallController(MediaEngine::CallControllerBase* media)
{
    m_Media = media;
}

// The outcome comes by signals, with one exception: a call that mayPlace() turns down ends without
// any. A missing request channel is reported at once, so communicationFailed() can arrive before
// this returns.
void CommsSessionController::send(Request::Kind kind, const QVariantMap& payload)
{
    if (kind == Request::StartCall && m_Media) {
        // Asked before the call exists, so that two calls are never up while the user decides;
        // the question may wait for the user while the session ends.
        QPointer<CommsSessionController> self(this);
        const bool ok = m_Media->mayPlace();
        // self is tested first, because after the controller's destruction no member may be
        // touched.
        if (!self || !ok)
            return;
    }
    if (!m_Requests) {
        emit communicationFailed(kind, Backend::RequestError(Backend::RequestError::Unavailable), payload);
        return;
    }
    // Copied because createCall() lowers the flag again, while the error handler may run much
    // later. The count goes up before the request is sent, so that it is already there if the new
    // call shows up before the answer.
    const bool background = m_PlacingInBackground && kind == Request::StartCall;
    if (background)
        ++m_BackgroundCalls;
    m_Requests->send(
        kind, payload, this,
        [this, kind](const QVariant& result) {
            if (kind == Request::StartShare)
                m_Sharing = true;
            // The result is passed on as a number; one that cannot be converted becomes 0.
            emit communicationAccepted(kind, result.toInt());
        },
        [this, kind, background, payload](const Backend::RequestError& error) {
            // takeBackgroundPlacement() may have used up this call's place already. The check then
            // keeps the count at 0 instead of letting it fall to -1.
            if (background && m_BackgroundCalls > 0)
                --m_BackgroundCalls;
            if (error.code == Backend::RequestError::Emergency)
                emit emergencyCallNotification();
            else if (kind == Request::StartCall && placesFromDeskPhone(payload))
                emit requestIvqCallErrorDialog(Ivq::IvqComponent::fromRequestError(error, nullptr));
            // Follows the more specific signals above and does not replace them, so a listener to
            // both hears of an emergency refusal twice.
            emit communicationFailed(kind, error, payload);
        });
}

// Blanks are trimmed only to test for an empty jid; the service gets the jid as it was given.
void CommsSessionController::createGroupChat(const QString& roomJid)
{
    if (!m_Requests || roomJid.trimmed().isEmpty())
        return;
    m_Requests->send(
        Backend::Request::JoinRoom, {{QStringLiteral("jid"), roomJid}}, this,
        [this](const QVariant& result) { emit groupChatJoined(result.toString()); },
        [this, roomJid](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Joining room " << roomJid << " refused: " << error.text;
            // A room that asks for a password, or keeps the user out, says so itself (the room's
            // refusal event brings the password prompt or the reason): it is there, not unavailable.
            switch (error.code) {
            case Backend::RequestError::PasswordRequired:
            case Backend::RequestError::WrongPassword:
            case Backend::RequestError::MembersOnly:
            case Backend::RequestError::Banned:
                return;
            default:
                // Names the room by the part before the "@": "team@host" is reported as "team",
                // and a jid without "@" in full.
                emit errorJoiningRoom(roomJid.section(QLatin1Char('@'), 0, 0));
            }
        });
}

// Takes two requests: the service creates a room and answers with its jid, which is then joined
// like any other room. An empty answer ends in the check of createGroupChat(), and a refused
// creation is only logged.
void CommsSessionController::createChat()
{
    if (!m_Requests)
        return;
    m_Requests->send(
        Backend::Request::CreateRoom, {}, this, [this](const QVariant& result) { createGroupChat(result.toString()); },
        [](const Backend::RequestError& error) { ZU_LOG_WARNING << "Creating a room refused: " << error.text; });
}

// Null contacts and those without an IM address are left out, and the limit counts only the rest.
// The group flag is sent as given, even when a single party remains.
void CommsSessionController::createChat(const QList<Contacts::IContact*>& contacts, bool privateGroup)
{
    QStringList parties;
    for (const Contacts::IContact* contact : contacts) {
        const QString jid = contact ? contact->getJid() : QString();
        if (!jid.isEmpty() && !parties.contains(jid, Qt::CaseInsensitive))
            parties.append(jid);
    }
    if (parties.isEmpty())
        return;
    if (parties.size() > m_GroupLimit) {
        emit groupCommunicationError(m_GroupLimit, false);
        return;
    }
    send(Request::StartChat, {{QStringLiteral("addresses"), parties}, {QStringLiteral("group"), privateGroup}});
}

// Joining the room and calling it are independent requests: the call does not wait for the join,
// and either can fail without stopping the other. An empty chat or call address leaves out its
// part.
void CommsSessionController::createMyRoomSession(const QString& call, const QString& chat, const QString& webcollab)
{
    if (!webcollab.isEmpty())
        ZU_LOG_INFO << "Room's web collaboration not started: no such service";
    createGroupChat(chat);
    if (!call.trimmed().isEmpty()) {
        m_LastDialedNumber = call.trimmed();
        // Built without addCallDetails(), so this call carries no onBehalfOf even while an
        // executive is chosen.
        send(Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {m_LastDialedNumber}},
                {QStringLiteral("media"), callMedia(Action::Call)}});
    }
}

} // namespace Controllers
} // namespace Vorn
