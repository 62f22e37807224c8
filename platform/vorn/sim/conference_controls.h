#pragma once

#include "vorn/sim/domain.h"

namespace Vorn {
namespace Sim {

// The meet-me controls of the user's conference calls, which the rooms domain answers: the
// conference owner mutes a party (MuteConferenceParticipant: "session", "party", "muted"),
// dismisses parties (DismissConferenceParticipants: "parties") and locks the conference
// (LockConference: "locked"). A conference the user is not on, or a party not on it, is NotFound.
class ConferenceControls
{
public:
    explicit ConferenceControls(DomainHost& host);

    // A request of the account user's.
    Domain::Answer answer(const QString& name, const Request& request);

private:
    DomainHost& m_Host;
};

} // namespace Sim
} // namespace Vorn
