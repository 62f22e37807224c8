#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/history/record.h"

#include <QList>

namespace Vorn::Sip {

// An account's SIP calls as entries of the communications history, which a SIP registrar does not
// keep: an entry for each call that ended, under an id of its own (the program keeps its history
// beyond the run by id). Kept for the run, so that every sign-in of the account lists them again;
// beyond MaxEntries the oldest go from the list (the program keeps what it showed).
class CallHistory
{
public:
    static constexpr int MaxEntries = 1000;

    // The entry of a call that ended now.
    Vorn::History::Record add(const Vorn::Backend::CallRecord& ended);
    // Oldest first.
    QList<Vorn::History::Record> entries() const { return m_Entries; }

private:
    QList<Vorn::History::Record> m_Entries;
};

} // namespace Vorn::Sip
