/*
 * Fills each session's participants model from its chat, its call and its share.
 * createParticipants() makes the model and connects the sources to it; their signals mostly carry
 * no details into the model but make refresh() or refreshShare() read the present state again, so
 * their order matters little. Connections use the model, or a child of it, as context and end with
 * it. Mute and lock events come from the service connection instead, and attach() leads them to
 * the right model by session ID.
 */
#include "vorn/controllers/session_participants_feed.h"

#include "vorn/backend/connection.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/party_contact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"
#include "vorn/webcollab/webcollab_base.h"

namespace Vorn {
namespace Controllers {

namespace {

// Read once, when a model is made: an own contact that becomes known later does not reach that
// model.
QStringList ownAddresses(const Vorn::Contacts::Contacts* contacts)
{
    const Vorn::Contacts::IContact* own = contacts ? contacts->getOwnContact() : nullptr;
    return own ? QStringList {own->getJid()} : QStringList();
}

// The room a group chat session is in; empty for any other.
QString roomOf(const CommunicationSession* session)
{
    const ChatInterface* chat = session->getChatInterface();
    return chat && chat->isGroupChat() ? chat->getRoomAddress() : QString();
}

// The call's parties besides the user: the conference's, else the session's party; none without a
// call in progress.
QStringList callParties(const CommunicationSession* session)
{
    const Vorn::MediaEngine::CallBasePtr* call = session->getCall();
    if (!call || !session->callActive())
        return {};
    // With no participants listed, the session's own URI stands for the one other side.
    return call->participants().isEmpty() ? QStringList {session->uri()} : call->participants();
}

// The model's child that receives the share's signals; deleting it ends the watch.
const QString ShareWatch = QStringLiteral("shareWatch");

} // namespace

SessionParticipantsFeed::SessionParticipantsFeed(
    Requests::RequestChannel* requests, Vorn::Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Contacts(contacts)
{
}

// To be set before createParticipants(): a model made without a controller is never connected to
// the occupant signals.
void SessionParticipantsFeed::setXmppChatController(XmppChatController* controller)
{
    m_Chat = controller;
}

Vorn::Models::CommsSessionParticipants* SessionParticipantsFeed::createParticipants(CommunicationSession* session)
{
    auto* model = new Vorn::Models::CommsSessionParticipants(m_Contacts, ownAddresses(m_Contacts), session);
    // The handler carries the session's ID, by which attach() later finds this model.
    model->setMeetMeIvqActionsHandler(new Vorn::MyRoom::MeetMeIvqActionsHandler(m_Requests, session->getId(), model));
    const auto update = [this, session, model] { refresh(session, model); };
    connect(session, &CommunicationSession::stateChanged, model, update);
    connect(session, &CommunicationSession::contactChanged, model, update);
    // A new call brings new signals, so it must be watched as well as read.
    connect(session, &CommunicationSession::callChanged, model, [this, session, model] {
        watchCall(session, model);
        refresh(session, model);
    });
    if (m_Chat) {
        connect(m_Chat, &XmppChatController::occupantsChanged, model, [this, session, model](const QString& jid) {
            // The controller reports on all its rooms; only this session's counts, whatever the
            // letter case. The room is looked up at each signal, since the session may enter one
            // later.
            if (jid.compare(roomOf(session), Qt::CaseInsensitive) == 0)
                refresh(session, model);
        });
        // Why the next occupants leave out one of them.
        const auto leaving = [session, model](int reason) {
            // One slot serves both signals, with the reason bound in. It only notes the reason;
            // the occupants themselves change through occupantsChanged.
            return [session, model, reason](const QString& jid, const QString& address) {
                if (jid.compare(roomOf(session), Qt::CaseInsensitive) == 0)
                    model->setLeaveReason(address, reason);
            };
        };
        connect(m_Chat, &XmppChatController::occupantKicked, model,
            leaving(Vorn::Data::CommsSessionParticipant::LeaveKicked));
        connect(m_Chat, &XmppChatController::occupantBanned, model,
            leaving(Vorn::Data::CommsSessionParticipant::LeaveBanned));
    }
    // A guest at the door is announced by the session's guests, with a contact to name it.
    connect(model, &Vorn::Models::CommsSessionParticipants::participantGuestPending, session,
        [this, session](const QString& address, const QString& name) {
            session->guests()->add(Vorn::Contacts::partyContact(m_Contacts, address, name, session), address);
        });
    // Takes the guest off the session's list, the counterpart of the add() above.
    connect(model, &Vorn::Models::CommsSessionParticipants::guestRequestEnded, session->guests(), &SessionGuests::end);
    connect(session, &CommunicationSession::webcollabChanged, model,
        [this, session, model] { watchShare(session, model); });
    // The session may already have a share and a call, whose earlier signals this model missed, so
    // all three run once before the model is handed out.
    watchShare(session, model);
    watchCall(session, model);
    refresh(session, model);
    return model;
}

// Follows the session's present call. Without one there is nothing to connect, and callChanged
// leads here again when one comes.
void SessionParticipantsFeed::watchCall(CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model)
{
    if (Vorn::MediaEngine::CallBasePtr* call = session->getCall()) {
        const auto update = [this, session, model] { refresh(session, model); };
        connect(call, &Vorn::MediaEngine::CallBasePtr::participantsChanged, model, update, Qt::UniqueConnection);
        connect(call, &Vorn::MediaEngine::CallBasePtr::callStateChanged, model, update, Qt::UniqueConnection);
    }
}

void SessionParticipantsFeed::watchShare(CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model)
{
    using Vorn::Webcollab::WebcollabBase;
    // The session says its share changed also when the share's second back end comes: the watch of
    // the share before goes, so that each change of the share is applied once.
    delete model->findChild<QObject*>(ShareWatch, Qt::FindDirectChildrenOnly);
    // Done before the early return, so that a share that went away also clears the floor holder
    // and the share's parties.
    refreshShare(session, model);
    WebcollabBase* share = session->getWebCollab();
    if (!share)
        return;
    auto* watch = new QObject(model);
    // The name by which the next watchShare() finds this object and deletes it, which cuts the
    // three connections below.
    watch->setObjectName(ShareWatch);
    const auto update = [this, session, model] { refreshShare(session, model); };
    connect(share, &WebcollabBase::presenterChanged, watch, update);
    connect(share, &WebcollabBase::stateChanged, watch, update);
    connect(share, &WebcollabBase::participantsChanged, watch, update);
}

// Works out the floor holder and the share's parties from the share's present state alone. Having
// no share counts as the state None, so both cases take the same path and empty the model's
// values.
void SessionParticipantsFeed::refreshShare(
    CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model) const
{
    using Vorn::Webcollab::WebcollabBase;
    const WebcollabBase* share = session->getWebCollab();
    const int state = share ? share->getState() : int(WebcollabBase::None);
    const bool presenting = state != WebcollabBase::None;
    model->setFloorHolder(
        presenting ? share->presenterId() : QString(), presenting ? share->presenterName() : QString());
    // Who is in the share: nobody once it ended or failed; the user only while inside it.
    const bool running = presenting && state != WebcollabBase::Error;
    // Any other state, such as one where the share runs but the user has not joined, leaves the
    // user out while the other parties are still listed.
    const bool ownIn = running
        && (state == WebcollabBase::Joined || state == WebcollabBase::Sharing || state == WebcollabBase::SharePaused
            || state == WebcollabBase::ViewingShare || state == WebcollabBase::Reconnecting);
    QStringList parties = running ? share->participantAddresses() : QStringList();
    const QStringList inCall = callParties(session);
    // In a session of two, the share and the call may name the same person by different addresses.
    // If both resolve to one contact, or either resolves to none, the call's address is used for
    // the share too. Two different known contacts are two people, and the share keeps its own
    // address.
    if (parties.size() == 1 && inCall.size() == 1 && !session->isGroup()) {
        const Vorn::Contacts::IContact* member
            = m_Contacts ? m_Contacts->getContactByAddress(parties.first()) : nullptr;
        const Vorn::Contacts::IContact* party = m_Contacts ? m_Contacts->getContactByAddress(inCall.first()) : nullptr;
        if (!member || !party || member == party)
            parties = inCall;
    }
    model->setShareParties(parties, ownIn);
}

// Sets the chat, call and share parts of the model anew. A group chat's room comes first, then the
// single contact of an active chat; with neither, the empty occupant list clears whoever an
// earlier chat left there.
void SessionParticipantsFeed::refresh(
    CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model) const
{
    const QString room = roomOf(session);
    if (!room.isEmpty() && m_Chat)
        model->setRoomOccupants(m_Chat->occupants(room));
    else if (session->chatActive() && session->getContact())
        model->setChatParty(session->getContact()->getJid());
    else
        model->setRoomOccupants({});
    const bool inCall = session->getCall() && session->callActive();
    // The flag goes separately from the parties, which are empty whenever no call is active.
    model->setCallParties(callParties(session), inCall);
    // Who the share's people are may follow from the call's.
    refreshShare(session, model);
}

// Moves the feed to another service connection. The old handlers are cut one by one through their
// kept handles, since their context is this feed, which lives on; otherwise events of both
// connections would be applied. Null only detaches.
void SessionParticipantsFeed::attach(Vorn::Backend::Connection* connection)
{
    for (const QMetaObject::Connection& event : qAsConst(m_Events))
        disconnect(event);
    m_Events.clear();
    if (!connection)
        return;
    // The session's model is found among its children: the session owns it.
    const auto modelOf = [this](int sessionId) -> Vorn::Models::CommsSessionParticipants* {
        // The search goes through all descendants of the feed's parent, so the feed needs a parent
        // that the sessions hang below. It runs at each event: models made after attach() are
        // found too, and no pointer to a deleted one is kept.
        for (auto* model : parent()->findChildren<Vorn::Models::CommsSessionParticipants*>()) {
            if (model->getMeetMeIvqActionsHandler() && model->getMeetMeIvqActionsHandler()->session() == sessionId)
                return model;
        }
        return nullptr;
    };
    m_Events << connect(connection, &Vorn::Backend::Connection::conferenceParticipantMuted, this,
        [modelOf](int session, const QString& party, bool muted) {
            if (auto* model = modelOf(session))
                model->setParticipantMuted(party, muted);
        });
    m_Events << connect(
        connection, &Vorn::Backend::Connection::conferenceLocked, this, [modelOf](int session, bool locked) {
            // The lock is kept by the handler, not the model. modelOf() gives only models that
            // have a handler, so it needs no check here.
            if (auto* model = modelOf(session))
                model->getMeetMeIvqActionsHandler()->setConferenceLocked(locked);
        });
}

} // namespace Controllers
} // namespace Vorn
