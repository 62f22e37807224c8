/*
 * Makes the history entry of a chat that begins now, returns it and keeps it in a list that sheds
 * its oldest entry past the bound.
 */
#include "vorn/xmpp/chat_history.h"

#include <QDateTime>
#include <QUuid>

namespace Vorn {
namespace Xmpp {

History::Record ChatHistory::begin(const QString& address, const QString& name, bool incoming)
{
    History::Record entry;
    entry.type = History::Record::Chat;
    entry.id = QStringLiteral("xc") + QUuid::createUuid().toString(QUuid::Id128);
    entry.address = address;
    entry.name = name;
    entry.time = QDateTime::currentDateTimeUtc();
    entry.incoming = incoming;
    m_Entries.append(entry);
    // Each call adds one entry, so taking one off restores the bound.
    if (m_Entries.size() > MaxEntries)
        m_Entries.removeFirst();
    return entry;
}

} // namespace Xmpp
} // namespace Vorn
