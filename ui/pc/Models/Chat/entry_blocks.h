#pragma once

#include "Models/Chat/conversation_rows.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVector>

namespace Vorn {
namespace Data {
class FTAdapter;
namespace Message {
class Data;
}
} // namespace Data
} // namespace Vorn

namespace Models {
namespace Chat {

// A chat's conversation as its page takes it: the messages and file transfers merged by time, handed
// out a block of entries at a time from the newest end. The page's content holds the newest block;
// the older ones wait here until the page asks for them. A block's first entry draws its date and
// sender rows after the entry before it, so each block keeps the rows' position where it starts.
// Entries name what they show, never its HTML, which is made when the block is handed out and so
// shows the entry as it is then.
class EntryBlocks
{
public:
    // Several screenfuls: the page's content fills the view and can be scrolled at once.
    static constexpr int Size = 100;

    // A message by its row in the chat's messages, or a transfer.
    struct Entry
    {
        int message = -1;
        QPointer<Vorn::Data::FTAdapter> transfer;
    };
    struct Block
    {
        QVector<Entry> entries;
        ConversationRows::Position start;
    };

    // Whether a message shows on the page: a share invitation never does.
    static bool isShown(const Vorn::Data::Message::Data& message);

    // Starts over with the chat's messages and transfers, each oldest first.
    void reset(const QList<Vorn::Data::Message::Data>& messages, const QList<Vorn::Data::FTAdapter*>& transfers);
    void clear();
    // No older entry waits.
    bool isEmpty() const { return m_Entries.isEmpty(); }
    // The newest block that still waits, which then waits no longer; empty when none waits.
    Block takeNewest();

private:
    // Waiting, oldest first.
    QVector<Entry> m_Entries;
    // The position before each block's first entry, by that entry's index.
    QHash<int, ConversationRows::Position> m_Starts;
};

} // namespace Chat
} // namespace Models
