/*
 * Builds the complete list again on each list change and leaves the difference to setRows(). The
 * flags choose once, in the constructor, between the busy lamp contacts and the filtered contact
 * list; refresh() tests the same flag, so signals and contents match.
 */
#include "vorn/models/contacts_model.h"

#include "vorn/contacts/contacts.h"

namespace Vorn {
namespace Models {

ContactsModel::ContactsModel(Contacts::Contacts* contacts, int flags, QObject* parent)
    : ContactRows(parent)
    , m_Contacts(contacts)
    , m_Flags(flags)
{
    if (flags & Contacts::Contacts::BusyLampContacts) {
        connect(contacts, &Contacts::Contacts::busyLampListChanged, this, &ContactsModel::refresh);
        connect(contacts, &Contacts::Contacts::busyLampContactChanged, this, &ContactsModel::contactDataChanged);
    } else {
        connect(contacts, &Contacts::Contacts::listChanged, this, &ContactsModel::refresh);
        connect(contacts, &Contacts::Contacts::contactChanged, this, &ContactsModel::onContactChanged);
    }
    refresh();
}

void ContactsModel::refresh()
{
    QVector<Row> rows;
    // Once the contacts manager is destroyed the pointer is null and the list becomes empty.
    if (m_Contacts && (m_Flags & Contacts::Contacts::BusyLampContacts)) {
        for (Contacts::IContact* contact : m_Contacts->getBusyLampContacts())
            rows.append({nullptr, contact});
    } else if (m_Contacts) {
        for (Contacts::IContact* contact : m_Contacts->getContacts()) {
            if (m_Contacts->accepts(contact, m_Flags))
                rows.append({nullptr, contact});
        }
    }
    setRows(rows, {});
}

void ContactsModel::onContactChanged(Contacts::IContact* contact)
{
    // The change may decide whether the contact passes the filter, so the rows are worked out
    // first. setRows() compares only pointers, so a contact that stays needs its own dataChanged.
    refresh();
    contactDataChanged(contact);
}

} // namespace Models
} // namespace Vorn
