#include "vorn/contacts/party_contact.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"

namespace Vorn {
namespace Contacts {

IContact* partyContact(Contacts* contacts, const QString& address, const QString& name, QObject* owner)
{
    if (!contacts)
        return nullptr;
    IContact* contact = contacts->getContactByAddress(address);
    if (contact || address.isEmpty())
        return contact;
    // A party outside the user's list: named by the address until someone names it better.
    contact = contacts->createContact(-1);
    contact->setParent(owner);
    contact->setTemporary(true);
    if (address.contains(QLatin1Char('@')))
        contact->setJid(address);
    else
        contact->setPropertyValue(Properties::WorkPhone, address);
    contact->setPropertyValue(Properties::DisplayName, name.isEmpty() ? address : name);
    return contact;
}

} // namespace Contacts
} // namespace Vorn
