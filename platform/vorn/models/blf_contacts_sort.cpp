/*
 * Chooses the proxy's primary sort field, turning each number other than FirstName into LastName
 * before the base class gets it.
 */
#include "vorn/models/blf_contacts_sort.h"

namespace Vorn {
namespace Models {

BlfContactsSort::BlfContactsSort(int primarySortField, QObject* parent)
    : ContactGroupSortProxy(parent)
{
    changePrimarySortField(primarySortField);
}

void BlfContactsSort::changePrimarySortField(int field)
{
    setPrimarySortField(field == FirstName ? FirstName : LastName);
}

} // namespace Models
} // namespace Vorn
