#pragma once

#include "Utils/search/search_manager.h"
#include "vorn/contacts/igroup.h"
#include "vorn/controllers/search/contact_search.h"

#include <QMetaObject>
#include <QPointer>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class ContactsImpl;
}
namespace Controllers {
namespace Search {
class LdapContactSearch;
}
} // namespace Controllers
} // namespace Vorn

namespace Utils {
namespace Search {

// One directory the search field searches: its controller, its own contact store of results and
// the result group that shows them in the groups model while attached.
class SearchManager::Search
{
public:
    Search(Vorn::Controllers::Search::ContactSearch* controller, const Vorn::Configuration::Config* config,
        Vorn::Models::SearchGroups* groupsModel, int minLength);
    virtual ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The group joins the groups model and the results reach the manager; only when configured.
    virtual void attach(SearchManager* manager);
    virtual void detach(SearchManager* manager);
    virtual bool isConfigured() const { return true; }
    virtual bool isActive() const { return true; }
    virtual void reset() { }
    virtual QString name() const = 0;
    virtual void clearResults();

    // Searches for the term (with a trailing "*"), or stops and clears when it is too short.
    void run(const QString& term);
    // Cancels the controller's search; the group is no longer busy.
    void stop();
    // A batch of results replaces what the store held; they were found by term.
    void handleResults(const QList<Vorn::Controllers::Search::ContactSearchResult>& results, const QString& term);

    Vorn::Controllers::Search::ContactSearch* controller() const { return m_Controller; }
    Vorn::Contacts::ContactsImpl* contacts() const { return m_Contacts.get(); }
    Vorn::Contacts::IGroup* group() const { return m_Group.data(); }
    bool isAttached() const { return m_Attached; }
    int minLength() const { return m_MinLength; }

protected:
    // The controller's error signal to the manager's slot for it.
    virtual QMetaObject::Connection connectError(SearchManager* manager);
    const Vorn::Configuration::Config* config() const { return m_Config; }

private:
    void handleResult(const Vorn::Controllers::Search::ContactSearchResult& result, const QString& term);

    QPointer<Vorn::Controllers::Search::ContactSearch> m_Controller;
    std::unique_ptr<Vorn::Contacts::ContactsImpl> m_Contacts;
    const Vorn::Configuration::Config* m_Config;
    QPointer<Vorn::Models::SearchGroups> m_GroupsModel;
    Vorn::Contacts::GroupPtr m_Group;
    int m_MinLength;
    bool m_Attached = false;
    QMetaObject::Connection m_ResultsConnection;
    QMetaObject::Connection m_ErrorConnection;
};

// The server's telephony directory.
class SearchManager::SearchIvq : public SearchManager::Search
{
public:
    using Search::Search;
    QString name() const override;

protected:
    QMetaObject::Connection connectError(SearchManager* manager) override;
};

// The whole enterprise directory, fetched once; its batches of results add up.
class SearchManager::SearchIvqEnterprise : public SearchManager::SearchIvq
{
public:
    using SearchIvq::SearchIvq;
    void reset() override;
    QString name() const override;
    void clearResults() override { }

private:
    bool m_FetchPending = true;
};

// The corporate directory over LDAP.
class SearchManager::SearchLdap : public SearchManager::Search
{
public:
    using Search::Search;
    bool isConfigured() const override;
    bool isActive() const override;
    QString name() const override;

protected:
    QMetaObject::Connection connectError(SearchManager* manager) override;

private:
    Vorn::Controllers::Search::LdapContactSearch* ldap() const;
};

} // namespace Search
} // namespace Utils
