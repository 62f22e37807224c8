/*
 * Holds the contact that calls are placed for and looks up display modes in the user's contact
 * list. Both pointers are guarded, so a deleted contact reads as none and a deleted list gives
 * default modes. Until setContacts() has been called, the mode lookups return defaults too.
 */
#include "vorn/controllers/executive_handler.h"

#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"

namespace Vorn {
namespace Controllers {

ExecutiveHandler::ExecutiveHandler(QObject* parent)
    : QObject(parent)
{
}

Contacts::IContact* ExecutiveHandler::getExecutiveCallContact() const
{
    // The executive mark is checked at each read, not in the setter, so a stored contact that
    // loses the mark stops counting without executiveCallContactChanged().
    return m_Contact && m_Contact->isExecutive() ? m_Contact.data() : nullptr;
}

void ExecutiveHandler::setExecutiveCallContact(Contacts::IContact* contact)
{
    if (m_Contact == contact)
        return;
    m_Contact = contact;
    emit executiveCallContactChanged();
}

void ExecutiveHandler::setContacts(Contacts::Contacts* contacts)
{
    m_Contacts = contacts;
}

Contacts::ExecutiveModes ExecutiveHandler::modesOf(int contactId) const
{
    const Contacts::IContact* contact = m_Contacts ? m_Contacts->getContact(contactId) : nullptr;
    return contact ? contact->executiveModes() : Contacts::ExecutiveModes();
}

Contacts::ExecutiveModes::Mode ExecutiveHandler::nameMode(int contactId) const
{
    return modesOf(contactId).name;
}

Contacts::ExecutiveModes::Mode ExecutiveHandler::numberMode(int contactId) const
{
    return modesOf(contactId).number;
}

} // namespace Controllers
} // namespace Vorn
