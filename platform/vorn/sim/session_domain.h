#pragma once

#include "vorn/sim/account.h"
#include "vorn/sim/domain.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace Vorn {
namespace Sim {

// The session domain: who may sign in where, and the state of each user's sub-sessions.
//
// Fixture members of an account: "user", "password", "displayName", "loginUrl", "config" and
// "services" (see Service). Signing in is refused with AuthenticationFailed for an unknown user, a
// wrong password or an account not served at the connection's address (one answer for all three,
// as a real server gives), and with ConfigurationError when the account needs another
// configuration.
//
// A sign-in with the password is answered with a ticket (SignInResult::ticket), so that the client
// need not keep the password: a reconnection (payload "reconnection" true) signs in with that
// ticket as its secret, and is refused with a password. A ticket holds for the user that got it
// until the user's password changes or the user is signed out by force.
//
// Sub-sessions (Backend::SubSessionType) are up unless a test takes one down or the user stops
// one (StopSubSession); one that is down stays down across reconnections and sign-ins until it is
// started (StartSubSession) or brought up again. Both requests are refused with Refused for a
// type the account's services do not include, and answered with the type otherwise; a change is
// told to every signed-in connection of the user (Connection::subSessionChanged). Each
// sub-session of the account names its host in the sign-in result: the host of the account's
// login URL (else the domain of its user name), with "sip." and "xmpp." before it for calls and
// chat.
class SessionDomain : public Domain
{
public:
    explicit SessionDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    void addAccount(const Account& account) { m_Accounts.append(account); }
    // The accounts' session members, in fixture order.
    const QVector<Account>& accounts() const { return m_Accounts; }
    // User names compare without regard to case; null for an unknown user.
    const Account* find(const QString& user) const;
    // The user name as the fixture spells it; empty for an unknown user.
    QString accountUser(const QString& user) const;
    bool isServed(const QString& address) const;
    // Why this sign-in (Request::SignIn) at the address, with a password or a ticket as secret, is
    // refused; NoError when it is accepted.
    RequestError checkSignIn(const Request& request, const QString& secret, const QString& address) const;
    // The ticket for the accepted sign-in: the one it came with, else a new one.
    QString ticketFor(const Request& request, const QString& secret);
    void revokeTickets(const QString& user);
    // A reloaded fixture keeps the tickets of the users it still has.
    void keepTickets(const SessionDomain& previous);

    // Test controls.
    // A new password; the user's signed-in connections are closed (CredentialsChanged). False for an
    // unknown user.
    bool changeCredentials(const QString& user, const QString& newPassword);
    // Whether password is the user's password now.
    bool isPassword(const QString& user, const QString& password) const;
    // A new password the user chose from a signed-in client: its connections and tickets stay.
    bool setPassword(const QString& user, const QString& newPassword);
    // Takes one sub-session of the user's connections down or brings it up again; the signed-in
    // connections hear it (Connection::subSessionChanged). False for an unknown user or type.
    bool setSubSessionUp(const QString& user, int type, bool up);
    bool isSubSessionUp(const QString& user, int type) const;
    // Whether the user stopped the sub-session and has not started it again.
    bool isSubSessionStopped(const QString& user, int type) const;

private:
    // Applies change to the account user's down and stopped sets and tells the connections when
    // that brings the sub-session up or down.
    void changeSubSession(const QString& name, int type, const std::function<void()>& change);

    QVector<Account> m_Accounts;
    QHash<QString, QSet<int>> m_Down; // by account user
    QHash<QString, QSet<int>> m_Stopped; // by account user
    QHash<QString, QString> m_Tickets; // the account user, by ticket
};

} // namespace Sim
} // namespace Vorn
