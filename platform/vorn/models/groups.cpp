/*
 * Builds the grouped contact rows afresh from the contacts manager whenever its list, a contact or
 * the filter changes, and hands them with each group's position to the base class through
 * setRows(). Without a manager the list is empty.
 */
#include "vorn/models/groups.h"

#include "vorn/contacts/contacts.h"

namespace Vorn {
namespace Models {

Groups::Groups(Contacts::Contacts* contacts, int flags, QObject* parent)
    : ContactRows(parent)
    , m_Contacts(contacts)
    , m_Flags(flags)
{
    connect(contacts, &Contacts::Contacts::listChanged, this, &Groups::refresh);
    connect(contacts, &Contacts::Contacts::contactChanged, this, &Groups::onContactChanged);
    refresh();
}

void Groups::setFilter(int filter)
{
    if (filter == m_Filter)
        return;
    m_Filter = filter;
    refresh();
}

void Groups::refresh()
{
    QVector<Row> rows;
    QHash<Contacts::IGroup*, int> order;
    if (m_Contacts) {
        const QList<Contacts::IGroup*> groups = m_Contacts->getGroups() << m_Contacts->getUngroupedGroup();
        for (Contacts::IGroup* group : groups) {
            // Collected for closed groups too, as the ungrouped header depends on whether any
            // contact passes, not on the group being open.
            QVector<Row> members;
            for (Contacts::IContact* contact : m_Contacts->getContacts()) {
                if (m_Contacts->isInGroup(contact, group) && m_Contacts->accepts(contact, m_Flags | m_Filter))
                    members.append({group, contact});
            }
            if (group == m_Contacts->getUngroupedGroup() && members.isEmpty())
                continue;
            order.insert(group, order.size());
            rows.append({group, nullptr});
            if (group->isOpen())
                rows += members;
        }
    }
    setRows(rows, order);
}

void Groups::onContactChanged(Contacts::IContact* contact)
{
    // The rows come first: a changed contact may now pass or fail the filter, or sit in other
    // groups.
    refresh();
    contactDataChanged(contact);
}

} // namespace Models
} // namespace Vorn
