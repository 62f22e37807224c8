/*
 * Runs a term against one directory and turns the results into contacts in a store that belongs to
 * the source. run() starts the controller's search; its results signal goes to the SearchManager,
 * which calls handleResults() on the matching source, and handleResult() fills a contact from
 * propertiesOf(). The result group shows that store, and attach() and detach() add and remove the
 * group together with the signal connections. Subclasses supply the name, the error signal and the
 * conditions for being configured or active, and the enterprise source keeps earlier batches.
 */
#include "Utils/search/search_sources.h"

#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts_impl.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/search/ivq_directory_search.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/models/search_groups.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>

namespace Utils {
namespace Search {

namespace {

using Vorn::Controllers::Search::ContactSearch;
using Vorn::Controllers::Search::ContactSearchData;
using Vorn::Controllers::Search::ContactSearchResult;

constexpr int StoreModel = 3;
// A group with more results than this opens closed.
constexpr int OpenGroupLimit = 10;
constexpr quint32 AllFields = 0xFFFFFFFF;

// The context is spelled out because the callers are nested classes; a text without a translation
// under it comes back unchanged.
QString translated(const char* text)
{
    return QCoreApplication::translate("Utils::Search::SearchManager", text);
}

// Additional data of a result that become properties when not empty, in order: a later one of
// the same key wins.
const struct
{
    // Looked up in the result's additionalData(); key is the contact property it fills. If a
    // result has both "zip" and "postalcode", the latter is inserted last and stays under 15; an
    // empty "postalcode" is skipped and leaves "zip" there.
    const char* name;
    int key;
} AdditionalProperties[] = {
    {"emailAddress", 9},
    {"mail", 9},
    {"yahooId", 45},
    {"title", 10},
    {"department", 12},
    {"location", 11},
    {"groupId", 4},
    {"city", 17},
    {"l", 17},
    {"country", 19},
    {"st", 41},
    {"zip", 15},
    {"mobile", 21},
    {"homephone", 22},
    {"pager", 24},
    {"postalcode", 15},
    {"streetaddress", 14},
    {"state", 18},
    {"web", 13},
    {"confnumber", 49},
    {"confid", 50},
    {"securitypin", 51},
};

// Set from the results also when empty.
const struct
{
    // A missing entry reads as an empty string and is still written, so the contact holds an empty
    // value under the key rather than none.
    const char* name;
    int key;
} AlwaysSetProperties[] = {{"extension", 23}, {"bridgeId", 52}, {"roomId", 54}};

QMap<int, QVariant> propertiesOf(const ContactSearchResult& result, int searchKind)
{
    QMap<int, QVariant> properties;
    if (!result.uri().isEmpty())
        properties.insert(2, result.uri());
    // The whole directory's display name is made from first and last name; only one of its own
    // says more.
    const QString composed = QStringLiteral("%1 %2").arg(result.firstName(), result.lastName());
    // In the full directory "Dana" and "Reed" with the display name "Dana Reed" leave property 1
    // unset, while "Dana Reed (Sales)" is stored. Other kinds of search store the display name
    // even when it is empty.
    if (searchKind != ContactSearch::FullDirectory
        || (!result.displayName().isEmpty() && result.displayName() != composed))
        properties.insert(1, result.displayName());
    properties.insert(5, result.firstName());
    properties.insert(7, result.lastName());
    properties.insert(6, result.hiraganafirstName());
    properties.insert(8, result.hiraganalastName());
    // Lower case, so that one address written in different ways gives the same value.
    properties.insert(34, result.jid().toLower());
    properties.insert(20, result.phone());
    properties.insert(47, result.halcyrauid());
    const QVariantMap& data = result.additionalData();
    for (const auto& entry : AdditionalProperties) {
        const QString value = data.value(QLatin1String(entry.name)).toString();
        if (!value.isEmpty())
            properties.insert(entry.key, value);
    }
    // Two empty parts join to a single space, which counts as no address and leaves a
    // "streetaddress" under 14 in place. "1 Main St" and "Floor 2" give "1 Main St Floor 2", which
    // replaces it.
    const QString address = data.value(QStringLiteral("addressLine1")).toString() + QLatin1Char(' ')
        + data.value(QStringLiteral("addressLine2")).toString();
    if (address != QLatin1String(" "))
        properties.insert(14, address);
    for (const auto& entry : AlwaysSetProperties)
        properties.insert(entry.key, data.value(QLatin1String(entry.name)).toString());
    return properties;
}

} // namespace

SearchManager::Search::Search(ContactSearch* controller, const Vorn::Configuration::Config* config,
    Vorn::Models::SearchGroups* groupsModel, int minLength)
    : m_Controller(controller)
    , m_Contacts(std::make_unique<Vorn::Contacts::ContactsImpl>(config))
    , m_Config(config)
    , m_GroupsModel(groupsModel)
    // An empty field never searches the whole directory.
    , m_MinLength(std::max(1, minLength))
{
}

SearchManager::Search::~Search()
{
    // The connections run from the controller to the manager, and this class is no QObject, so Qt
    // would not drop them when the source is deleted.
    QObject::disconnect(m_ResultsConnection);
    QObject::disconnect(m_ErrorConnection);
    // The group shows the store's model, which goes with this source.
    if (m_Attached && m_GroupsModel && m_Group)
        m_GroupsModel->removeGroup(m_Group);
    // Let go while the store still exists: m_Contacts is destroyed after this body has run.
    m_Group = Vorn::Contacts::GroupPtr();
}

void SearchManager::Search::attach(SearchManager* manager)
{
    // A second pass would connect the results signal again, and each batch would then be handled
    // twice.
    if (m_Attached || !isConfigured())
        return;
    m_ErrorConnection = connectError(manager);
    // The first attach creates the group around the store's model; later ones put the same group
    // back. Without a groups model the source works with no group at all.
    if (!m_Group && m_GroupsModel) {
        m_Group = m_GroupsModel->addSearchModel(m_Contacts->getModel(StoreModel));
        if (m_Group)
            m_Group->setName(name());
    } else if (m_Group && m_GroupsModel) {
        m_GroupsModel->addGroup(m_Group);
    }
    if (m_Controller)
        m_ResultsConnection = ZU_CONNECT(
            m_Controller.data(), &ContactSearch::searchContactsResults, manager, &SearchManager::searchContactsResults);
    m_Attached = true;
}

// Takes the group out of view but keeps it and the stored contacts. A running search is not
// cancelled here; its results just no longer reach the manager through this source's connection.
// Callers that want it cancelled call stop() first.
void SearchManager::Search::detach(SearchManager*)
{
    if (!m_Attached)
        return;
    QObject::disconnect(m_ErrorConnection);
    QObject::disconnect(m_ResultsConnection);
    if (m_GroupsModel && m_Group)
        m_GroupsModel->removeGroup(m_Group);
    m_Attached = false;
}

QMetaObject::Connection SearchManager::Search::connectError(SearchManager*)
{
    // An empty connection can be passed to disconnect() without effect, so sources with no error
    // signal need no special case.
    return QMetaObject::Connection();
}

void SearchManager::Search::clearResults()
{
    m_Contacts->reset();
}

void SearchManager::Search::run(const QString& term)
{
    // The length is that of the typed term, before the star is added. With a minimum of 3, "da"
    // stops and clears, "dan" searches for "dan*", and a typed "dan*" goes out unchanged.
    if (term.size() < m_MinLength || !m_Controller) {
        stop();
        clearResults();
        return;
    }
    QString wanted = term;
    if (!wanted.endsWith(QLatin1Char('*')))
        wanted += QLatin1Char('*');
    // Marked busy before the start: if the controller answered within startSearch(),
    // handleResults() would clear the mark, and setting it afterwards would leave the group busy.
    if (m_Group)
        m_Group->setSearching(true);
    m_Controller->startSearch(ContactSearchData(wanted, AllFields, 0, nullptr), 0);
}

void SearchManager::Search::stop()
{
    if (m_Controller)
        m_Controller->cancelSearch();
    // Cleared here too, since a cancelled search may bring no results signal to do it.
    if (m_Group)
        m_Group->setSearching(false);
}

void SearchManager::Search::handleResults(const QList<ContactSearchResult>& results, const QString& term)
{
    if (m_Group)
        m_Group->setSearching(false);
    // A virtual call: the enterprise source overrides it to do nothing, which is how its batches
    // add up instead of replacing each other.
    clearResults();
    // 10 results leave the group open, 11 close it. Each batch decides anew, so a group the user
    // opened or closed by hand is set again.
    if (m_Group)
        m_Group->setOpen(results.size() <= OpenGroupLimit);
    Vorn::Contacts::ContactsImpl::Batch batch(*m_Contacts);
    for (const ContactSearchResult& result : results)
        handleResult(result, term);
}

void SearchManager::Search::handleResult(const ContactSearchResult& result, const QString& term)
{
    // Without a controller the result counts as one of a term search, so its display name is taken
    // as it came.
    const int kind = m_Controller ? m_Controller->searchKind() : ContactSearch::TermSearch;
    Vorn::Contacts::IContact* contact = m_Contacts->createContact(-1);
    contact->setProperties(propertiesOf(result, kind));
    // A contact the store refuses still belongs to this method and must be deleted here; an
    // accepted one is left to the store.
    if (!m_Contacts->addContact(contact, false, true)) {
        delete contact;
        return;
    }
    contact->setFoundBySearch(term);
}

QString SearchManager::SearchIvq::name() const
{
    return translated("Telephony Directory");
}

QMetaObject::Connection SearchManager::SearchIvq::connectError(SearchManager* manager)
{
    // errorMessage is reached through the concrete class, hence the cast; a controller of another
    // class, or none, gives no connection.
    auto* ivq = qobject_cast<Vorn::Controllers::Search::IvqDirectorySearch*>(controller());
    if (!ivq)
        return QMetaObject::Connection();
    return ZU_CONNECT(
        ivq, &Vorn::Controllers::Search::IvqDirectorySearch::errorMessage, manager, &SearchManager::ivqSearchError);
}

void SearchManager::SearchIvqEnterprise::reset()
{
    // The flag falls once a fetch has been started, so further calls do nothing. The search is
    // started directly rather than through run(), whose minimum length would turn an empty term
    // away.
    if (!m_FetchPending || !controller())
        return;
    controller()->startSearch(ContactSearchData(), 0);
    m_FetchPending = false;
}

QString SearchManager::SearchIvqEnterprise::name() const
{
    return translated("Directory");
}

Vorn::Controllers::Search::LdapContactSearch* SearchManager::SearchLdap::ldap() const
{
    // Null when the controller is gone or of another class, so callers check the result.
    return qobject_cast<Vorn::Controllers::Search::LdapContactSearch*>(controller());
}

bool SearchManager::SearchLdap::isConfigured() const
{
    // Read from the configuration at each call. While it is off, attach() does nothing and the
    // directory gets no group.
    return Vorn::Configuration::flag(config(), Vorn::Configuration::Id::LdapSearch);
}

// Decides whether a term is sent to this directory: it must be configured, have its controller,
// hold credentials if the server asks for them, and be switched on by the user.
bool SearchManager::SearchLdap::isActive() const
{
    const Vorn::Controllers::Search::LdapContactSearch* search = ldap();
    if (!isConfigured() || !search)
        return false;
    // Missing credentials outweigh the user's check box: the source stays inactive until they are
    // set, and the next search() with a term then attaches it.
    if (search->getAuthenticationRequired() && !search->getLdapCredentials())
        return false;
    return search->isChecked();
}

QString SearchManager::SearchLdap::name() const
{
    return translated("Corporate Directory");
}

QMetaObject::Connection SearchManager::SearchLdap::connectError(SearchManager* manager)
{
    if (!ldap())
        return QMetaObject::Connection();
    return ZU_CONNECT(
        ldap(), &Vorn::Controllers::Search::LdapContactSearch::searchFailed, manager, &SearchManager::ldapSearchError);
}

} // namespace Search
} // namespace Utils
