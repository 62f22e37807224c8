#pragma once

#include "vorn/sim/domain.h"

#include <QHash>

#include <optional>

namespace Vorn {
namespace Sim {

// The user's service-interface password: when it expires, and changing it from the client.
//
// Fixture member of an account:
//   "passwordDaysLeft": 2      optional: days until the password expires, 0 today, negative when
//                              it has expired; without it the password does not expire
//
// Requests: FetchCredentialsStatus answers the days left (an int), or no value when the password
// does not expire. ChangePassword carries no payload: the old and the new password travel as the
// secret (Request::passwordChangeSecret), so that neither enters the request log. It is refused with
// AuthenticationFailed when the old password is wrong, and with Refused when the new one equals it
// or the secret is malformed; once changed, the user signs in with the new password, the
// connections and tickets of the moment stay, and the password no longer expires. A test's
// setDaysLeft reaches the user's signed-in connections as Connection::credentialsDaysLeft.
class CredentialsDomain : public Domain
{
public:
    explicit CredentialsDomain(DomainHost& host);

    // The secret of a ChangePassword request.

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    Answer handleWithSecret(const QString& user, const Request& request, const QString& secret) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    std::optional<int> daysLeft(const QString& user) const;

    // Test controls. The password expires in days (told to the user's signed-in connections), or
    // no longer expires. False for an unknown user.
    bool setDaysLeft(const QString& user, int days);
    bool clearDaysLeft(const QString& user);

private:
    Answer changePassword(const QString& user, const QString& secret);

    QHash<QString, int> m_DaysLeft; // by account user, only those whose password expires
};

} // namespace Sim
} // namespace Vorn
