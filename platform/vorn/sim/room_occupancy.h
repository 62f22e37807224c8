#pragma once

#include "vorn/sim/domain.h"
#include "vorn/sim/room_states.h"

#include <QStringList>

namespace Vorn {
namespace Sim {

// Who is in the rooms as every account sees them (RoomStates), as the users' requests of the rooms
// domain change it: joining (a password, members only, bans), leaving, the owner's removal of
// members, a moderator's kick and the owner's choice of moderators. Every change is told to the
// room's signed-in occupants; while a user is in a room with fixture talk, its occupants say their
// lines in turn. The requests' payloads and refusals are the rooms domain's (RoomsDomain).
class RoomOccupancy
{
public:
    RoomOccupancy(DomainHost& host, RoomStates& states);

    // The user joins the room of that jid (one the user may join, as the rooms domain found it).
    Domain::Answer join(const QString& user, const QString& jid, const QString& password);
    Domain::Answer leave(const QString& user, const Request& request);
    // FetchRoomMembers and RemoveRoomMembers.
    Domain::Answer memberRequest(const QString& user, const Request& request);
    Domain::Answer kick(const QString& user, const Request& request);
    Domain::Answer setModerator(const QString& user, const Request& request);
    // The room's signed-in occupants hear who is in it now; those of alsoTell who are not in it hear
    // it empty.
    void tellOccupants(const RoomStates::Room& room, const QStringList& alsoTell = {}) const;

private:
    // The room's next line of talk, then the one after, while a user is in it.
    void talk(const QString& jid);

    DomainHost& m_Host;
    RoomStates& m_States;
};

} // namespace Sim
} // namespace Vorn
