#pragma once

#include "vorn/models/contact_group_sort_proxy.h"

namespace Vorn {
namespace Models {

// The busy-lamp list in name order: by first name (0) or last name (1), then by name and id.
class BlfContactsSort : public ContactGroupSortProxy
{
    Q_OBJECT
public:
    BlfContactsSort(int primarySortField, QObject* parent);

    // 0 first name, anything else last name.
    void changePrimarySortField(int field);
};

} // namespace Models
} // namespace Vorn
