/*
 * Answers a request about one conference: the session named in the payload is looked up among the
 * user's call records, then the request kind selects the branch. Muting and locking change no
 * record here and only emit a signal on the user's signed-in connections, while dismissing goes
 * through the calls domain. Success answers with the session id.
 */
#include "vorn/sim/conference_controls.h"

#include "vorn/sim/calls_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

namespace Vorn {
namespace Sim {

ConferenceControls::ConferenceControls(DomainHost& host)
    : m_Host(host)
{
}

Domain::Answer ConferenceControls::answer(const QString& name, const Request& request)
{
    const int session = request.payload.value(QStringLiteral("session")).toInt();
    const QList<CallRecord> calls = m_Host.calls().calls(name);
    const auto call = std::find_if(
        calls.cbegin(), calls.cend(), [session](const CallRecord& record) { return record.session == session; });
    if (call == calls.cend())
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such conference"))};
    if (request.kind == Request::MuteConferenceParticipant) {
        const QString party = request.payload.value(QStringLiteral("party")).toString();
        // Case is ignored in the lookup, but the signal carries the party as the request spelled
        // it.
        if (!call->participants.contains(party, Qt::CaseInsensitive))
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("not in the conference"))};
        const bool muted = request.payload.value(QStringLiteral("muted")).toBool();
        m_Host.tellSignedIn(name, [session, party, muted](Connection* connection) {
            emit connection->conferenceParticipantMuted(session, party, muted);
        });
    } else if (request.kind == Request::DismissConferenceParticipants) {
        // Parties leave one by one, and the first that fails ends the request with those before it
        // already gone.
        for (const QString& party : request.payload.value(QStringLiteral("parties")).toStringList()) {
            if (!m_Host.calls().participantLeaves(name, session, party))
                return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("not in the conference"))};
        }
    } else {
        // Any kind but the two above lands here, so callers must pass only the three conference
        // kinds.
        const bool locked = request.payload.value(QStringLiteral("locked")).toBool();
        m_Host.tellSignedIn(
            name, [session, locked](Connection* connection) { emit connection->conferenceLocked(session, locked); });
    }
    return {session, RequestError()};
}

} // namespace Sim
} // namespace Vorn
