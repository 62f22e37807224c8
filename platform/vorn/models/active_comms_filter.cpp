#include "vorn/models/active_comms_filter.h"

namespace Vorn {
namespace Models {

ActiveCommsFilter::ActiveCommsFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ActiveCommsFilter::setOpen(bool open)
{
    if (open == m_Open)
        return;
    m_Open = open;
    invalidateFilter();
    emit openChanged();
}

bool ActiveCommsFilter::filterAcceptsRow(int /*sourceRow*/, const QModelIndex& /*sourceParent*/) const
{
    return m_Open;
}

bool ActiveCommsFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.row() < right.row();
}

} // namespace Models
} // namespace Vorn
