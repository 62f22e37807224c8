#pragma once

#include "Utils/selection/selection_handler_base.h"

namespace Utils {

// The selection of the history entries (rows of kind 4).
class TimelineSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT
public:
    using SelectionHandlerBase::SelectionHandlerBase;

    // True when a selected entry holds communications the user has not seen yet.
    Q_INVOKABLE bool selectionHasAnyMissedEntries() const;
    // History entries travel by no contact id.
    QString selectionAsString() const override { return QString(); }

protected:
    int objectRole() const override { return kTimelineEntryObjectRole; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, TimelineKind); }
};

} // namespace Utils
