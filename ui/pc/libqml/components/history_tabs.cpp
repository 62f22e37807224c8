/*
 * Links the history's tabs to the pane they filter. Choosing a tab goes through setFilter(), which
 * both sets the pane's filter and saves the choice, and the constructor uses the same path to
 * restore the last one.
 */
#include "libqml/components/history_tabs.h"

#include "Models/time_line_tabs_model.h"
#include "libqml/components/panes/history_pane.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/settings/settings_catalogue.h"

#include <QSortFilterProxyModel>

namespace QML {

HistoryTabs::HistoryTabs(const Vorn::Configuration::Config* config, Panes::HistoryPane* history, QObject* parent)
    : QObject(parent)
    , m_History(history)
    , m_Tabs(new Models::TimeLineTabsModel(config, this))
    , m_Sorted(m_Tabs->createSortedProxy(this))
{
    const int type = m_Tabs->lastTabType();
    // A remembered type outside Chat to VoiceMail is ignored, and the pane keeps the filter it
    // has.
    if (type >= Vorn::Models::TimelineFilter::Chat && type <= Vorn::Models::TimelineFilter::VoiceMail)
        setFilter(type);
}

QAbstractItemModel* HistoryTabs::tabs() const
{
    return m_Tabs;
}

QAbstractItemModel* HistoryTabs::sortedTabs() const
{
    return m_Sorted;
}

void HistoryTabs::setFilter(int type)
{
    m_History->setTimelineFilter(type);
    // The tab's name is stored, not its number.
    Vorn::writeSetting(Vorn::SettingsCatalogue::TimelineFilterFlag, m_Tabs->tabName(type));
}

void HistoryTabs::setFilterForTab(int index)
{
    setFilter(m_Tabs->tabTypeAt(index));
}

} // namespace QML
