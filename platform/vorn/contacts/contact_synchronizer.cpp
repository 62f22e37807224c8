#include "vorn/contacts/contact_synchronizer.h"

#include "vorn/contacts/icontact.h"

namespace Vorn {
namespace Contacts {

ContactSynchronizer::ContactSynchronizer(
    Vorn::Controllers::Search::ContactSearch* searchController, bool xmppEnabled, bool importAll, QObject* parent)
    : QObject(parent)
    , m_SearchController(searchController)
    , m_XmppEnabled(xmppEnabled)
    , m_ImportAll(importAll)
{
}

bool ContactSynchronizer::syncWithDirectory(IContact* contact, int key)
{
    // Nothing to match on, or no directory to ask.
    if (!contact || contact->getPropertyValue(key).toString().isEmpty() || !m_SearchController)
        return false;
    // The directory's search controller is not built yet: no search can start.
    Q_UNUSED(m_XmppEnabled)
    Q_UNUSED(m_ImportAll)
    return false;
}

} // namespace Contacts
} // namespace Vorn
