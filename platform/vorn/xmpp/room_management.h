#pragma once

#include "vorn/backend/request.h"
#include "vorn/xmpp/joined_room.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Xmpp {

class DomainHost;
class OpenRoomChats;
class RoomAdministration;
class RoomsList;

// The requests that manage a room, as the rooms domain hands them on (the room named): its
// configuration (a new name reaches the rooms list and the user's bookmark before the answer), its
// members, an occupant's role (kick, moderator; the room knows the occupant by nickname, the
// request by address: NotFound for one not in the room) and its end (out of the rooms list, the
// open chats and the bookmarks; roomRemoved when the user was not in it). The room's owner and
// admin iqs are RoomAdministration's; the rooms the user is in are the domain's.
class RoomManagement
{
public:
    RoomManagement(DomainHost& connection, RoomAdministration& administration, RoomsList& list,
        OpenRoomChats& openChats, QHash<QString, JoinedRoom>& rooms);

    // Whether the request is one of these.
    static bool manages(Vorn::Backend::Request::Kind kind);
    void handle(int id, Vorn::Backend::Request::Kind kind, const QString& jid, const QVariantMap& payload,
        const QString& secret);

private:
    void submitConfiguration(int id, const QString& jid, const QVariantMap& form, const QString& password);
    void setRole(int id, const QString& jid, const QString& occupant, const QString& role);
    void destroyRoom(int id, const QString& jid);
    JoinedRoom* room(const QString& jid);

    DomainHost& m_Connection;
    RoomAdministration& m_Administration;
    RoomsList& m_List;
    OpenRoomChats& m_OpenChats;
    QHash<QString, JoinedRoom>& m_Rooms; // by lower-case jid
};

} // namespace Xmpp
} // namespace Vorn
