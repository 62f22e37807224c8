/*
 * Checks the form of requests about a session under way and answers with the session's id; it
 * keeps no state and does not look up whether the session exists.
 */
#include "vorn/sim/comms_domain.h"

namespace Vorn {
namespace Sim {

CommsDomain::CommsDomain(Service& service)
    : Domain(service)
{
}

QList<Request::Kind> CommsDomain::kinds() const
{
    return {Request::AddParticipants, Request::TransferCall, Request::CloseChat};
}

bool CommsDomain::readAccount(const QString&, const QJsonObject&, QString*)
{
    return true;
}

Domain::Answer CommsDomain::handle(const QString&, const Request& request)
{
    const QVariantMap& payload = request.payload;
    const int session = payload.value(QStringLiteral("session")).toInt();
    const Answer refused = {QVariant(), RequestError(RequestError::Refused)};
    // A missing or non-numeric session reads as 0 and is refused here too.
    if (session <= 0)
        return refused;
    switch (request.kind) {
    case Request::AddParticipants:
        if (payload.value(QStringLiteral("contactIds")).toList().isEmpty()
            && payload.value(QStringLiteral("uri")).toString().isEmpty())
            return refused;
        break;
    case Request::TransferCall: {
        const int target = payload.value(QStringLiteral("toSession")).toInt();
        // For session 3, a toSession of 3 is refused whatever else is given, while a missing one
        // reads as 0 and passes only with an address.
        if (target == session || (target <= 0 && payload.value(QStringLiteral("address")).toString().isEmpty()))
            return refused;
        break;
    }
    default:
        break;
    }
    return {session, RequestError()};
}

void CommsDomain::fillSignIn(const QString&, SignInResult&) const { }

} // namespace Sim
} // namespace Vorn
