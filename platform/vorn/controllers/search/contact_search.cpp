/*
 * Keeps the running flag that directory searches share, and registers the result list type so that
 * it can travel through queued signal connections.
 */
#include "vorn/controllers/search/contact_search.h"

namespace Vorn {
namespace Controllers {
namespace Search {

ContactSearch::ContactSearch(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<QList<Vorn::Controllers::Search::ContactSearchResult>>();
}

void ContactSearch::setSearching(bool searching)
{
    if (m_Searching == searching)
        return;
    m_Searching = searching;
    emit this->searching(searching);
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
