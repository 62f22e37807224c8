/*
 * Holds the state of a group header and tells its listeners of changes. Each setter ignores an
 * equal value, which keeps two-way bindings from looping, and stores the new one before it
 * signals.
 */
#include "vorn/contacts/igroup.h"

namespace Vorn {
namespace Contacts {

IGroup::IGroup(int id, const QString& name, QObject* parent)
    : Vorn::Actions::Source(parent)
    , m_Id(id)
    , m_Name(name)
{
}

// The id stays the same, so lookups by id survive a rename.
void IGroup::setName(const QString& name)
{
    if (name == m_Name)
        return;
    m_Name = name;
    emit nameChanged();
}

void IGroup::setContactCount(int count)
{
    if (count == m_ContactCount)
        return;
    m_ContactCount = count;
    emit contactCountChanged();
}

void IGroup::setOpen(bool open)
{
    if (open == m_Open)
        return;
    m_Open = open;
    emit openChanged();
}

void IGroup::setSearching(bool searching)
{
    if (searching == m_Searching)
        return;
    m_Searching = searching;
    emit searchingChanged();
}

} // namespace Contacts
} // namespace Vorn
