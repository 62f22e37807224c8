/*
 * Sends the text of the search field to the session's directory searches and routes their results
 * back to the source whose controller sent them. search() stores the term and starts the debounce
 * timer, whose timeout runs startSearches() to hand m_Term to the active sources. Results and
 * errors come back to the public slots over connections that the sources in m_Sources make in
 * attach(). The enterprise source stands outside that map: createEnterpriseSource() connects it
 * and starts its fetch, and typing does not reach it.
 */
#include "Utils/search/search_manager.h"

#include "Utils/search/search_sources.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts_impl.h"
#include "vorn/controllers/search/ivq_directory_search.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/models/search_groups.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

namespace Utils {
namespace Search {

namespace {
constexpr int StoreModel = 3;
}

SearchManager::SearchManager(
    Vorn::Models::SearchGroups* groupsModel, Vorn::Sessions::SessionManagerBase* session, QObject*, QObject* parent)
    : QObject(parent)
    , m_GroupsModel(groupsModel)
    , m_Session(session)
    , m_DebounceTimer(new QTimer(this))
{
    // Without a session or configuration the delay is 0, so a search starts as soon as the event
    // loop runs again, and the minimum length is 0, which the Search constructor raises to 1.
    const Vorn::Configuration::Config* config = session ? session->getConfig() : nullptr;
    using Vorn::Configuration::Id;
    ZU_CONNECT(m_DebounceTimer, &QTimer::timeout, this, &SearchManager::startSearches);
    m_DebounceTimer->setInterval(config ? config->number(Id::SearchDelay) : 0);
    m_DebounceTimer->setSingleShot(true);

    const int minLength = config ? config->number(Id::SearchMinimumLength) : 0;
    if (auto* ivq = session ? session->getIvqDirectorySearch() : nullptr)
        m_Sources.insert(IvqSearch, new SearchIvq(ivq, config, groupsModel, minLength));
    // No address book of a desktop mail program here (OutlookSearch).
    if (auto* ldap = session ? session->getLdapContactSearch() : nullptr)
        m_Sources.insert(LdapSearch, new SearchLdap(ldap, config, groupsModel, minLength));
    // A QMap iterates by key, so the telephony directory (1) attaches before the corporate one
    // (4). attach() asks isConfigured(), not isActive(); an inactive source is detached at the
    // next search() with a term.
    for (Search* source : qAsConst(m_Sources))
        source->attach(this);
}

SearchManager::~SearchManager()
{
    // The map holds plain pointers, so its sources are deleted by hand, after stop() has cancelled
    // what their controllers run. The enterprise source goes with its unique_ptr.
    for (Search* source : qAsConst(m_Sources)) {
        source->stop();
        delete source;
    }
    m_Sources.clear();
}

SearchManager::Search* SearchManager::source(SearchType type) const
{
    if (type == IvqEnterpriseSearch)
        return m_EnterpriseSource.get();
    return m_Sources.value(type);
}

QAbstractItemModel* SearchManager::createEnterpriseSource()
{
    Vorn::Controllers::Search::IvqContactFullSearch* controller
        = m_Session ? m_Session->contactFullSearchController() : nullptr;
    // A second call returns the model already made instead of fetching again. Past this point
    // m_Session is not null, since the controller came from it.
    if (!controller || m_EnterpriseSource)
        return m_EnterpriseSource ? m_EnterpriseSource->contacts()->getModel(StoreModel) : nullptr;
    // With no groups model this source gets no result group, so the group steps in the shared
    // methods are skipped for it.
    m_EnterpriseSource = std::make_unique<SearchIvqEnterprise>(controller, m_Session->getConfig(), nullptr, 0);
    ZU_CONNECT(
        controller, &Vorn::Controllers::Search::ContactSearch::searching, this, &SearchManager::enterpriseSearching);
    ZU_CONNECT(controller, &Vorn::Controllers::Search::ContactSearch::searchContactsResults, this,
        &SearchManager::searchContactsResults);
    // Fetch after connecting: results delivered during startSearch() would otherwise be missed.
    m_EnterpriseSource->reset();
    return m_EnterpriseSource->contacts()->getModel(StoreModel);
}

void SearchManager::search(const QString& term)
{
    m_Term = term;
    // An emptied field does not wait for the pause: run() gets a term of length 0, below the
    // minimum of at least 1, so the active sources stop and clear.
    if (term.isEmpty()) {
        startSearches();
        return;
    }
    // Checked again for each new term, as a source can become active or inactive in between, for
    // instance once LDAP credentials are there. attach() and detach() do nothing when the state
    // already fits.
    for (Search* source : qAsConst(m_Sources)) {
        if (source->isActive())
            source->attach(this);
        else
            source->detach(this);
    }
    // start() on a running timer begins the wait anew. With a delay of 300 ms, keys at 0, 100 and
    // 200 ms lead to one search at 500 ms, for the last term.
    m_DebounceTimer->start();
}

void SearchManager::startSearches()
{
    for (Search* source : qAsConst(m_Sources)) {
        if (source->isActive())
            source->run(m_Term);
    }
}

void SearchManager::clearSearches()
{
    m_Term.clear();
    m_DebounceTimer->stop();
    // Inactive sources are included, so results found before a source became inactive go too. The
    // groups stay attached.
    for (Search* source : qAsConst(m_Sources)) {
        source->stop();
        source->clearResults();
    }
}

void SearchManager::retranslate()
{
    for (Search* source : qAsConst(m_Sources)) {
        if (source->isActive() && source->group())
            source->group()->setName(source->name());
    }
}

void SearchManager::preferencesChanged()
{
    Vorn::Controllers::Search::LdapContactSearch* ldap = m_Session ? m_Session->getLdapContactSearch() : nullptr;
    const bool checked = Vorn::readSetting(Vorn::SettingsCatalogue::LdapSearchEnabled);
    // The controller holds the choice applied last, so saving other preferences ends here and
    // leaves a running search alone.
    if (!ldap || ldap->isChecked() == checked)
        return;
    ldap->setChecked(checked);
    Search* source = m_Sources.value(LdapSearch);
    if (!source)
        return;
    // Also reached when the box was just ticked but required credentials are missing. detach()
    // keeps m_Group, so a later attach() can put the same group back.
    if (!source->isActive()) {
        source->stop();
        source->clearResults();
        source->detach(this);
    } else if (!m_Term.isEmpty()) {
        // Attach before run(): without the connection the results would not reach the manager.
        // With an empty term nothing is done here, and the next search() with a term attaches the
        // source.
        source->attach(this);
        source->run(m_Term);
    }
}

void SearchManager::searchContactsResults(
    const QList<Vorn::Controllers::Search::ContactSearchResult>& results, uint /*searchId*/)
{
    // sender() is the emitting controller while a signal runs this slot. In a plain call it is
    // null, no source matches and the results are dropped.
    const QObject* from = sender();
    Search* found = nullptr;
    for (Search* source : qAsConst(m_Sources)) {
        if (from && source->controller() == from) {
            found = source;
            break;
        }
    }
    if (m_EnterpriseSource && from && m_EnterpriseSource->controller() == from)
        found = m_EnterpriseSource.get();
    if (found)
        found->handleResults(results, m_Term);
}

void SearchManager::ivqSearchError(Vorn::Ivq::IvqComponent::Error, const Vorn::Ivq::IvqErrorInfo&)
{
    // Nothing is said to the user, but the group must not look busy for ever.
    Search* source = m_Sources.value(IvqSearch);
    if (source && source->group())
        source->group()->setSearching(false);
}

void SearchManager::ldapSearchError()
{
    // Unlike the telephony error, which leaves earlier results standing, this one also cancels the
    // search and empties the store.
    if (Search* source = m_Sources.value(LdapSearch)) {
        source->stop();
        source->clearResults();
    }
}

} // namespace Search
} // namespace Utils
