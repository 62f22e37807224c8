/*
 * Flattens groups and their links into one list of rows for a view. rebuild() makes the rows,
 * after setGroups() and whenever a group opens or closes; rowCount() and data() only read what it
 * left.
 */
#include "vorn/services/web_groups_model.h"

#include "vorn/services/web_group.h"

namespace Vorn {
namespace Services {

WebGroupsModel::WebGroupsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void WebGroupsModel::setGroups(const QList<WebGroup*>& groups)
{
    // Deletes the old groups and, as their children, the links, so the new list must not hold any
    // of them.
    qDeleteAll(m_Groups);
    m_Groups = groups;
    for (WebGroup* group : groups) {
        group->setParent(this);
        connect(group, &WebGroup::expandedChanged, this, &WebGroupsModel::rebuild);
    }
    rebuild();
}

void WebGroupsModel::rebuild()
{
    beginResetModel();
    m_Rows.clear();
    for (WebGroup* group : qAsConst(m_Groups)) {
        // The group's own row stays when it is closed: two groups of three links, the first
        // closed, give 1 + 4 = 5 rows.
        m_Rows.append({group, nullptr});
        if (!group->isExpanded())
            continue;
        for (WebLink* link : group->links())
            m_Rows.append({group, link});
    }
    endResetModel();
}

int WebGroupsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant WebGroupsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_Rows.size())
        return QVariant();
    const Row& row = m_Rows.at(index.row());
    switch (role) {
    case ItemTypeRole:
        return row.link ? TypeLink : TypeGroup;
    case GroupRole:
        return QVariant::fromValue<QObject*>(row.group);
    case LinkRole:
        return QVariant::fromValue<QObject*>(row.link);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> WebGroupsModel::roleNames() const
{
    return {{ItemTypeRole, "itemType"}, {GroupRole, "group"}, {LinkRole, "link"}};
}

} // namespace Services
} // namespace Vorn
