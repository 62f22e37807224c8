/*
 * Keeps a flat list of rows and turns each complete new list into removals followed by insertions,
 * or into a model reset when rows have changed places. The rows hold plain pointers and own
 * nothing, while data() reads names and states from the objects at each call. An object must
 * therefore leave the list before it is destroyed.
 */
#include "vorn/models/contact_rows.h"

#include "vorn/contacts/icontact.h"
#include "vorn/contacts/igroup.h"
#include "vorn/models/roles.h"

#include <QSet>

namespace Vorn {
namespace Models {

namespace {

using Key = QPair<const void*, const void*>;

// Made of the addresses alone, so one contact in two groups has two different keys.
Key keyOf(const ContactRows::Row& row)
{
    return Key(row.group, row.contact);
}

} // namespace

ContactRows::ContactRows(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ContactRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ContactRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& row = m_Rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The contact is asked first because a contact row can carry its group as well.
        return row.contact ? row.contact->getUiName() : row.group ? row.group->getName() : QString();
    case ItemKindRole:
        return row.contact ? ContactItem : HeaderItem;
    case ContactObjectRole:
        return row.contact ? QVariant::fromValue<QObject*>(row.contact) : QVariant();
    case GroupObjectRole:
        return row.group ? QVariant::fromValue<QObject*>(row.group) : QVariant();
    case GroupOrderRole:
        // A row without a group, or with one missing from the hash, gets 0.
        return m_GroupOrder.value(row.group);
    case SearchHitRole:
        return QString();
    case ContactIdRole:
        return row.contact ? QVariant(row.contact->getId()) : QVariant();
    case ContactOnlineRole:
        return row.contact ? QVariant(row.contact->isOnline()) : QVariant();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ContactRows::roleNames() const
{
    // The contact id and online roles have no name here and are reached by number only.
    return {{Qt::DisplayRole, "display"}, {ItemKindRole, "itemType"}, {ContactObjectRole, "contact"},
        {GroupObjectRole, "group"}, {GroupOrderRole, "groupOrder"}, {SearchHitRole, "searchHitString"}};
}

void ContactRows::setRows(const QVector<Row>& rows, const QHash<Contacts::IGroup*, int>& groupOrder)
{
    const int oldCount = m_Rows.size();
    const bool orderChanged = groupOrder != m_GroupOrder;
    // Stored before any row changes, so a proxy that sorts during the insertions already reads the
    // new positions.
    m_GroupOrder = groupOrder;
    // On failure some changes may already have been announced; the reset replaces whatever they
    // left.
    if (!applyDifference(rows)) {
        beginResetModel();
        m_Rows = rows;
        endResetModel();
    } else if (orderChanged && !m_Rows.isEmpty()) {
        // Rows that stayed were not announced by the insertions, yet their group may have moved.
        emit dataChanged(index(0), index(m_Rows.size() - 1), {GroupOrderRole});
    }
    if (m_Rows.size() != oldCount)
        emit countChanged();
}

// Removes the rows that are gone, then inserts the new ones where they belong: the rows that stay
// are in the same order in both lists. False, with the rows as they were after the removals, when
// the new list breaks that order.
bool ContactRows::applyDifference(const QVector<Row>& rows)
{
    QSet<Key> wanted;
    wanted.reserve(rows.size());
    for (const Row& row : rows)
        wanted.insert(keyOf(row));
    // Goes from the end so that a removal doesn't shift rows still to be checked. From A B C D to
    // A D E, B and C go as one range, 1 to 2, and E is then inserted at 2.
    for (int last = m_Rows.size() - 1; last >= 0;) {
        if (wanted.contains(keyOf(m_Rows.at(last)))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(keyOf(m_Rows.at(first - 1))))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        m_Rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    for (int i = 0; i < rows.size();) {
        if (i < m_Rows.size() && m_Rows.at(i) == rows.at(i)) {
            ++i;
            continue;
        }
        int end = i;
        // Looks ahead for the old row now at i; the new rows before it are inserted as one range.
        // Once the old rows are used up, the range runs to the end.
        while (end < rows.size() && (i >= m_Rows.size() || rows.at(end) != m_Rows.at(i)))
            ++end;
        // The old row at i is not ahead, so its place in the new list was already passed.
        if (i < m_Rows.size() && end == rows.size())
            return false;
        beginInsertRows(QModelIndex(), i, end - 1);
        for (int k = i; k < end; ++k)
            m_Rows.insert(k, rows.at(k));
        endInsertRows();
        i = end;
    }
    // Old rows left over at the end also mean a changed order: A B to B A inserts B and gives B A
    // B, three rows against two.
    return m_Rows.size() == rows.size();
}

void ContactRows::contactDataChanged(Contacts::IContact* contact)
{
    for (int i = 0; i < m_Rows.size(); ++i) {
        // No stop at the first match, as a contact may be listed under several groups.
        if (m_Rows.at(i).contact == contact)
            emit dataChanged(index(i), index(i));
    }
}

} // namespace Models
} // namespace Vorn
