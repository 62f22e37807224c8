/*
 * Stacks the sessions' model, a sorted filter, the selectable list and its selection handler, each
 * built on the one before, and lets the shown pane override whether the list is open.
 */
#include "libqml/components/panes/active_comms_pane.h"

#include "libqml/components/panes/selectable_list.h"
#include "zu/core/logging/logging.h"

#include <QItemSelectionModel>

namespace QML {
namespace Panes {

namespace {
// SelectionHandler item type of active-communication rows.
constexpr int ActiveItems = 2;
} // namespace

ActiveCommsPane::ActiveCommsPane(QObject* parent)
    : QObject(parent)
{
    m_Model = new Vorn::Models::ActiveCommsModel(this);
    m_Filter = new Vorn::Models::ActiveCommsFilter(this);
    m_Filter->setSourceModel(m_Model);
    m_Filter->sort(0, Qt::AscendingOrder);
    // Takes the filter's own starting state, so the first followPane doesn't change it unasked.
    m_Open = m_Filter->getOpen();
    m_ListModel = createSelectableList(m_Filter, ActiveItems, this);
    m_Selection = new Utils::ActiveSelectionHandler(m_ListModel, m_ListModel->selectionModel(), this);
    ZU_CONNECT(m_Model, &Vorn::Models::ActiveCommsModel::selectActiveSession, m_Selection,
        &Utils::ActiveSelectionHandler::activeSelectionSessionLookup);
}

QItemSelectionModel* ActiveCommsPane::selectionModel() const
{
    return m_Selection->selectionModel();
}

void ActiveCommsPane::followPane(Pane pane)
{
    // Only the filter is changed, not m_Open. If the user left the list open, the dial pad sets
    // false and the next pane sets true again.
    m_Filter->setOpen(pane == Pane::DialpadView ? false : m_Open);
}

void ActiveCommsPane::selectActiveSession()
{
    m_Selection->activeSelectionSessionLookup();
}

void ActiveCommsPane::clearSelection()
{
    m_Selection->clearSelection();
}

} // namespace Panes
} // namespace QML
