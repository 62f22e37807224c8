/*
 * Passes searches to the back end it owns and turns that object's signals into the client's: an
 * answer ends the search with results, a failure ends it with a reason, and the two credentials
 * signals track only whether the bind was accepted. One search ID is held at a time, so results
 * bear the ID of the latest start.
 */
#include "vorn/controllers/search/ldap_contact_search.h"

#include "vorn/backend/directory/directory_search.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {
namespace Search {

LdapContactSearch::LdapContactSearch(
    Vorn::Backend::DirectorySearch* directory, bool authenticationRequired, QObject* parent)
    : ContactSearch(parent)
    , m_Directory(directory)
    , m_AuthenticationRequired(authenticationRequired)
{
    // Ownership moves here; directory must not be null.
    m_Directory->setParent(this);
    m_Directory->setTimeLimit(m_TimeLimitSeconds);
    ZU_CONNECT(m_Directory, &Backend::DirectorySearch::answered, this, &LdapContactSearch::onAnswered);
    ZU_CONNECT(m_Directory, &Backend::DirectorySearch::failed, this, &LdapContactSearch::onFailed);
    ZU_CONNECT(
        m_Directory, &Backend::DirectorySearch::credentialsRefused, this, &LdapContactSearch::onCredentialsRefused);
    ZU_CONNECT(
        m_Directory, &Backend::DirectorySearch::credentialsAccepted, this, &LdapContactSearch::onCredentialsAccepted);
}

// The back end, a child, goes first: it tells nothing while it goes.
LdapContactSearch::~LdapContactSearch()
{
    // Deleted while this object's members still exist; left to QObject's destructor, it would go
    // after them.
    delete m_Directory;
}

void LdapContactSearch::setCredentials(const QString& bindDn, const QString& password)
{
    // Both parts are needed: a name with an empty password counts as no credentials, though the
    // back end still gets the pair.
    m_HasCredentials = !bindDn.isEmpty() && !password.isEmpty();
    m_Directory->setCredentials(bindDn, password);
}

void LdapContactSearch::setTimeLimit(int seconds)
{
    m_TimeLimitSeconds = seconds;
    m_Directory->setTimeLimit(seconds);
}

void LdapContactSearch::onCredentialsChanged(const Vorn::Utils::Credentials::UserCredentials& newCredentials,
    const Vorn::Utils::Credentials::CredentialsData& oldCredentials, Vorn::Utils::Credentials::Type type)
{
    Q_UNUSED(oldCredentials)
    if (type != Vorn::Utils::Credentials::LDAP)
        return;
    const Vorn::Utils::Credentials::CredentialsData data = newCredentials.getCredentials(type);
    ZU_LOG_INFO << "The corporate directory binds as " << data.getUsername() << " from the next search on";
    setCredentials(data.getUsername(), data.getPassword());
}

void LdapContactSearch::startSearch(const ContactSearchData& data, int searchId)
{
    // All set before search(), so that a back end that fails at once does not have its error text
    // wiped or the searching flag raised again.
    m_SearchId = searchId;
    m_ErrorText.clear();
    setSearching(true);
    m_Directory->search(data.term(), data.maxResults());
}

void LdapContactSearch::cancelSearch()
{
    m_Directory->cancel();
    setSearching(false);
}

void LdapContactSearch::onAnswered(const QList<QVariantMap>& records)
{
    QList<ContactSearchResult> results;
    results.reserve(records.size());
    for (const QVariantMap& record : records)
        results.append(ContactSearchResult::fromRecord(record));
    setSearching(false);
    emit searchContactsResults(results, quint32(m_SearchId));
}

void LdapContactSearch::onFailed(const QString& reason)
{
    // Stored before the signal, which carries no reason: receivers read errorText().
    m_ErrorText = reason;
    setSearching(false);
    emit searchFailed();
}

void LdapContactSearch::onCredentialsRefused()
{
    m_AuthState = false;
    emit authFailed();
}

void LdapContactSearch::onCredentialsAccepted()
{
    // Only a recovery is announced: the state starts as true, so a first accepted bind stays
    // silent.
    if (m_AuthState)
        return;
    m_AuthState = true;
    emit authSuccess();
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
