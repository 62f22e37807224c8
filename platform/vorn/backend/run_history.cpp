#include "vorn/backend/run_history.h"

#include <QUuid>

namespace Vorn {
namespace Backend {

History::Record RunHistory::add(History::Record entry, const QString& idPrefix)
{
    entry.id = idPrefix + QUuid::createUuid().toString(QUuid::Id128);
    m_Entries.append(entry);
    if (m_Entries.size() > MaxEntries)
        m_Entries.removeFirst();
    return entry;
}

} // namespace Backend
} // namespace Vorn
