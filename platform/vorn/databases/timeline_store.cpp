/*
 * Collects changes in memory and hands them to the database in one call from flush(), which a zero
 * timer, the destructor or a caller runs. m_KeptIndex holds positions in m_Pending.kept, so the
 * two are filled and cleared together, and nothing may be removed from the middle of the list.
 */
#include "vorn/databases/timeline_store.h"

#include "vorn/databases/comms.h"

#include <QTimer>

namespace Vorn {
namespace Databases {

TimelineStore::TimelineStore(Comms* database, QObject* parent)
    : QObject(parent)
    , m_Database(database)
{
    // A store made without an open database keeps an empty path, and usable() stays false for it
    // even if the database opens later.
    if (database && database->isOpen())
        m_Path = database->path();
}

TimelineStore::~TimelineStore()
{
    flush();
}

QList<History::Record> TimelineStore::storedRecords() const
{
    return usable() ? m_Database->timelineRecords() : QList<History::Record>();
}

void TimelineStore::keep(const QList<History::Record>& records)
{
    if (!usable())
        return;
    for (const History::Record& record : records) {
        if (record.id.isEmpty())
            continue;
        m_Pending.forgotten.remove(record.id);
        m_Pending.unread.remove(record.id);
        const auto known = m_KeptIndex.constFind(record.id);
        if (known != m_KeptIndex.cend()) {
            m_Pending.kept[*known] = record;
        } else {
            m_KeptIndex.insert(record.id, m_Pending.kept.size());
            m_Pending.kept.append(record);
        }
    }
    schedule();
}

void TimelineStore::setUnread(const QString& id, bool unread)
{
    if (!usable() || id.isEmpty())
        return;
    const auto known = m_KeptIndex.constFind(id);
    if (known != m_KeptIndex.cend())
        m_Pending.kept[*known].unread = unread;
    else
        m_Pending.unread.insert(id, unread);
    schedule();
}

void TimelineStore::forget(const QStringList& ids)
{
    if (!usable())
        return;
    for (const QString& id : ids) {
        // An id in kept stays there, since removing it would shift the positions in m_KeptIndex;
        // the table deletes forgotten ids after writing the kept ones.
        m_Pending.unread.remove(id);
        m_Pending.forgotten.insert(id);
    }
    schedule();
}

void TimelineStore::flush()
{
    m_Scheduled = false;
    if (m_Pending.isEmpty())
        return;
    if (usable())
        m_Database->writeTimeline(m_Pending);
    // Dropped even when the store is not usable, so changes meant for one file do not reach
    // another.
    m_Pending = TimelineChanges();
    m_KeptIndex.clear();
}

bool TimelineStore::usable() const
{
    return m_Database && m_Database->isOpen() && !m_Path.isEmpty() && m_Database->path() == m_Path;
}

void TimelineStore::schedule()
{
    if (m_Scheduled)
        return;
    m_Scheduled = true;
    QTimer::singleShot(0, this, &TimelineStore::flush);
}

} // namespace Databases
} // namespace Vorn
