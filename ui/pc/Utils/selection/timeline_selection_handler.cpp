/*
 * Tells whether a selected history entry has new communications, stopping at the first one found;
 * an empty selection gives false.
 */
#include "Utils/selection/timeline_selection_handler.h"

#include "vorn/models/timeline_entry.h"

namespace Utils {

bool TimelineSelectionHandler::selectionHasAnyMissedEntries() const
{
    const QList<QObject*> objects = selection();
    for (QObject* object : objects) {
        auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(object);
        if (entry && entry->hasNewComms())
            return true;
    }
    return false;
}

} // namespace Utils
