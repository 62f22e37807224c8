/*
 * Passes all rows of the source while open and, while closed, compares each row's session object
 * with the one the source names as active. The source's sessionsChanged drives both the filtering
 * and the notification of activeCallCommsSession, so the two follow a call as it is connected,
 * held or ended.
 */
#include "vorn/models/active_comms_filter.h"

#include "vorn/models/active_comms_model.h"
#include "vorn/models/roles.h"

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

void ActiveCommsFilter::setSourceModel(QAbstractItemModel* source)
{
    if (auto* old = qobject_cast<ActiveCommsModel*>(sourceModel()))
        disconnect(old, nullptr, this, nullptr);
    QSortFilterProxyModel::setSourceModel(source);
    if (auto* model = qobject_cast<ActiveCommsModel*>(source)) {
        connect(model, &ActiveCommsModel::sessionsChanged, this, [this] {
            // An open list accepts each row whatever the sessions do, so only a closed one needs
            // filtering again.
            if (!m_Open)
                invalidateFilter();
            emit activeCallCommsSessionChanged();
        });
    }
}

QObject* ActiveCommsFilter::activeCallCommsSession() const
{
    const auto* model = qobject_cast<const ActiveCommsModel*>(sourceModel());
    return model ? model->connectedCallSession() : nullptr;
}

bool ActiveCommsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_Open)
        return true;
    const auto* model = qobject_cast<const ActiveCommsModel*>(sourceModel());
    // This one may be a held call, unlike activeCallCommsSession(). With no such call, or another
    // kind of source model, a closed list is empty.
    const QObject* active = model ? model->activeCallSession() : nullptr;
    return active
        && sourceModel()->index(sourceRow, 0, sourceParent).data(ActiveSessionObjectRole).value<QObject*>() == active;
}

bool ActiveCommsFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Comparing row numbers instead of data makes an ascending sort reproduce the source order.
    return left.row() < right.row();
}

} // namespace Models
} // namespace Vorn
