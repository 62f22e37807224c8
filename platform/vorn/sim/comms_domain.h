#pragma once

#include "vorn/sim/domain.h"

namespace Vorn {
namespace Sim {

// The communications domain: what the user asks of the communications under way (calls, chats,
// conferences). Sessions are named by the client's session id (above 0).
//
// Fixture members of an account: none yet.
//
// Requests: AddParticipants (at least one contact id or a uri), TransferCall (an address or a
// session to hand the call to, not the session itself) and CloseChat each answer with the
// session's id; a request naming no session, or missing what it needs, is Refused.
class CommsDomain : public Domain
{
public:
    explicit CommsDomain(Service& service);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;
};

} // namespace Sim
} // namespace Vorn
