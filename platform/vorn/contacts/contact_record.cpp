/*
 * Reads the IM address from a contact's properties, empty when none is set.
 */
#include "vorn/contacts/contact_record.h"

#include "vorn/contacts/properties.h"

namespace Vorn {
namespace Contacts {

QString ContactRecord::imAddress() const
{
    return properties.value(Properties::ImAddress).toString();
}

} // namespace Contacts
} // namespace Vorn
