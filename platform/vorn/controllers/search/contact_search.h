#pragma once

#include "vorn/controllers/search/contact_search_data.h"

#include <QObject>

namespace Vorn {
namespace Controllers {
namespace Search {

// A directory the client can look people up in. A search runs until its results come
// (searchContactsResults) or it fails (each directory's own error signal); a new search or
// cancelSearch() drops the one running, whose results then never come.
class ContactSearch : public QObject
{
    Q_OBJECT
public:
    // What searchKind() tells apart: a search of the term typed, or the whole directory at once,
    // whose records carry a display name the server composes from first and last name.
    enum Kind {
        TermSearch = 0,
        FullDirectory = 1,
    };
    Q_ENUM(Kind)

    explicit ContactSearch(QObject* parent = nullptr);

    virtual void startSearch(const ContactSearchData& data, int searchId) = 0;
    virtual void cancelSearch() = 0;
    virtual int searchKind() const { return TermSearch; }
    bool isSearching() const { return m_Searching; }

signals:
    void searchContactsResults(const QList<Vorn::Controllers::Search::ContactSearchResult>& results, quint32 searchId);
    void searching(bool searching);

protected:
    // searching() only on a change.
    void setSearching(bool searching);

private:
    bool m_Searching = false;
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn
