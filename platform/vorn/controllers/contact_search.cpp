/*
 * Keeps a guarded pointer to the request channel it is given and hands it out; it neither owns the
 * channel nor sends anything itself.
 */
#include "vorn/controllers/contact_search.h"

#include "vorn/sessions/request_channel.h"

namespace Vorn {
namespace Controllers {
namespace Search {

ContactSearch::ContactSearch(Vorn::Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

Vorn::Sessions::RequestChannel* ContactSearch::requestChannel() const
{
    return m_Requests;
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
