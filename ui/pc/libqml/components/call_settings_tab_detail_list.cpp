/*
 * Serves the tab details to the scene as a flat list model, one row per tab in the order they were
 * appended. Views follow it through the begin and end calls around each insertion and removal. The
 * list is the parent of its tabs, so they die with it unless a removal deletes them earlier.
 */
#include "libqml/components/call_settings_tab_detail_list.h"

#include "libqml/components/call_settings_tab_detail.h"

namespace QML {

CallSettingsTabDetailList::CallSettingsTabDetailList(QObject* parent)
    : QAbstractListModel(parent)
{
}

CallSettingsTabDetailList::~CallSettingsTabDetailList() = default;

int CallSettingsTabDetailList::rowCount(const QModelIndex& parent) const
{
    // A row has no children: a nonzero count here would make the list look like a tree.
    return parent.isValid() ? 0 : m_Tabs.size();
}

QVariant CallSettingsTabDetailList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const CallSettingsTabDetail* tab = m_Tabs.at(index.row());
    switch (role) {
    case TabTitleRole:
        return tab->tabTitle();
    case TabTypeRole:
        return int(tab->tabType());
    case TabObjectRole:
        return QVariant::fromValue(const_cast<CallSettingsTabDetail*>(tab));
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CallSettingsTabDetailList::roleNames() const
{
    return {{TabTitleRole, "tabTitle"}, {TabTypeRole, "tabType"}, {TabObjectRole, "callSettingsTabObject"}};
}

bool CallSettingsTabDetailList::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_Tabs.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Copied before the erase, which drops the pointers. Removing 2 rows at row 1 of 4 announces
    // rows 1 to 2 and leaves the old rows 0 and 3.
    const QList<CallSettingsTabDetail*> removed = m_Tabs.mid(row, count);
    m_Tabs.erase(m_Tabs.begin() + row, m_Tabs.begin() + row + count);
    endRemoveRows();
    // A scene may still be handling one of them; a child of the list meanwhile.
    for (CallSettingsTabDetail* tab : removed)
        tab->deleteLater();
    return true;
}

void CallSettingsTabDetailList::appendTab(CallSettingsTabDetail* tab)
{
    if (!tab)
        return;
    tab->setParent(this);
    const int row = m_Tabs.size();
    beginInsertRows(QModelIndex(), row, row);
    m_Tabs.append(tab);
    endInsertRows();
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

// Types are not rows: with tabs of types 0, 2 and 5, type 5 is found at row 2.
int CallSettingsTabDetailList::rowOfType(int type) const
{
    for (int row = 0; row < m_Tabs.size(); ++row) {
        if (int(m_Tabs.at(row)->tabType()) == type)
            return row;
    }
    return -1;
}

} // namespace QML
