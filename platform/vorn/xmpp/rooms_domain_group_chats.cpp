// Invitations the user sends into the rooms the user is in, and the private rooms that chats with
// several parties are.
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/rooms_domain.h"

#include <QRandomGenerator>
#include <QXmppClient.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

using Backend::RequestError;

// Resolves the session number to a room and insists that the user has already joined it. A request
// that passes the checks is answered later, when m_Invitations reports whether the invitations
// were taken.
void RoomsDomain::invite(int id, const QVariantMap& payload)
{
    const int session = payload.value(QStringLiteral("session")).toInt();
    const Room* known = room(account().sessionAddress(session));
    if (!known || !known->joined) {
        connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("not in the room")));
        return;
    }
    const QStringList parties = m_Invitations.partiesOf(payload);
    if (parties.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no party")));
        return;
    }
    // The callback holds the request id and the session but not the room pointer, because the room
    // can be gone from m_Rooms before the result comes.
    m_Invitations.send(known->jid, known->affiliation, parties, [this, id, session](bool taken) {
        if (taken)
            connection().answer(id, session);
        else
            connection().refuse(
                id, RequestError(RequestError::Refused, QStringLiteral("the room refused an invitation")));
    });
}

void RoomsDomain::startGroupChat(int id, const QStringList& addresses)
{
    if (m_List.service().isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no room service")));
        return;
    }
    if (addresses.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no party")));
        return;
    }
    // Two 32-bit random numbers, each padded to eight hex digits, give a fixed-length name: 0x1f
    // and 0xabc make "private-0000001f00000abc".
    const QString local = QStringLiteral("private-%1%2")
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    Room& fresh = newRoom(local + QLatin1Char('@') + m_List.service());
    // Both fields must be in place before the join. The request stays open until onPresence sees
    // the user enter, finds startRequest set and calls finishGroupChat.
    fresh.startRequest = id;
    fresh.invitees = addresses;
    sendJoin(fresh);
}

void RoomsDomain::finishGroupChat(Room& room)
{
    // Taking the id out leaves 0, so a later presence cannot start this step again.
    const int id = std::exchange(room.startRequest, 0);
    const QString jid = room.jid;
    // Captures the address and looks the room up anew, since the user may leave while the room is
    // being configured and a reference would then dangle.
    const auto opened = [this, id, jid] {
        Room* open = this->room(jid);
        if (!open) {
            connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("left before it opened")));
            return;
        }
        open->created = true;
        setChatOpen(*open);
        Backend::ChatRecord chat = chatRecord(*open);
        chat.participants = open->invitees;
        emit connection().chatChanged(chat);
        // The user owns the room: it lets the user invite.
        m_Invitations.send(open->jid, open->affiliation, open->invitees,
            [this, id, chat](bool) { connection().answer(id, chat.session); });
    };
    const auto refused = [this, id, jid] {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("the private room was not opened")));
        if (const Room* made = this->room(jid)) {
            // The leave goes out first, as the pointer refers to the entry that the next line
            // removes.
            sendLeave(*made);
            m_Rooms.remove(roomKey(jid));
        }
    };
    m_Administration.openNewRoom(jid, tr("Group Chat"), true, opened, refused);
}

} // namespace Xmpp
} // namespace Vorn
