/*
 * Keeps a flat list of entries, each with a type, a name and a sort order, and serves it to views
 * as a Qt list model. A subclass calls build() to pick and order the entries, supplies iconBase()
 * for the display role, and finds entries again by type or name.
 */
#include "Models/ordered_entries_model.h"

#include "vorn/configuration/config.h"

#include <QSortFilterProxyModel>

#include <algorithm>

namespace Models {

OrderedEntriesModel::OrderedEntriesModel(const QByteArray& typeRoleName, QObject* parent)
    : QAbstractListModel(parent)
    , m_TypeRoleName(typeRoleName)
{
}

QSortFilterProxyModel* OrderedEntriesModel::createSortedProxy(QObject* parent)
{
    auto* sorted = new QSortFilterProxyModel(parent);
    sorted->setSourceModel(this);
    sorted->setSortRole(OrderRole);
    sorted->sort(0, Qt::AscendingOrder);
    return sorted;
}

// Appends without model signals, so it must run once, before a view or proxy is attached, as in a
// subclass's constructor.
void OrderedEntriesModel::build(const Vorn::Configuration::Config& config, const QList<Candidate>& candidates)
{
    int next = 1;
    for (const Candidate& candidate : candidates) {
        if (!candidate.present)
            continue;
        // Position 0 means unset and takes the next free-running number; absent candidates use
        // none up. Positions 0, 3, 0 become orders 1, 3, 2, so the third candidate moves ahead of
        // the second.
        int order = config.value(candidate.positionId).toInt();
        if (order == 0)
            order = next++;
        m_Entries.append({candidate.type, order, QString::fromLatin1(candidate.name)});
    }
    // A running number can equal a configured one: positions 0 and 1 both give order 1. The stable
    // sort then keeps the candidates' own order.
    std::stable_sort(
        m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

int OrderedEntriesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Entries.size();
}

QVariant OrderedEntriesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Entry& entry = m_Entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return iconBase(entry.type);
    case TypeRole:
        return entry.type;
    case OrderRole:
        return entry.order;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> OrderedEntriesModel::roleNames() const
{
    // Starting from the base names keeps "display" and the other standard roles usable in QML.
    // OrderRole gets no name here; the sorted proxy reaches it by number.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TypeRole, m_TypeRoleName);
    return names;
}

// The pointer leads into m_Entries and is valid only until the list changes.
const OrderedEntriesModel::Entry* OrderedEntriesModel::entryOfType(int type) const
{
    for (const Entry& entry : m_Entries) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

const OrderedEntriesModel::Entry* OrderedEntriesModel::entryNamed(const QString& name) const
{
    for (const Entry& entry : m_Entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace Models
