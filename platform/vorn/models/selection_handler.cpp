/*
 * Passes the source's rows through unchanged, adding the selected state as a role and limiting
 * what can be selected. Selection changes come in from the selection model and go out as
 * dataChanged for that role, so views need not watch the selection themselves. Row changes, resets
 * and source switches all end in onRowsChanged(), which compares the count with the last one
 * reported.
 */
#include "vorn/models/selection_handler.h"

#include "vorn/models/roles.h"

#include <QItemSelectionModel>

namespace Vorn {
namespace Models {

SelectionHandler::SelectionHandler(QAbstractItemModel* source, int itemType, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_ItemType(itemType)
{
    // Connected to the proxy's own signals, before the source is set, so they stay valid when the
    // source is switched and rows are already mapped when the slot runs.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &SelectionHandler::onRowsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &SelectionHandler::onRowsChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SelectionHandler::onRowsChanged);
    setSourceModel(source);
}

void SelectionHandler::setSelectionModel(QItemSelectionModel* selectionModel)
{
    if (m_SelectionModel)
        disconnect(m_SelectionModel, nullptr, this, nullptr);
    m_SelectionModel = selectionModel;
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &SelectionHandler::onSelectionChanged);
}

void SelectionHandler::setSourceModel(QAbstractItemModel* source)
{
    QIdentityProxyModel::setSourceModel(source);
    // Finds nothing to report if the reset of the switch has already led to the same count.
    onRowsChanged();
}

Qt::ItemFlags SelectionHandler::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // A row without the role reads as 0, which is HeaderItem, and so is not selectable for any
    // other item type.
    if (index.isValid() && index.data(ItemKindRole).toInt() != m_ItemType)
        flags &= ~Qt::ItemIsSelectable;
    return flags;
}

QVariant SelectionHandler::data(const QModelIndex& index, int role) const
{
    if (role != IsSelectedRole)
        return QIdentityProxyModel::data(index, role);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    // False without a selection model, or with one that works on another model, whose indexes
    // would not match these.
    return m_SelectionModel && m_SelectionModel->model() == this && m_SelectionModel->isSelected(index);
}

QHash<int, QByteArray> SelectionHandler::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(IsSelectedRole, "isSelected");
    return names;
}

void SelectionHandler::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Rows that lost the selection need a fresh read just like those that gained it. Ranges of
    // another model and invalid ones are passed over, as their rows mean nothing here.
    for (const QItemSelection& selection : {selected, deselected}) {
        for (const QItemSelectionRange& range : selection) {
            if (range.model() == this && range.isValid())
                emit dataChanged(index(range.top(), 0), index(range.bottom(), 0), {IsSelectedRole});
        }
    }
}

void SelectionHandler::onRowsChanged()
{
    const int rows = count();
    if (rows == m_LastCount)
        return;
    // Taken before the stored count is replaced. Going from 3 rows to 2 emits countChanged alone,
    // from 3 to 0 hasItemsChanged as well.
    const bool hadItems = m_LastCount > 0;
    m_LastCount = rows;
    emit countChanged();
    if (hadItems != hasItems())
        emit hasItemsChanged();
}

} // namespace Models
} // namespace Vorn
