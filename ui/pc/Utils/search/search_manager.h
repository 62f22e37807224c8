#pragma once

#include "vorn/controllers/search/contact_search_data.h"
#include "vorn/ivq/ivq_component.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAbstractItemModel;
class QTimer;

namespace Vorn {
namespace Models {
class SearchGroups;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {
namespace Search {

// The directory searches behind the main window's search field. Each directory the session offers
// is a source with a contact store of its own, shown as one result group of the window's search
// groups; the searches start once the user has paused typing. The whole enterprise directory is
// a source apart, fetched once for the directory pane. The desktop mail program's address book is
// not a source here: the platform offers none on Linux.
//
// The pause is configuration id 184 and the shortest term id 185 characters (at least one). The
// corporate directory searches only while the user's "settings/ldap_search_enabled" allows;
// switched off in the preferences (preferencesChanged()), its results go at once.
class SearchManager : public QObject
{
    Q_OBJECT
public:
    enum SearchType {
        IvqSearch = 1, // the server's telephony directory
        IvqEnterpriseSearch = 2, // the whole enterprise directory, kept outside the sources
        OutlookSearch = 3, // never offered on this platform
        LdapSearch = 4, // the corporate directory
    };
    Q_ENUM(SearchType)

    class Search;
    class SearchIvq;
    class SearchIvqEnterprise;
    class SearchLdap;

    // extra is not used.
    SearchManager(Vorn::Models::SearchGroups* groupsModel, Vorn::Sessions::SessionManagerBase* session, QObject* extra,
        QObject* parent);
    ~SearchManager() override;

    // Once, right after construction: the enterprise directory's contacts, fetched from now on;
    // null without that directory.
    QAbstractItemModel* createEnterpriseSource();
    // Every change of the search field.
    void search(const QString& term);
    // The window closes: every search stops and its results go.
    void clearSearches();
    void retranslate();
    // The user saved preferences: the corporate directory follows its check box from now on. A
    // directory switched off takes its results away at once; one switched on searches the term.
    void preferencesChanged();

    // The source of a type; null when the session offers no such directory.
    Search* source(SearchType type) const;
    QTimer* debounceTimer() const { return m_DebounceTimer; }
    QString currentTerm() const { return m_Term; }

signals:
    void enterpriseSearching(bool searching);

public slots:
    void startSearches();
    void searchContactsResults(const QList<Vorn::Controllers::Search::ContactSearchResult>& results, uint searchId);
    void ivqSearchError(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info);
    void ldapSearchError();

private:
    QPointer<Vorn::Models::SearchGroups> m_GroupsModel;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QTimer* m_DebounceTimer;
    QMap<int, Search*> m_Sources; // owned; keys of SearchType in ascending order
    std::unique_ptr<Search> m_EnterpriseSource;
    QString m_Term; // the term every source searches for
};

} // namespace Search
} // namespace Utils
