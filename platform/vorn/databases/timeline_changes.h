#pragma once

#include "vorn/backend/history/record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace Vorn {
namespace Databases {

// What the timeline asks the database to keep in one write: entries added or replaced (in the
// timeline's order), read states that changed, and entries it no longer shows. An id is in at
// most one of kept and unread; one both kept and forgotten is forgotten.
struct TimelineChanges
{
    QList<Vorn::History::Record> kept;
    QHash<QString, bool> unread; // by id
    QSet<QString> forgotten; // ids

    bool isEmpty() const { return kept.isEmpty() && unread.isEmpty() && forgotten.isEmpty(); }
};

} // namespace Databases
} // namespace Vorn
