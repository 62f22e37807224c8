#pragma once

#include "Utils/selection/selection_handler_base.h"

namespace Utils {

// The selection of the busy-lamp window's contacts (rows of kind 1).
class BlfSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT
public:
    using SelectionHandlerBase::SelectionHandlerBase;

    // The ids of the selected contacts.
    QString selectionAsString() const override;

protected:
    int objectRole() const override { return kContactObjectRole; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, ContactKind); }
};

} // namespace Utils
