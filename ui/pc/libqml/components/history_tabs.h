#pragma once

#include <QObject>

class QAbstractItemModel;
class QSortFilterProxyModel;

namespace Models {
class TimeLineTabsModel;
}
namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace QML {
namespace Panes {
class HistoryPane;
}

// The history's tabs (chat, calls, voice mail, as configured) and the one chosen: a tab sets the
// history pane's filter and is remembered for the next session, which opens on it.
class HistoryTabs : public QObject
{
    Q_OBJECT

public:
    // Sets the history's filter to the tab remembered, when it is one of the known types.
    HistoryTabs(const Vorn::Configuration::Config* config, Panes::HistoryPane* history, QObject* parent);

    QAbstractItemModel* tabs() const;
    // The tabs in their configured order, as the scene shows them.
    QAbstractItemModel* sortedTabs() const;

    // The history shows entries of that type (a Vorn::Models::TimelineFilter::Type).
    void setFilter(int type);
    // The tab at that row of the sorted tabs.
    void setFilterForTab(int index);

private:
    Panes::HistoryPane* m_History;
    Models::TimeLineTabsModel* m_Tabs;
    QSortFilterProxyModel* m_Sorted;
};

} // namespace QML
