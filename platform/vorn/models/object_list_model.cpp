/*
 * Keeps a list of objects in step with record maps, matching them by id alone. Each sync() first
 * drops the rows whose id is gone, then walks the records, updating known objects and appending
 * new ones. Views see the removals and insertions as row changes, while updates of an object's
 * content go through the object itself.
 */
#include "vorn/models/object_list_model.h"

#include <QSet>

namespace Vorn {
namespace Models {

namespace {

// A record that is no map or has no "id" counts as id 0, so several such records share one row.
int recordId(const QVariant& record)
{
    return record.toMap().value(QStringLiteral("id")).toInt();
}

} // namespace

ObjectListModel::ObjectListModel(int objectRole, const QByteArray& roleName, QObject* parent)
    : QAbstractListModel(parent)
    , m_Role(objectRole)
    , m_RoleName(roleName)
{
}

int ObjectListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != m_Role)
        return QVariant();
    return QVariant::fromValue(m_Rows.at(index.row()).object);
}

QHash<int, QByteArray> ObjectListModel::roleNames() const
{
    return {{m_Role, m_RoleName}};
}

QObject* ObjectListModel::objectAt(int row) const
{
    return row >= 0 && row < m_Rows.size() ? m_Rows.at(row).object : nullptr;
}

QList<QObject*> ObjectListModel::objects() const
{
    QList<QObject*> result;
    for (const Row& row : m_Rows)
        result.append(row.object);
    return result;
}

void ObjectListModel::sync(const QVariantList& records, const Create& create, const Update& update)
{
    QSet<int> kept;
    for (const QVariant& record : records)
        kept.insert(recordId(record));
    // From the last row up, so that taking a row out does not shift those still to be checked.
    for (int row = m_Rows.size() - 1; row >= 0; --row) {
        if (kept.contains(m_Rows.at(row).id))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        QObject* gone = m_Rows.takeAt(row).object;
        endRemoveRows();
        // Whoever reacts to the removal may still hold it in this turn of the event loop.
        gone->deleteLater();
    }
    for (const QVariant& record : records) {
        const int id = recordId(record);
        // Searches the rows added in this same pass as well, so a second record with the same id
        // updates the object just made. Rows that stay are not reordered: rows 1, 2, 3 with
        // records 4, 3, 1 end as 1, 3, 4.
        auto found = std::find_if(m_Rows.begin(), m_Rows.end(), [id](const Row& row) { return row.id == id; });
        if (found != m_Rows.end()) {
            update(found->object, record.toMap());
            continue;
        }
        // The object must not be null, as it is used at once. It gets its parent before the row is
        // announced, so views only meet objects the model already owns.
        QObject* object = create(record.toMap());
        object->setParent(this);
        beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
        m_Rows.append(Row {id, object});
        endInsertRows();
    }
}

} // namespace Models
} // namespace Vorn
