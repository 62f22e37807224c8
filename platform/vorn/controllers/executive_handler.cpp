#include "vorn/controllers/executive_handler.h"

#include "vorn/contacts/icontact.h"

namespace Vorn {
namespace Controllers {

ExecutiveHandler::ExecutiveHandler(QObject* parent)
    : QObject(parent)
{
}

Contacts::IContact* ExecutiveHandler::getExecutiveCallContact() const
{
    return m_Contact && m_Contact->isExecutive() ? m_Contact.data() : nullptr;
}

void ExecutiveHandler::setExecutiveCallContact(Contacts::IContact* contact)
{
    if (m_Contact == contact)
        return;
    m_Contact = contact;
    emit executiveCallContactChanged();
}

} // namespace Controllers
} // namespace Vorn
