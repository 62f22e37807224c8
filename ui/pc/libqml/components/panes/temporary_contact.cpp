/*
 * Makes a contact that carries only a number, so that actions on contacts can take a dialled
 * number too.
 */
#include "libqml/components/panes/temporary_contact.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"

namespace QML {
namespace Panes {

// The header writes the property as a plain number; the build stops here if the two drift apart.
static_assert(
    kDialledAddressProperty == Vorn::Contacts::Properties::WorkPhone, "calls to a contact dial its work number");

Vorn::Contacts::IContact* createTemporaryContact(Vorn::Contacts::Contacts* manager, const QString& number)
{
    if (!manager)
        return nullptr;
    Vorn::Contacts::IContact* contact = manager->createContact(-1);
    contact->setTemporary(true);
    contact->setPropertyValue(kDialledAddressProperty, number);
    return contact;
}

} // namespace Panes
} // namespace QML
