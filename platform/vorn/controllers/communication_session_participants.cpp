// The session's participants model, made by the controller's feed on first use.
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/session_participants_feed.h"

namespace Vorn {
namespace Controllers {

// The feed is asked again on each call until it yields a model, and from then on the stored one is
// returned. Without a controller or a feed the result is null, so callers have to check it. The
// const_cast is there because the getter is const while the feed takes a mutable session.
Vorn::Models::CommsSessionParticipants* CommunicationSession::getParticipants() const
{
    if (!m_Participants && m_Controller && m_Controller->participantsFeed())
        m_Participants = m_Controller->participantsFeed()->createParticipants(const_cast<CommunicationSession*>(this));
    return m_Participants;
}

bool CommunicationSession::getMeetMeConferenceStarted() const
{
    // The user's own room session counts as soon as its call is active, even when m_Call is null.
    return callActive() && (isMyRoomSession() || (m_Call && m_Call->isConferenceCall()));
}

bool CommunicationSession::getMeetMeConferenceLocked() const
{
    const Vorn::Models::CommsSessionParticipants* participants = getParticipants();
    // False until the model has its handler. Asking can itself create the model, through
    // getParticipants().
    return participants && participants->getMeetMeIvqActionsHandler()
        && participants->getMeetMeIvqActionsHandler()->isConferenceLocked();
}

} // namespace Controllers
} // namespace Vorn
