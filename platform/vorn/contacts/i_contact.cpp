/*
 * Holds a contact's fixed id and its shown name, and signals a name change just when the new name
 * differs.
 */
#include "vorn/contacts/i_contact.h"

namespace Vorn {
namespace Contacts {

IContact::IContact(int id, const QString& uiName, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_UiName(uiName)
{
}

IContact::~IContact() = default;

void IContact::setUiName(const QString& uiName)
{
    if (uiName == m_UiName)
        return;
    m_UiName = uiName;
    emit uiNameChanged();
}

} // namespace Contacts
} // namespace Vorn
