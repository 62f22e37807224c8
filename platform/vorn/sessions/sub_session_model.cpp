/*
 * Lists sub-session objects for Qt views without owning them. Adding one appends a row and
 * connects to the object's destroyed signal, whose handler takes the row out again.
 */
#include "vorn/sessions/sub_session_model.h"

#include "vorn/sessions/sub_session.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Sessions {

SubSessionModel::SubSessionModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void SubSessionModel::add(SubSession* subSession)
{
    // Refusing a duplicate also keeps it to one destroyed connection per listed object.
    if (!subSession || m_SubSessions.contains(static_cast<QObject*>(subSession)))
        return;
    const int row = m_SubSessions.size();
    // The new row's number is the size before the append: with two rows listed, the third gets row
    // 2.
    beginInsertRows(QModelIndex(), row, row);
    m_SubSessions.append(subSession);
    endInsertRows();
    ZU_CONNECT(subSession, &QObject::destroyed, this, &SubSessionModel::onDestroyed);
}

SubSession* SubSessionModel::subSessionAt(int row) const
{
    // The downcast holds because add() takes only SubSession pointers.
    return row >= 0 && row < m_SubSessions.size() ? static_cast<SubSession*>(m_SubSessions.at(row)) : nullptr;
}

int SubSessionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_SubSessions.size();
}

QVariant SubSessionModel::data(const QModelIndex& index, int role) const
{
    // This also rejects rows out of range, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role != SubSessionRole)
        return QVariant();
    return QVariant::fromValue(m_SubSessions.at(index.row()));
}

QHash<int, QByteArray> SubSessionModel::roleNames() const
{
    return {{SubSessionRole, "subSession"}};
}

// The row is looked up at removal time, since earlier removals shift the later rows up.
void SubSessionModel::onDestroyed(QObject* object)
{
    // The object is no longer a SubSession by now.
    const int row = m_SubSessions.indexOf(object);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_SubSessions.removeAt(row);
    endRemoveRows();
}

} // namespace Sessions
} // namespace Vorn
