#pragma once

#include "vorn/history/record.h"

#include <QList>
#include <QString>

namespace Vorn {
namespace Xmpp {

// The user's one-to-one chats as entries of the communications history, which XMPP servers do
// not keep: one entry for each chat, made when it begins, under an id of its own (the program keeps
// its history beyond the run by id). Every sign-in of the run lists them again, so that a
// reconnection keeps them. Bounded: beyond MaxEntries the oldest go from the list (the program
// keeps what it showed).
class ChatHistory
{
public:
    static constexpr int MaxEntries = 1000;

    // The entry of a chat with address (a bare JID) that begins now; incoming when the party began
    // it. The chat itself carries what the user has not read, so the entry is not new.
    Vorn::History::Record begin(const QString& address, const QString& name, bool incoming);
    // Oldest first.
    QList<Vorn::History::Record> entries() const { return m_Entries; }

private:
    QList<Vorn::History::Record> m_Entries;
};

} // namespace Xmpp
} // namespace Vorn
