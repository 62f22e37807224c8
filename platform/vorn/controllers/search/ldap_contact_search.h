#pragma once

#include "vorn/controllers/search/contact_search.h"
#include "vorn/utils/credentials/user_credentials.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QSocketNotifier;
class QTimer;

// libldap's connection handle.
typedef struct ldap LDAP;
typedef struct ldapmsg LDAPMessage;

namespace Vorn {
namespace Controllers {
namespace Search {

// The corporate directory over LDAP (OpenLDAP's client library), never blocking the GUI thread:
// the connection opens asynchronously, the bind and each search are sent without waiting, and
// their answers are read from the event loop when the connection's socket has something (with
// a slow poll besides, for the steps libldap takes without data arriving). The first search
// connects and binds (with the credentials, else anonymously); the connection is kept for the
// next ones and made anew after a failure or new credentials.
//
// The password goes only over an encrypted connection: an ldaps URL, or StartTLS on an ldap one
// before the bind; a server that offers neither gets no bind and the search fails with the reason
// in errorText(). The server's certificate is checked as libldap's configuration says (ldap.conf,
// LDAPTLS_CACERT). A search, from connecting to its last answer, has a time limit.
//
// The term is matched at the start of the name, surname, given name, mail and telephone number;
// a trailing "*" matches any ending and every other character stands for itself.
class LdapContactSearch : public ContactSearch
{
    Q_OBJECT
public:
    // url: "ldap://host:port/<base DN>" (or ldaps); the base DN percent-encoded as in any URL.
    LdapContactSearch(const QUrl& url, bool authenticationRequired, QObject* parent);
    ~LdapContactSearch() override;

    void startSearch(const ContactSearchData& data, int searchId) override;
    void cancelSearch() override;

    // The user's choice to search the corporate directory ("settings/ldap_search_enabled").
    bool isChecked() const { return m_Checked; }
    void setChecked(bool checked) { m_Checked = checked; }
    bool getAuthenticationRequired() const { return m_AuthenticationRequired; }
    // Whether credentials to bind with are known.
    bool getLdapCredentials() const { return !m_BindDn.isEmpty() && !m_Password.isEmpty(); }
    // False once the server refused the credentials, true again once it accepts them.
    bool getAuthState() const { return m_AuthState; }
    // The next search binds with these; the password is never logged.
    void setCredentials(const QString& bindDn, const QString& password);
    // Seconds a search may take before it is given up as failed (and asked of the server too).
    void setTimeLimit(int seconds) { m_TimeLimitSeconds = seconds; }
    int timeLimit() const { return m_TimeLimitSeconds; }
    // Why the last search failed, for the user; empty after a search that answered.
    QString errorText() const { return m_ErrorText; }

    // The filter for a term: every RFC 4515 metacharacter escaped, the trailing "*" kept as the
    // wildcard.
    static QByteArray searchFilter(const QString& term);
    // The search as an RFC 4516 URL, the filter percent-encoded (for the log).
    QString searchUrl(const QString& term) const;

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
    bool connectToServer();
    bool sendBind();
    void handleStartTls(LDAPMessage* message);
    void onDeadline();
    void disconnectFromServer();
    void sendSearch();
    void readAnswers();
    void handleMessage(LDAPMessage* message);
    void handleBind(LDAPMessage* message);
    void handleSearchDone(LDAPMessage* message);
    void addEntry(LDAPMessage* entry);
    // Ends the running search as failed; the connection goes with it when dropConnection.
    void fail(bool dropConnection, const QString& reason);
    void updatePolling();

    QUrl m_Url;
    QByteArray m_Base;
    bool m_AuthenticationRequired;
    bool m_Checked = true;
    bool m_AuthState = true;
    QString m_BindDn;
    QString m_Password;

    LDAP* m_Ldap = nullptr;
    QSocketNotifier* m_ReadNotifier = nullptr;
    QTimer* m_Poll;
    QTimer* m_Deadline;
    int m_TimeLimitSeconds = 20;
    QString m_ErrorText;
    int m_TlsMessage = -1; // the StartTLS request under way, -1 once answered
    int m_BindMessage = -1; // the bind under way, -1 once answered
    bool m_Bound = false;
    int m_SearchMessage = -1; // the search under way
    bool m_SearchWaiting = false; // asked for, sent once bound
    QByteArray m_Filter;
    int m_MaxResults = 0;
    int m_SearchId = 0;
    QList<ContactSearchResult> m_Results;
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn
