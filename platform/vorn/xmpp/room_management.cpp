/*
 * Serves the requests that administer a single room, each carrying an id that is passed along
 * until the request is answered or refused. The rooms domain asks manages() first and then calls
 * handle(), which passes the work to RoomAdministration directly or through a private step that
 * adds what the platform's own records need. Configuration and destruction do their follow-up in
 * callbacks, so the rooms list and open chats change only once the administration calls back. The
 * table of joined rooms is the domain's own, held here by reference, so its entries can come and
 * go between a request and its callback.
 */
#include "vorn/xmpp/room_management.h"

#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/open_room_chats.h"
#include "vorn/xmpp/room_administration.h"
#include "vorn/xmpp/rooms_list.h"

namespace Vorn {
namespace Xmpp {

using Backend::Request;
using Backend::RequestError;

RoomManagement::RoomManagement(DomainHost& connection, RoomAdministration& administration, RoomsList& list,
    OpenRoomChats& openChats, QHash<QString, JoinedRoom>& rooms)
    : m_Connection(connection)
    , m_Administration(administration)
    , m_List(list)
    , m_OpenChats(openChats)
    , m_Rooms(rooms)
{
}

// Has to list the same kinds as the switch in handle(): one missing here never gets there, and one
// listed only here is refused there.
bool RoomManagement::manages(Request::Kind kind)
{
    switch (kind) {
    case Request::RequestRoomConfiguration:
    case Request::SubmitRoomConfiguration:
    case Request::FetchRoomMembers:
    case Request::RemoveRoomMembers:
    case Request::KickOccupant:
    case Request::SetOccupantModerator:
    case Request::DestroyRoom:
        return true;
    default:
        return false;
    }
}

void RoomManagement::handle(
    int id, Request::Kind kind, const QString& jid, const QVariantMap& payload, const QString& secret)
{
    // Empty for the kinds that carry no occupant; only the two role requests use it.
    const QString occupant = payload.value(QStringLiteral("occupant")).toString().trimmed();
    switch (kind) {
    case Request::RequestRoomConfiguration:
        m_Administration.requestConfiguration(id, jid);
        break;
    case Request::SubmitRoomConfiguration:
        submitConfiguration(id, jid, payload.value(QStringLiteral("form")).toMap(), secret);
        break;
    case Request::FetchRoomMembers:
        m_Administration.fetchMembers(id, jid);
        break;
    case Request::RemoveRoomMembers:
        m_Administration.removeMembers(id, jid, payload.value(QStringLiteral("members")).toStringList());
        break;
    case Request::KickOccupant:
        // In XEP-0045 a kick is a change of role to none; the affiliation is left as it was.
        setRole(id, jid, occupant, QStringLiteral("none"));
        break;
    case Request::SetOccupantModerator:
        // A payload without the flag reads as false and so makes the occupant a plain participant.
        setRole(id, jid, occupant,
            payload.value(QStringLiteral("moderator")).toBool() ? QStringLiteral("moderator")
                                                                : QStringLiteral("participant"));
        break;
    case Request::DestroyRoom:
        destroyRoom(id, jid);
        break;
    default:
        m_Connection.refuse(id, RequestError(RequestError::Refused, QStringLiteral("not a room request")));
    }
}

// The pointer leads into the shared hash and holds only until that changes, so callbacks keep the
// jid and look the room up again.
JoinedRoom* RoomManagement::room(const QString& jid)
{
    auto it = m_Rooms.find(roomKey(jid));
    return it == m_Rooms.end() ? nullptr : &it.value();
}

void RoomManagement::submitConfiguration(int id, const QString& jid, const QVariantMap& form, const QString& password)
{
    const QString name = form.value(QStringLiteral("name")).toString().trimmed();
    m_Administration.submitConfiguration(id, jid, form, password, [this, id, jid, name] {
        if (JoinedRoom* known = room(jid))
            known->created = false;
        // With no new name, or no directory to keep it in, nothing is left to wait for.
        if (name.isEmpty() || !m_List.directory()) {
            m_Connection.answer(id, jid);
            return;
        }
        // The rooms list shows the new name from its next reading.
        m_List.setName(jid, name);
        // The configuration has already gone through, so the request is answered whether or not
        // the rename succeeds.
        m_List.directory()->rename(jid, name, [this, id, jid](bool) { m_Connection.answer(id, jid); });
    });
}

void RoomManagement::setRole(int id, const QString& jid, const QString& occupant, const QString& role)
{
    // The room knows its occupants by nickname; the platform by address.
    const JoinedRoom* known = room(jid);
    const QString nick = known
        ? known->occupants.nickOf(known->view(m_Connection.bareJid(), m_List.isOwnServiceRoom(known->jid)), occupant)
        : QString();
    // Covers both a room the user is not in and an occupant that matches nobody there.
    if (nick.isEmpty()) {
        m_Connection.refuse(id, RequestError(RequestError::NotFound, QStringLiteral("not in the room")));
        return;
    }
    m_Administration.setRole(id, jid, nick, role);
}

void RoomManagement::destroyRoom(int id, const QString& jid)
{
    // Those in the room hear it go before the answer; the user too, if in it.
    const bool inRoom = room(jid) != nullptr;
    m_Administration.destroy(id, jid, [this, id, jid, inRoom] {
        m_List.forgetName(jid);
        m_OpenChats.forget(jid);
        // Captures by value because the directory may call it after the enclosing callback has
        // returned; the outcome it is given does not change the answer.
        const auto gone = [this, id, jid, inRoom](bool) {
            if (!inRoom)
                emit m_Connection.roomRemoved(jid);
            m_Connection.answer(id, jid);
        };
        // Out of the rooms list before the answer.
        if (RoomDirectory* directory = m_List.directory())
            directory->forget(jid, gone);
        else
            gone(true);
    });
}

} // namespace Xmpp
} // namespace Vorn
