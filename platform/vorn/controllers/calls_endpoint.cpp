/*
 * Turns the connection's call reports into changes of communication sessions and their calls. The
 * signals wired in attach lead to the handlers below, and load runs a whole list through apply
 * before ending the calls that are not in it. apply is the centre: it finds or creates the
 * session, gives it a call if it has none, then updates party, state and transfer links. end
 * undoes this, clearing state bits and links and deleting a session whose state reaches zero.
 * Controller, contacts and media engine are QPointers, so they may turn null while this object
 * lives.
 */
#include "vorn/controllers/calls_endpoint.h"

#include "vorn/backend/connection.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/party_contact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "zu/core/logging/logging.h"

#include <QSet>

#include <utility>

namespace Vorn {
namespace Controllers {

using MediaEngine::CallBasePtr;

CallsEndpoint::CallsEndpoint(CommsSessionController* controller, Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Contacts(contacts)
{
}

void CallsEndpoint::setCallController(MediaEngine::CallControllerBase* media)
{
    // Set this before calls arrive: addCall runs only at the moment a call object is made, so
    // calls made earlier are not handed over here.
    m_Media = media;
}

void CallsEndpoint::attach(Backend::Connection* connection)
{
    if (!connection)
        return;
    ZU_CONNECT(connection, &Backend::Connection::callChanged, this, &CallsEndpoint::apply);
    ZU_CONNECT(connection, &Backend::Connection::callEnded, this, &CallsEndpoint::end);
    ZU_CONNECT(connection, &Backend::Connection::callTransferred, this, &CallsEndpoint::transferred);
    ZU_CONNECT(connection, &Backend::Connection::callFailed, this, &CallsEndpoint::failed);
    ZU_CONNECT(connection, &Backend::Connection::conferenceJoinFailed, this, &CallsEndpoint::conferenceJoinFailed);
    ZU_CONNECT(connection, &Backend::Connection::callVideoFrame, this, &CallsEndpoint::showVideoFrame);
    ZU_CONNECT(connection, &Backend::Connection::callVideoFailed, this, [this] {
        if (m_Media)
            emit m_Media->failedToStartVideo();
    });
    // exchange returns the old flag while setting it, so the first report passes and later ones
    // stop. m_Media is tested first, so a report that comes without a media engine leaves the flag
    // false and a later one can still be told.
    ZU_CONNECT(connection, &Backend::Connection::audioDevicesMissing, this, [this](int available) {
        // Once a session: each reconnection's connection tells it again.
        if (m_Media && !std::exchange(m_AudioDevicesTold, true))
            m_Media->reportMissingAudio(MediaEngine::IMediaHandlerAudio::AvailableAudioDevices(available));
    });
}

CommunicationSession* CallsEndpoint::find(int sessionId) const
{
    return m_Controller ? m_Controller->findSession(sessionId) : nullptr;
}

// Needs a live m_Controller, which apply checks before calling. The callback captures call by
// reference, so it has to run within createSession and must not be kept for later.
CommunicationSession* CallsEndpoint::create(const Backend::CallRecord& call)
{
    // Those who hear of the session find its party and its call already there.
    return m_Controller->createSession(call.session, call.incoming, [this, &call](CommunicationSession* session) {
        session->setContact(partyOf(call, session));
        if (!call.incoming && m_Controller->takeBackgroundPlacement())
            session->setPlacedInBackground(true);
        auto* current = new CallBasePtr(call.type, call.state, session);
        // The call has its request channel before the media engine and the session get to know it,
        // so neither is handed one that cannot send.
        current->attach(m_Controller->getRequestChannel(), call.session);
        if (m_Media)
            m_Media->addCall(current, call.incoming);
        session->setCall(current);
        current->apply(call);
        session->setState(session->getState() | CommunicationSession::CallState);
    });
}

Contacts::IContact* CallsEndpoint::partyOf(const Backend::CallRecord& call, QObject* owner) const
{
    return Contacts::partyContact(m_Contacts, call.address, call.displayName, owner);
}

void CallsEndpoint::associate(CommunicationSession* session, int firstSessionId)
{
    CommunicationSession* first = find(firstSessionId);
    // Later reports of the same call repeat the association, and an existing link ends the work
    // here. For session 7 associated with 5, session 5 is given 7 with false and session 7 is
    // given 5 with true.
    if (!first || session->getCallTransferAssociatedSession() == first)
        return;
    // This call consults for the first one's transfer.
    first->setCallTransferAssociatedSession(session, false);
    session->setCallTransferAssociatedSession(first, true);
}

void CallsEndpoint::apply(const Backend::CallRecord& call)
{
    if (!m_Controller)
        return;
    // newCall says that this report made the call object, not that the session is new: a session
    // found without a call sets it as well.
    CommunicationSession* session = find(call.session);
    bool newCall = false;
    if (!session) {
        session = create(call);
        newCall = true;
        if (session->placedInBackground())
            emit m_Controller->handleBackgroundActivationChange();
    } else if (!session->getCall()) {
        // The session exists for another reason, such as a chat, so it keeps the contact it has
        // and only gains a call.
        auto* current = new CallBasePtr(call.type, call.state, session);
        current->attach(m_Controller->getRequestChannel(), call.session);
        if (m_Media)
            m_Media->addCall(current, call.incoming);
        session->setCall(current);
        newCall = true;
    }
    QPointer<CommunicationSession> guarded(session);
    // handedOver compares the number held before this report with the new address, so it is worked
    // out ahead of apply. A call holding 100 that is reported with address 200 and a
    // transferredFrom gets a new contact below.
    CallBasePtr* current = session->getCall();
    // Handed over by the other party: the session's call goes on with the party it was handed to.
    const bool handedOver = !newCall && !call.transferredFrom.isEmpty() && current->getPhoneNumber() != call.address;
    // A call made by create has taken this record once already. Listeners may destroy the session
    // during apply, hence the test of guarded before the session is touched again.
    current->apply(call);
    if (!guarded)
        return;
    if (handedOver)
        session->setContact(partyOf(call, session));
    // A call that became a conference (merged, or parties added) makes the session a group.
    const uint group = current->isConferenceCall() ? uint(CommunicationSession::GroupState) : 0u;
    // Bits are only added here: a zero group does not clear GroupState, which stays until end
    // removes it.
    session->setState(session->getState() | CommunicationSession::CallState | group);
    if (call.associatedWith > 0)
        associate(session, call.associatedWith);
    // Only the report that made the call goes further, which keeps opened from being connected
    // again with each change.
    if (!newCall || call.incoming)
        return;
    // A call the user placed is ready to be shown once it connects.
    QPointer<CommsSessionController> controller(m_Controller);
    // With session as the context object, the connection goes when the session does.
    connect(current, &CallBasePtr::opened, session, [controller, guarded] {
        if (controller && guarded)
            emit controller->sessionReady(guarded);
    });
    // It started ringing before anyone could listen to it.
    if (guarded && guarded->getCall()
        && (guarded->callState() == CallBasePtr::Calling || guarded->callState() == CallBasePtr::CallingVideo))
        emit guarded->getCall()->ringing();
}

void CallsEndpoint::end(int sessionId)
{
    CommunicationSession* session = find(sessionId);
    if (!session)
        return;
    if (CallBasePtr* call = session->getCall())
        call->end();
    // A conference without its call is a group only while its chat goes on.
    uint state = session->getState() & ~uint(CommunicationSession::CallState);
    if (!(state & CommunicationSession::ChatState))
        state &= ~uint(CommunicationSession::GroupState);
    // A state of call and group has become 0 by now, and the session is deleted below; call, chat
    // and group leaves chat and group, and the session stays.
    session->setState(state);
    // The link is cleared on both sides, so the session that lives on does not point to one about
    // to be deleted.
    if (CommunicationSession* other = session->getCallTransferAssociatedSession()) {
        other->setCallTransferAssociatedSession(nullptr, false);
        session->setCallTransferAssociatedSession(nullptr, false);
    }
    // Nothing left of the communication: it leaves the lists.
    if (session->getState() == 0)
        session->deleteLater();
}

void CallsEndpoint::transferred(int sessionId)
{
    CommunicationSession* session = find(sessionId);
    if (!session || !m_Controller)
        return;
    // Only announces the transfer: the session's call, state and links are left as they are.
    emit session->transferDone();
    emit m_Controller->callTransferred(session);
}

void CallsEndpoint::failed(int sessionId, int code)
{
    CommunicationSession* session = find(sessionId);
    // Null for an unknown session as well as for one without a call, so a late report is ignored.
    if (CallBasePtr* call = session ? session->getCall() : nullptr)
        call->setFailure(code);
}

void CallsEndpoint::showVideoFrame(int sessionId, bool preview, const QImage& frame)
{
    CommunicationSession* session = find(sessionId);
    if (CallBasePtr* call = session ? session->getCall() : nullptr)
        call->showVideoFrame(preview, frame);
}

void CallsEndpoint::conferenceJoinFailed(int sessionId, int code, const QString& party)
{
    // The media engine's signal carries just the code and the party.
    Q_UNUSED(sessionId)
    if (m_Media)
        emit m_Media->addingParticipantCallToConferenceFailed(code, party);
}

void CallsEndpoint::load(const QList<Backend::CallRecord>& calls)
{
    QSet<int> current;
    for (const Backend::CallRecord& call : calls) {
        current.insert(call.session);
        apply(call);
    }
    if (!m_Controller)
        return;
    // Ids are gathered first because end changes the sessions being looped over. With 1 and 2
    // reported while 1, 2 and 3 have calls, 3 is ended; an empty report ends every session's call.
    QList<int> ended;
    for (const CommunicationSession* session : m_Controller->commsList()) {
        if (session->getCall() && !current.contains(session->getId()))
            ended.append(session->getId());
    }
    for (int id : ended)
        end(id);
}

} // namespace Controllers
} // namespace Vorn
