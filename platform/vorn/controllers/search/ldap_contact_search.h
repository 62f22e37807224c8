#pragma once

#include "vorn/controllers/search/contact_search.h"
#include "vorn/utils/credentials/user_credentials.h"

#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Backend {
class DirectorySearch;
}
namespace Controllers {
namespace Search {

// The corporate directory the configuration names (an LDAP server), searched through its back end
// (a Backend::DirectorySearch, which the session makes with the maker it was given); the client's
// side of it: the user's switch, the credentials to bind with, whether the directory refused them
// and why the last search failed. The back end's rules (an encrypted connection before the password
// goes, the time limit, how a term matches) are above its class (Ldap::Directory).
class LdapContactSearch : public ContactSearch
{
    Q_OBJECT
public:
    // directory: the back end's search, taken as a child.
    LdapContactSearch(Vorn::Backend::DirectorySearch* directory, bool authenticationRequired, QObject* parent);
    ~LdapContactSearch() override;

    void startSearch(const ContactSearchData& data, int searchId) override;
    void cancelSearch() override;

    // The user's choice to search the corporate directory ("settings/ldap_search_enabled").
    bool isChecked() const { return m_Checked; }
    void setChecked(bool checked) { m_Checked = checked; }
    bool getAuthenticationRequired() const { return m_AuthenticationRequired; }
    // Whether credentials to bind with are known.
    bool getLdapCredentials() const { return m_HasCredentials; }
    // False once the server refused the credentials, true again once it accepts them.
    bool getAuthState() const { return m_AuthState; }
    // The next search binds with these; the password is never logged.
    void setCredentials(const QString& bindDn, const QString& password);
    // Seconds a search may take before it is given up as failed (and asked of the server too).
    void setTimeLimit(int seconds);
    int timeLimit() const { return m_TimeLimitSeconds; }
    // Why the last search failed, for the user; empty after a search that answered.
    QString errorText() const { return m_ErrorText; }

public slots:
    // The user changed credentials: those of the corporate directory are bound with from the next
    // search on; other types change nothing here.
    void onCredentialsChanged(const Vorn::Utils::Credentials::UserCredentials& newCredentials,
        const Vorn::Utils::Credentials::CredentialsData& oldCredentials, Vorn::Utils::Credentials::Type type);

signals:
    void searchFailed();
    void authFailed();
    void authSuccess();

private:
    void onAnswered(const QList<QVariantMap>& records);
    void onFailed(const QString& reason);
    void onCredentialsRefused();
    void onCredentialsAccepted();

    Vorn::Backend::DirectorySearch* m_Directory;
    bool m_AuthenticationRequired;
    bool m_Checked = true;
    bool m_AuthState = true;
    bool m_HasCredentials = false;
    int m_TimeLimitSeconds = 20;
    QString m_ErrorText;
    int m_SearchId = 0;
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn
