#include "vorn/models/search_filter.h"

#include "vorn/contacts/icontact.h"
#include "vorn/models/contact_match.h"
#include "vorn/models/roles.h"

namespace Vorn {
namespace Models {

namespace {

const Contacts::IContact* contactOf(const QModelIndex& index)
{
    return qobject_cast<Contacts::IContact*>(index.data(ContactObjectRole).value<QObject*>());
}

} // namespace

SearchFilter::SearchFilter(QAbstractItemModel* source, bool restricted, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_Restricted(restricted)
{
    setSourceModel(source);
}

void SearchFilter::setSearchText(const QString& text)
{
    if (text == m_SearchText)
        return;
    m_SearchText = text;
    // One change of the whole list rather than a removal or insertion per stretch of rows: a new
    // text changes many scattered rows, and what it found in the rows that stay.
    invalidate();
}

QVariant SearchFilter::data(const QModelIndex& index, int role) const
{
    if (role != SearchHitRole || !index.isValid())
        return QSortFilterProxyModel::data(index, role);
    const QString hit = ContactMatch::hit(contactOf(index), m_SearchText, filterCaseSensitivity());
    return hit.isNull() ? QString() : hit;
}

QHash<int, QByteArray> SearchFilter::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(SearchHitRole, "searchHitString");
    return names;
}

bool SearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_SearchText.isEmpty())
        return !m_Restricted;
    const Contacts::IContact* contact = contactOf(sourceModel()->index(sourceRow, 0, sourceParent));
    return contact && !ContactMatch::hit(contact, m_SearchText, filterCaseSensitivity()).isNull();
}

} // namespace Models
} // namespace Vorn
