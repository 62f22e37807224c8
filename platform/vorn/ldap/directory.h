#pragma once

#include "vorn/backend/directory/directory_search.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QSocketNotifier;
class QTimer;

// libldap's connection handle.
typedef struct ldap LDAP;
typedef struct ldapmsg LDAPMessage;

namespace Vorn {
namespace Ldap {

// The corporate directory over LDAP (OpenLDAP's client library), never blocking the GUI thread:
// the connection opens asynchronously, the bind and each search are sent without waiting, and
// their answers are read from the event loop when the connection's socket has something (with
// a slow poll besides, for the steps libldap takes without data arriving). The first search
// connects and binds (with the credentials, else anonymously); the connection is kept for the
// next ones and made anew after a failure or new credentials.
//
// The password goes only over an encrypted connection: an ldaps URL, or StartTLS on an ldap one
// before the bind; a server that offers neither gets no bind and the search fails with the reason.
// The server's certificate is checked as libldap's configuration says (ldap.conf, LDAPTLS_CACERT).
// A search, from connecting to its last answer, has a time limit, which the server is asked to
// keep too.
class Directory : public Backend::DirectorySearch
{
    Q_OBJECT
public:
    // url: "ldap://host:port/<base DN>" (or ldaps); the base DN percent-encoded as in any URL.
    explicit Directory(const QUrl& url, QObject* parent = nullptr);
    ~Directory() override;

    // A Backend::DirectoryMaker.
    static Backend::DirectorySearch* open(const QUrl& url, QObject* parent) { return new Directory(url, parent); }

    void setCredentials(const QString& bindDn, const QString& password) override;
    void setTimeLimit(int seconds) override { m_TimeLimitSeconds = seconds; }
    void search(const QString& term, int maxResults) override;
    void cancel() override;

    int timeLimit() const { return m_TimeLimitSeconds; }

    // The filter for a term: every RFC 4515 metacharacter escaped, the trailing "*" kept as the
    // wildcard.
    static QByteArray searchFilter(const QString& term);
    // The search as an RFC 4516 URL, the filter percent-encoded (for the log).
    QString searchUrl(const QString& term) const;

private:
    bool hasCredentials() const { return !m_BindDn.isEmpty() && !m_Password.isEmpty(); }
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
    QString m_BindDn;
    QString m_Password;

    LDAP* m_Ldap = nullptr;
    QSocketNotifier* m_ReadNotifier = nullptr;
    QTimer* m_Poll;
    QTimer* m_Deadline;
    int m_TimeLimitSeconds = 20;
    int m_TlsMessage = -1; // the StartTLS request under way, -1 once answered
    int m_BindMessage = -1; // the bind under way, -1 once answered
    bool m_Bound = false;
    bool m_Running = false; // a search asked for and not yet answered, failed or cancelled
    int m_SearchMessage = -1; // the search under way
    bool m_SearchWaiting = false; // asked for, sent once bound
    QByteArray m_Filter;
    int m_MaxResults = 0;
    QList<QVariantMap> m_Records;
};

} // namespace Ldap
} // namespace Vorn
