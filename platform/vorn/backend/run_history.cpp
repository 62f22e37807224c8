/*
 * Holds history entries in memory, oldest first. New ones pass through add, markUnread's too, so
 * the id and the size limit are handled in one place. Callers get copies and change a kept entry
 * by its id.
 */
#include "vorn/backend/run_history.h"

#include <QDateTime>
#include <QUuid>

namespace Vorn {
namespace Backend {

History::Record RunHistory::add(History::Record entry, const QString& idPrefix)
{
    entry.id = idPrefix + QUuid::createUuid().toString(QUuid::Id128);
    m_Entries.append(entry);
    // One entry comes in per call, so dropping one is enough: the 1001st pushes out the first.
    if (m_Entries.size() > MaxEntries)
        m_Entries.removeFirst();
    return entry;
}

History::Record RunHistory::markUnread(
    History::Record::Type type, const QString& address, const QString& name, const QString& idPrefix, bool* added)
{
    *added = false;
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
        if (it->type == type && it->address.compare(address, Qt::CaseInsensitive) == 0) {
            it->unread = true;
            return *it;
        }
    }
    History::Record entry;
    entry.type = type;
    entry.address = address;
    entry.name = name;
    entry.time = QDateTime::currentDateTimeUtc();
    entry.incoming = entry.unread = true;
    *added = true;
    return add(entry, idPrefix);
}

QList<History::Record> RunHistory::setUnread(const QStringList& ids, bool unread)
{
    QList<History::Record> changed;
    for (History::Record& entry : m_Entries) {
        // Entries already in the wanted state are skipped, so repeating a call returns an empty
        // list.
        if (entry.unread != unread && ids.contains(entry.id)) {
            entry.unread = unread;
            changed.append(entry);
        }
    }
    return changed;
}

} // namespace Backend
} // namespace Vorn
