/*
 * Passes on the source rows whose type role equals the chosen type, sorted by timestamp in
 * descending order.
 */
#include "vorn/models/timeline_filter.h"

#include "vorn/models/roles.h"

namespace Vorn {
namespace Models {

TimelineFilter::TimelineFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setSortRole(TimestampRole);
    sort(0, Qt::DescendingOrder);
}

void TimelineFilter::resetFilter(int type)
{
    if (type == m_Type)
        return;
    m_Type = type;
    // m_Type must be set by now, because filterAcceptsRow compares against it as the rows are
    // filtered again.
    invalidateFilter();
    emit filterTypeChanged();
}

bool TimelineFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return sourceModel()->index(sourceRow, 0, sourceParent).data(TimelineItemTypeRole).toInt() == m_Type;
}

} // namespace Models
} // namespace Vorn
