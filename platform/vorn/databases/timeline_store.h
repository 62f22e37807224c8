#pragma once

#include "vorn/databases/timeline_changes.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Databases {

class Comms;

// What the timeline keeps in the communications database: the entries it shows, by the
// service's id, with their read state. The changes of one turn of the event loop are written
// together in one transaction (marking a whole history seen is one write), and what is left
// when the store goes. Without an open database, or once the database holds another file, it
// keeps nothing. Entries without an id cannot be named and are not kept.
class TimelineStore : public QObject
{
    Q_OBJECT
public:
    TimelineStore(Comms* database, QObject* parent);
    ~TimelineStore() override;

    // What was kept, in the timeline's order.
    QList<Vorn::History::Record> storedRecords() const;

    void keep(const QList<Vorn::History::Record>& records);
    void setUnread(const QString& id, bool unread);
    void forget(const QStringList& ids);

    // Writes the changes not yet written.
    void flush();

private:
    bool usable() const;
    void schedule();

    QPointer<Comms> m_Database;
    QString m_Path; // the file this store reads and writes
    TimelineChanges m_Pending;
    QHash<QString, int> m_KeptIndex; // index into m_Pending.kept by id
    bool m_Scheduled = false;
};

} // namespace Databases
} // namespace Vorn
