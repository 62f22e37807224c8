/*
 * Keeps a guarded pointer to a request channel it does not own, so that callers get null instead
 * of a dangling pointer.
 */
#include "vorn/controllers/search/sync_search.h"

#include "vorn/requests/request_channel.h"

namespace Vorn {
namespace Controllers {
namespace Search {

SyncSearch::SyncSearch(Vorn::Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

Vorn::Requests::RequestChannel* SyncSearch::requestChannel() const
{
    return m_Requests;
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
