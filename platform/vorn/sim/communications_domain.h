#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QStringList>

namespace Vorn {
namespace Sim {

// The communications domain: it answers the requests that start, transfer or end calls, chats,
// shares and conferences with a new session id, and what the user asks of the communications under
// way (named by the client's session id, above 0). It keeps no call state (the calls themselves are
// not simulated here).
//
// Fixture member of an account:
//   "communications": {
//     "unreachable": ["+49 30 9999"]    optional: addresses a communication cannot reach
//   }
//
// Requests: StartCall, StartChat, StartShare, StartConference, TransferCall and PullCall
// name their parties in "addresses"; none, or one that is unreachable, is Refused. StartCall also
// needs a known "media"; a call to an emergency number is refused with Emergency; it may name the
// "session" of a communication without a call to take the call, "onBehalfOf" (an executive) and
// "consultFor" (the call whose transfer it consults for). A transfer or new parties of a session
// with a call go to the calls domain. EndCommunications ("calls" or "chats") answers 0: nothing runs.
// AddParticipants (at least one contact id or a uri), TransferCall naming a "session" (an address or
// another session to hand the call to) and CloseChat answer with the session's id; one naming no
// session, or missing what it needs, is Refused. CloseChat with "unread" true (the user leaves
// messages unread) keeps the chat in the history as a missed one.
class CommunicationsDomain : public Domain
{
public:
    explicit CommunicationsDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // Test controls. Addresses the user cannot reach; false for an unknown user.
    bool setUnreachable(const QString& user, const QStringList& addresses);
    QStringList unreachable(const QString& user) const { return m_Unreachable.value(accountUser(user)); }
    // Calls the user's desk phone is to place ("deskphone") are refused with that error (NoError:
    // placed again); false for an unknown user.
    bool setDeskPhoneRefusal(const QString& user, RequestError::Code code);
    // A new session id, for a communication the service starts (an incoming call).
    int nextSessionId() { return ++m_LastSessionId; }

private:
    static Answer handleSessionRequest(const Request& request);
    // What a request about a communication under way asks of its call, if it has one.
    Answer handleCallRequest(const QString& user, const Request& request);

    QHash<QString, QStringList> m_Unreachable; // by account user
    QHash<QString, RequestError::Code> m_DeskPhoneRefusals; // by account user
    int m_LastSessionId = 0;
};

} // namespace Sim
} // namespace Vorn
