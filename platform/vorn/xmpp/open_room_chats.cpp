/*
 * Keeps the open room chats in the account under the ticket of their sign-in, and hands them out
 * once for rejoining when the same ticket signs in again.
 */
#include "vorn/xmpp/open_room_chats.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"

#include <utility>

namespace Vorn {
namespace Xmpp {

OpenRoomChats::OpenRoomChats(DomainHost& connection)
    : m_Connection(connection)
{
}

void OpenRoomChats::open(const QString& jid)
{
    QStringList& open = m_Connection.account().openRooms;
    // The first spelling of a jid stays; another letter case adds no second entry.
    if (!open.contains(jid, Qt::CaseInsensitive))
        open << jid;
}

void OpenRoomChats::forget(const QString& jid)
{
    QStringList& open = m_Connection.account().openRooms;
    // Backwards, so that a removal does not shift entries still to be checked.
    for (int i = open.size() - 1; i >= 0; --i) {
        if (open.at(i).compare(jid, Qt::CaseInsensitive) == 0)
            open.removeAt(i);
    }
}

void OpenRoomChats::signIn(const QString& ticket)
{
    Account& state = m_Connection.account();
    if (state.openRoomsTicket == ticket) {
        // A copy: the account keeps its list for the next reconnection.
        m_Rejoin = state.openRooms;
    } else {
        state.openRooms.clear();
        state.openRoomsTicket = ticket;
    }
}

QStringList OpenRoomChats::takeRejoin()
{
    return std::exchange(m_Rejoin, {});
}

} // namespace Xmpp
} // namespace Vorn
