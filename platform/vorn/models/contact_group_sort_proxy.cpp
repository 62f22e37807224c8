#include "vorn/models/contact_group_sort_proxy.h"

#include "vorn/contacts/icontact.h"
#include "vorn/contacts/properties.h"
#include "vorn/models/contact_match.h"
#include "vorn/models/roles.h"
#include "vorn/settings/settings.h"

namespace Vorn {
namespace Models {

namespace {

Contacts::IContact* contactOf(const QModelIndex& index)
{
    return qobject_cast<Contacts::IContact*>(index.data(ContactObjectRole).value<QObject*>());
}

} // namespace

ContactGroupSortProxy::ContactGroupSortProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ContactGroupSortProxy::setPrimarySortField(SortField field)
{
    if (field == m_SortField)
        return;
    m_SortField = field;
    invalidate();
}

void ContactGroupSortProxy::updatePrimarySortField()
{
    const QString value = Settings(Settings::User).value(QStringLiteral("contactlist/sort")).toString();
    setPrimarySortField(value == QLatin1String("last name") ? LastName : FirstName);
}

void ContactGroupSortProxy::setSearchText(const QString& text)
{
    if (text == m_SearchText)
        return;
    m_SearchText = text;
    // One change of the whole list, as SearchFilter does.
    invalidate();
}

bool ContactGroupSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int leftGroup = left.data(GroupOrderRole).toInt();
    const int rightGroup = right.data(GroupOrderRole).toInt();
    if (leftGroup != rightGroup)
        return leftGroup < rightGroup;
    const Contacts::IContact* leftContact = contactOf(left);
    const Contacts::IContact* rightContact = contactOf(right);
    if (!leftContact || !rightContact)
        return !leftContact && rightContact;
    // Each contact's names are read once per comparison: a sort makes many of them.
    const SortNames leftNames = sortNames(leftContact);
    const SortNames rightNames = sortNames(rightContact);
    int order = leftNames.primary.compare(rightNames.primary, Qt::CaseInsensitive);
    if (order == 0)
        order = leftNames.secondary.compare(rightNames.secondary, Qt::CaseInsensitive);
    if (order == 0)
        order = leftContact->getUiName().compare(rightContact->getUiName(), Qt::CaseInsensitive);
    if (order != 0)
        return order < 0;
    return leftContact->getId() < rightContact->getId();
}

bool ContactGroupSortProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_SearchText.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const Contacts::IContact* contact = contactOf(index);
    return !contact || !ContactMatch::hit(contact, m_SearchText, filterCaseSensitivity()).isNull();
}

// The primary sort field's name, then the other one; a contact with neither sorts by the name
// shown.
ContactGroupSortProxy::SortNames ContactGroupSortProxy::sortNames(const Contacts::IContact* contact) const
{
    QString first = contact->getPropertyValue(Contacts::Properties::FirstName).toString();
    QString last = contact->getPropertyValue(Contacts::Properties::LastName).toString();
    if (first.isEmpty() && last.isEmpty())
        return {contact->getUiName(), QString()};
    if (m_SortField == LastName)
        return {std::move(last), std::move(first)};
    return {std::move(first), std::move(last)};
}

} // namespace Models
} // namespace Vorn
