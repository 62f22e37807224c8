// The rooms domain's meet-me controls: the conference owner mutes, dismisses and locks.
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/rooms_domain.h"

namespace Vorn {
namespace Sim {

// Carries out a conference control on one of the user's calls, found by its session number; an
// unknown session is NotFound. Muting needs a party of that call, case ignored, and like locking
// it stores nothing here: the user's connections are told, and a missing "muted" or "locked" reads
// as false. Dismissing goes through the parties in order and stops at the first that
// participantLeaves rejects: with a, b and c asked for and b rejected, a has left, c stays and the
// answer is NotFound. Any kind other than the two tested is taken as locking.
Domain::Answer RoomsDomain::conferenceRequest(const QString& user, const Request& request)
{
    const int session = request.payload.value(QStringLiteral("session")).toInt();
    const QString name = accountUser(user);
    const QList<CallRecord> calls = host().calls().calls(name);
    const auto call = std::find_if(
        calls.cbegin(), calls.cend(), [session](const CallRecord& record) { return record.session == session; });
    if (call == calls.cend())
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such conference"))};
    if (request.kind == Request::MuteConferenceParticipant) {
        const QString party = request.payload.value(QStringLiteral("party")).toString();
        if (!call->participants.contains(party, Qt::CaseInsensitive))
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("not in the conference"))};
        const bool muted = request.payload.value(QStringLiteral("muted")).toBool();
        tell(name, [session, party, muted](Connection* connection) {
            emit connection->conferenceParticipantMuted(session, party, muted);
        });
    } else if (request.kind == Request::DismissConferenceParticipants) {
        for (const QString& party : request.payload.value(QStringLiteral("parties")).toStringList()) {
            if (!host().calls().participantLeaves(name, session, party))
                return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("not in the conference"))};
        }
    } else {
        const bool locked = request.payload.value(QStringLiteral("locked")).toBool();
        tell(name, [session, locked](Connection* connection) { emit connection->conferenceLocked(session, locked); });
    }
    return {session, RequestError()};
}

} // namespace Sim
} // namespace Vorn
