#pragma once

#include "vorn/backend/history/record.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Backend {

// The communications history a back end keeps for the run where its server keeps none: each entry
// under an id of its own (the program keeps its history beyond the run by id), listed again at every
// sign-in of the run. Bounded: beyond MaxEntries the oldest go from the list (the program keeps
// what it showed).
class RunHistory
{
public:
    static constexpr int MaxEntries = 1000;

    // Keeps entry under a new id that starts with idPrefix; returns it as kept.
    History::Record add(History::Record entry, const QString& idPrefix);
    // Oldest first.
    QList<History::Record> entries() const { return m_Entries; }
    // Marks the newest entry of the type and address unread, or keeps a new one so (time now,
    // incoming, under idPrefix; added tells) when there is none; returns it as kept.
    History::Record markUnread(
        History::Record::Type type, const QString& address, const QString& name, const QString& idPrefix, bool* added);
    // Gives the entries of those ids the read state; returns those it changed.
    QList<History::Record> setUnread(const QStringList& ids, bool unread);

private:
    QList<History::Record> m_Entries;
};

} // namespace Backend
} // namespace Vorn
