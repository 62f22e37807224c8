/*
 * Merges a chat's messages and transfers into one list by time and cuts it into blocks from the
 * newest end. reset() walks the merged list once more to note the rows' position before each full
 * block, so that a block can later be drawn without the entries before it. takeNewest() then
 * removes blocks from the end, which leaves the indexes of the waiting entries, and so the keys of
 * the noted positions, unchanged.
 */
#include "Models/Chat/entry_blocks.h"

#include "Models/Chat/chat_text_formatter.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/webcollab/webcollab_controller_base.h"

namespace Models {
namespace Chat {

using Vorn::Data::FTAdapter;
using Vorn::Data::Message::Data;

bool EntryBlocks::isShown(const Data& message)
{
    return Vorn::Webcollab::WebcollabControllerBase::containsShareTags(message.text()) == 0;
}

void EntryBlocks::reset(const QList<Data>& messages, const QList<FTAdapter*>& transfers)
{
    clear();
    m_Entries.reserve(messages.size() + transfers.size());
    int t = 0;
    int m = 0;
    while (t < transfers.size() || m < messages.size()) {
        // The comparison is strict, so at equal times the message goes before the transfer.
        const bool transferFirst = t < transfers.size()
            && (m >= messages.size() || transfers.at(t)->getTimeStamp() < messages.at(m).timeStamp());
        Entry entry;
        if (transferFirst) {
            entry.transfer = transfers.at(t++);
        } else if (isShown(messages.at(m))) {
            // The index is the row in the given list, hidden messages counted, so it holds as long
            // as that list keeps its order.
            entry.message = m++;
        } else {
            ++m;
            continue;
        }
        m_Entries.append(entry);
    }

    // Blocks are cut from the newest end; the oldest may be short.
    ConversationRows::Position position;
    const int count = m_Entries.size();
    for (int i = 0; i < count; ++i) {
        // With 250 entries and blocks of 100, positions are noted at 50 and 150; the block at 0
        // holds the 50 left over.
        if ((count - i) % Size == 0)
            m_Starts.insert(i, position);
        const Entry& entry = m_Entries.at(i);
        if (entry.transfer) {
            position.passTransfer(
                ChatTextFormatter::classId(entry.transfer->getSenderId()), entry.transfer->getTimeStamp());
        } else {
            const Data& message = messages.at(entry.message);
            position.passMessage(message.senderId(), message.timeStamp());
        }
    }
}

void EntryBlocks::clear()
{
    m_Entries.clear();
    m_Starts.clear();
}

EntryBlocks::Block EntryBlocks::takeNewest()
{
    Block block;
    // With fewer than a full block waiting, start is 0 and the block takes them all.
    const int start = qMax(0, m_Entries.size() - Size);
    block.entries = m_Entries.mid(start);
    // The oldest block starts from nothing.
    block.start = m_Starts.take(start);
    m_Entries.erase(m_Entries.begin() + start, m_Entries.end());
    return block;
}

} // namespace Chat
} // namespace Models
