/*
 * Wraps a source model in a selection proxy whose selection model is the proxy's child, so
 * deleting the proxy deletes both.
 */
#include "libqml/components/panes/selectable_list.h"

#include <QItemSelectionModel>

namespace QML {
namespace Panes {

Vorn::Models::SelectionHandler* createSelectableList(QAbstractItemModel* source, int itemType, QObject* parent)
{
    auto* list = new Vorn::Models::SelectionHandler(source, itemType, parent);
    list->setSelectionModel(new QItemSelectionModel(list, list));
    return list;
}

} // namespace Panes
} // namespace QML
