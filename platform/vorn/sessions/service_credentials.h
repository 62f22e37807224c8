#pragma once

#include "vorn/backend/sign_in_result.h"
#include "vorn/utils/credentials/credentials_data.h"

#include <QObject>
#include <QString>

namespace Vorn {
namespace Controllers {
namespace Search {
class LdapContactSearch;
}
} // namespace Controllers

namespace Sessions {

class SessionManagerBase;

// The credentials a session holds for the services beside its own: the addresses the service signs
// the user in to calls and chat with, noted in the user's record, and the directory's and web
// collaboration's credentials, from the login or from the secret store.
class ServiceCredentials
{
public:
    // user: the login's name; ldap: the directory's credentials the login brought, if any.
    ServiceCredentials(
        SessionManagerBase& session, const QString& user, const Vorn::Utils::Credentials::CredentialsData& ldap);

    // The service signs the user in to calls and chat with the login's credentials: the user's
    // record names the addresses it gave for them (no password).
    void noteIdentities(const Vorn::Backend::SignInResult& result);
    // The directory search takes the login's credentials, which are dropped then; they win over
    // those restored later.
    void giveTo(Vorn::Controllers::Search::LdapContactSearch* ldap);
    // The directory's and web collaboration's credentials the user saved earlier, from the secret
    // store: into the user's record and to the directory search and web collaboration.
    void restore();

private:
    SessionManagerBase& m_Session;
    QString m_User;
    // Handed to the corporate directory search when it is made, then dropped.
    Vorn::Utils::Credentials::CredentialsData m_Ldap;
    bool m_LdapFromSignIn = false; // the sign-in brought the directory's credentials: they win
};

} // namespace Sessions
} // namespace Vorn
