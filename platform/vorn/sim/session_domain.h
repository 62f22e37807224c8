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
// Sub-sessions (Sessions::SubSession::Type) are up unless a test takes one down; one that is down
// stays down across reconnections until it is brought up again.
class SessionDomain : public Domain
{
public:
    explicit SessionDomain(Service& service);

    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    void addAccount(const Account& account) { m_Accounts.append(account); }
    // The accounts' session members, in fixture order.
    const QVector<Account>& accounts() const { return m_Accounts; }
    // User names compare without regard to case; null for an unknown user.
    const Account* find(const QString& user) const;
    // The user name as the fixture spells it; empty for an unknown user.
    QString accountUser(const QString& user) const;
    bool isServed(const QString& address) const;
    // Why this sign-in (Request::SignIn) at the address is refused; NoError when it is accepted.
    RequestError checkSignIn(const Request& request, const QString& password, const QString& address) const;

    // Test controls.
    // A new password; the user's signed-in connections are closed (CredentialsChanged). False for an
    // unknown user.
    bool changeCredentials(const QString& user, const QString& newPassword);
    // Takes one sub-session of the user's connections down or brings it up again; the signed-in
    // connections hear it (Connection::subSessionChanged). False for an unknown user or type.
    bool setSubSessionUp(const QString& user, int type, bool up);
    bool isSubSessionUp(const QString& user, int type) const;

private:
    QVector<Account> m_Accounts;
    QHash<QString, QSet<int>> m_Down; // by account user
};

} // namespace Sim
} // namespace Vorn
