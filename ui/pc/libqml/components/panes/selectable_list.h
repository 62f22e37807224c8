#pragma once

#include "vorn/models/selection_handler.h"

class QAbstractItemModel;
class QObject;

namespace QML {
namespace Panes {

// The list QML shows for a pane: a selection proxy of the given item type over source, told the
// selection model it owns. A selection handler over the two makes the list selectable.
Vorn::Models::SelectionHandler* createSelectableList(QAbstractItemModel* source, int itemType, QObject* parent);

} // namespace Panes
} // namespace QML
