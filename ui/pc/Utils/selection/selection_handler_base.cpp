#include "Utils/selection/selection_handler_base.h"

#include "vorn/contacts/contact_ids.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

namespace Utils {

namespace {
const int kShiftBit = 0x02000000;
const int kCtrlBit = 0x04000000;
} // namespace

SelectionHandlerBase::SelectionHandlerBase(
    QAbstractItemModel* model, QItemSelectionModel* selectionModel, QObject* parent)
    : QObject(parent)
    , m_Model(model)
    , m_SelectionModel(selectionModel)
{
    if (model && selectionModel) {
        // Rows going away would leave stale ranges behind.
        ZU_CONNECT(
            model, SIGNAL(rowsAboutToBeRemoved(const QModelIndex&, int, int)), selectionModel, SLOT(clearSelection()));
        // A reset would drop the selection without a word, leaving the actions on rows no longer
        // shown as selected: clear it while the rows still read, so that the change is announced.
        ZU_CONNECT(model, SIGNAL(modelAboutToBeReset()), selectionModel, SLOT(clearSelection()));
        ZU_CONNECT(selectionModel, SIGNAL(currentChanged(const QModelIndex&, const QModelIndex&)), this,
            SIGNAL(currentIndexChanged()));
    }
}

void SelectionHandlerBase::select(int index, int modifiers)
{
    m_LastModifiers = modifiers;
    if (!m_Model || !m_SelectionModel)
        return;
    const QModelIndex clicked = m_Model->index(index, 0);
    const bool ctrl = modifiers & kCtrlBit;
    const bool shift = modifiers & kShiftBit;

    if (shift) {
        const QModelIndex current = m_SelectionModel->currentIndex();
        const QModelIndex anchor = current.isValid() ? current : m_Model->index(0, 0);
        const bool anchorFirst = !clicked.isValid() || anchor.row() <= clicked.row();
        const QItemSelection range(anchorFirst ? anchor : clicked, anchorFirst ? clicked : anchor);
        m_SelectionModel->select(range, ctrl ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
        // A range of several rows keeps its anchor, so the next Shift-click ranges from it again.
        if (m_SelectionModel->selectedIndexes().size() == 1)
            m_SelectionModel->setCurrentIndex(clicked, QItemSelectionModel::NoUpdate);
        return;
    }
    if (ctrl) {
        m_SelectionModel->select(clicked,
            m_SelectionModel->isSelected(clicked) ? QItemSelectionModel::Deselect : QItemSelectionModel::Select);
    } else {
        m_SelectionModel->select(clicked, QItemSelectionModel::ClearAndSelect);
    }
    m_SelectionModel->setCurrentIndex(clicked, QItemSelectionModel::NoUpdate);
}

void SelectionHandlerBase::clearSelection()
{
    if (m_SelectionModel)
        m_SelectionModel->clear();
}

QList<QObject*> SelectionHandlerBase::selection() const
{
    QList<QObject*> objects;
    if (!m_SelectionModel)
        return objects;
    const QModelIndexList selected = m_SelectionModel->selectedIndexes();
    for (const QModelIndex& index : selected) {
        if (hasKind(index, HeaderKind))
            continue;
        QObject* object = index.data(objectRole()).value<QObject*>();
        if (object && !objects.contains(object))
            objects.append(object);
    }
    return objects;
}

int SelectionHandlerBase::currentIndex() const
{
    if (!m_SelectionModel)
        return -1;
    const QModelIndex current = m_SelectionModel->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SelectionHandlerBase::setCurrentIndex(int row)
{
    if (!m_Model || !m_SelectionModel)
        return;
    const QModelIndex index = m_Model->index(row, 0);
    if (index.isValid() && (m_Model->flags(index) & Qt::ItemIsSelectable)) {
        m_SelectionModel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        return;
    }
    const int rows = m_Model->rowCount();
    if (rows == 0)
        return;
    // The view stepped onto a row it may not select: go on in the direction it was moving.
    const bool down = row == (currentIndex() + 1) % rows;
    moveSelection(!down);
}

bool SelectionHandlerBase::moveSelection(bool up)
{
    if (!m_Model || !m_SelectionModel)
        return false;
    const int rows = m_Model->rowCount();
    if (rows == 0)
        return false;
    const int step = up ? -1 : 1;
    // Without a current row a step down may land on row 0 itself, or the first row could never be reached.
    const int start = currentIndex() < 0 ? (up ? 0 : -1) : currentIndex();
    for (int row = start + step; row >= 0 && row < rows; row += step) {
        if (isSelectable(m_Model->index(row, 0))) {
            select(row, 0);
            return true;
        }
    }
    return false;
}

int SelectionHandlerBase::onlySelectableRow() const
{
    if (!m_Model)
        return -1;
    int found = -1;
    for (int row = 0; row < m_Model->rowCount(); ++row) {
        if (!isSelectable(m_Model->index(row, 0)))
            continue;
        if (found >= 0)
            return -1;
        found = row;
    }
    return found;
}

bool SelectionHandlerBase::hasKind(const QModelIndex& index, int kind)
{
    const QVariant value = index.data(kItemKindRole);
    return value.isValid() && value.toInt() == kind;
}

QString SelectionHandlerBase::joinIds(const QList<int>& ids)
{
    return Vorn::Contacts::joinContactIds(ids);
}

} // namespace Utils
