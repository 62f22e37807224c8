/*
 * Narrows an actions model down to the call buttons, orders them and marks the default one. The
 * action id read from a source row decides all three. The order given by lessThan takes effect
 * only once sort has been called on the model.
 */
#include "Models/dialpad_buttons_model.h"

#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"

namespace Models {

namespace {
using Vorn::Actions::Action;
} // namespace

DialpadButtonsModel::DialpadButtonsModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

int DialpadButtonsModel::actionId(const QModelIndex& sourceIndex)
{
    const auto* action = sourceIndex.data(Vorn::Actions::Provider::ActionRole).value<Action*>();
    return action ? action->getId() : 0;
}

bool DialpadButtonsModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const int id = actionId(sourceModel()->index(sourceRow, 0, sourceParent));
    return id == Action::Call || id == Action::VideoCall || id == Action::CallFromPhone;
}

bool DialpadButtonsModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int leftId = actionId(left);
    const int rightId = actionId(right);
    // The order depends on how many call actions the source offers. With three it is Video Call,
    // Call, Call from Phone; with two Call comes first; with fewer there is nothing to order.
    int accepted = 0;
    for (int row = 0; row < sourceModel()->rowCount(); ++row)
        accepted += filterAcceptsRow(row, QModelIndex()) ? 1 : 0;
    switch (accepted) {
    case 3:
        return leftId == Action::VideoCall || (leftId == Action::Call && rightId == Action::CallFromPhone);
    case 2:
        return leftId == Action::Call;
    default:
        return false;
    }
}

QVariant DialpadButtonsModel::data(const QModelIndex& index, int role) const
{
    if (role != IsDefaultActionRole)
        return QSortFilterProxyModel::data(index, role);
    if (!index.isValid())
        return QVariant();
    // rowCount is the count after filtering, so a lone Video Call button is the default as well.
    return rowCount() == 1 || actionId(mapToSource(index)) == Action::Call;
}

QHash<int, QByteArray> DialpadButtonsModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(IsDefaultActionRole, "isDefaultAction");
    return names;
}

} // namespace Models
