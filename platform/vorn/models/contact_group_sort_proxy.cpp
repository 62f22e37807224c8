/*
 * Sorts and filters header and contact rows, with the sort keys kept in a cache indexed by source
 * row. The first comparison that touches a row reads its group, contact and names; a change of the
 * source or of the sort field empties the cache. The search text plays no part in the keys, so a
 * new text only runs the filter again and the cache stays.
 */
#include "vorn/models/contact_group_sort_proxy.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/contact_match.h"
#include "vorn/models/roles.h"
#include "vorn/settings/settings_catalogue.h"

namespace Vorn {
namespace Models {

namespace {

// Null for a row without a contact, which the comparison and the filter both take to be a header.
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
    // The keys hold the names already placed as primary and secondary, so they must go before
    // invalidate() sorts again.
    forgetSortKeys();
    invalidate();
}

// Until this is called the member's initial FirstName holds, even where nothing is stored.
void ContactGroupSortProxy::updatePrimarySortField()
{
    const QString value = readSetting(SettingsCatalogue::ContactListSort);
    setPrimarySortField(value == QLatin1String("first name") ? FirstName : LastName);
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
    const SortKey& leftKey = sortKey(left);
    const SortKey& rightKey = sortKey(right);
    if (leftKey.group != rightKey.group)
        return leftKey.group < rightKey.group;
    // Within a group a header is less than a contact. Two headers give false both ways and so
    // count as equal.
    if (!leftKey.contact || !rightKey.contact)
        return !leftKey.contact && rightKey.contact;
    int order = leftKey.primary.compare(rightKey.primary, Qt::CaseInsensitive);
    if (order == 0)
        order = leftKey.secondary.compare(rightKey.secondary, Qt::CaseInsensitive);
    if (order == 0)
        order = leftKey.contact->getUiName().compare(rightKey.contact->getUiName(), Qt::CaseInsensitive);
    if (order != 0)
        return order < 0;
    // The id settles contacts with the same names, so their order doesn't depend on where the
    // source has them.
    return leftKey.contact->getId() < rightKey.contact->getId();
}

bool ContactGroupSortProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_SearchText.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const Contacts::IContact* contact = contactOf(index);
    // Headers stay even when no contact of their group matches. The test is isNull() because a
    // null string is how hit() reports a miss.
    return !contact || !ContactMatch::hit(contact, m_SearchText, filterCaseSensitivity()).isNull();
}

void ContactGroupSortProxy::setSourceModel(QAbstractItemModel* model)
{
    // The former source may live on, and its signals would go on emptying the keys of the new one.
    for (const QMetaObject::Connection& connection : qAsConst(m_SourceConnections))
        disconnect(connection);
    m_SourceConnections.clear();
    forgetSortKeys();
    // Connected before the base class connects, so that any change of the source makes the keys
    // be read again before the base class sorts.
    if (model) {
        // Runs both before and after a change, since a comparison made in between could store keys
        // under row numbers that no longer hold.
        const auto forget = [this] { forgetSortKeys(); };
        m_SourceConnections = {
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget),
            connect(model, &QAbstractItemModel::modelReset, this, forget),
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget),
            connect(model, &QAbstractItemModel::layoutChanged, this, forget),
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget),
            connect(model, &QAbstractItemModel::rowsInserted, this, forget),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget),
            connect(model, &QAbstractItemModel::rowsRemoved, this, forget),
            connect(model, &QAbstractItemModel::rowsMoved, this, forget),
            connect(model, &QAbstractItemModel::dataChanged, this, forget),
        };
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void ContactGroupSortProxy::forgetSortKeys()
{
    m_SortKeys.clear();
}

// The group, then the primary sort field's name and the other one; a contact with neither name
// sorts by the name shown.
const ContactGroupSortProxy::SortKey& ContactGroupSortProxy::sortKey(const QModelIndex& sourceIndex) const
{
    const int row = sourceIndex.row();
    // Makes room for all source rows at once: lessThan still holds a reference to the left key
    // while it asks for the right one, and growing the vector then would leave that reference
    // dangling. With 50 rows, asking for row 3 makes 50 entries.
    if (row >= m_SortKeys.size())
        m_SortKeys.resize(sourceModel() ? qMax(row + 1, sourceModel()->rowCount()) : row + 1);
    SortKey& key = m_SortKeys[row];
    if (key.known)
        return key;
    // Set before the early return below, so that header rows are read only once too.
    key.known = true;
    key.group = sourceIndex.data(GroupOrderRole).toInt();
    key.contact = contactOf(sourceIndex);
    if (!key.contact)
        return key;
    QString first = key.contact->getPropertyValue(Contacts::Properties::FirstName).toString();
    QString last = key.contact->getPropertyValue(Contacts::Properties::LastName).toString();
    if (first.isEmpty() && last.isEmpty()) {
        key.primary = key.contact->getUiName();
    } else if (m_SortField == LastName) {
        // For "Ada Berg" the key is "Berg", then "Ada"; with FirstName it is the other way round.
        key.primary = std::move(last);
        key.secondary = std::move(first);
    } else {
        key.primary = std::move(first);
        key.secondary = std::move(last);
    }
    return key;
}

} // namespace Models
} // namespace Vorn
