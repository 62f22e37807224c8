#include "libqml/components/panes/history_pane.h"

#include "libqml/components/panes/selectable_list.h"
#include "vorn/contacts/contacts.h"

#include <QDateTime>
#include <QItemSelectionModel>

namespace QML {
namespace Panes {

namespace {
// SelectionHandler item type of history rows.
constexpr int HistoryItems = 4;
} // namespace

HistoryPane::HistoryPane(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
    Vorn::Databases::Comms* commsDatabase, const QList<Vorn::History::Record>& records, QObject* parent)
    : QObject(parent)
{
    m_Timeline = new Vorn::Models::Timeline(contacts, commsDatabase, records, this);
    applyFilter(m_FilterType);
    m_ListModel = createSelectableList(m_Filter, HistoryItems, this);
    m_Selection = new Utils::TimelineSelectionHandler(m_ListModel, m_ListModel->selectionModel(), this);
}

QItemSelectionModel* HistoryPane::selectionModel() const
{
    return m_Selection->selectionModel();
}

void HistoryPane::setTimelineFilter(int type)
{
    if (type == Vorn::Models::TimelineFilter::Call)
        emit fetchCallLogs();
    else if (m_FilterType == Vorn::Models::TimelineFilter::Call)
        markCallLogsVisited();
    m_FilterType = type;
    emit filterTypeChanged();
    applyFilter(type);
}

void HistoryPane::followPane(Pane pane)
{
    if (pane != Pane::HistoryView && m_FilterType == Vorn::Models::TimelineFilter::Call)
        markCallLogsVisited();
}

void HistoryPane::clearSelection()
{
    m_Selection->clearSelection();
}

void HistoryPane::applyFilter(int type)
{
    if (!m_Filter)
        m_Filter = new Vorn::Models::TimelineFilter(this);
    m_Filter->resetFilter(type);
    m_Filter->setSourceModel(m_Timeline);
}

void HistoryPane::markCallLogsVisited()
{
    m_Timeline->setLastCallLogsVisitedTime(QDateTime::currentDateTime());
    m_Timeline->clearMissedCalls();
}

} // namespace Panes
} // namespace QML
