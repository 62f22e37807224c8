#pragma once

#include "vorn/sim/request.h"
#include "vorn/sim/room_record.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QStandardItemModel;

namespace Vorn {
namespace Sessions {
class RequestChannel;
}
namespace Models {
class ChatRoomsFilter;
class ChatRoomsModel;
} // namespace Models
namespace Sim {
class Connection;
}

namespace Controllers {

// The session's chat rooms over XMPP: the user's rooms list, the public rooms and the user's My
// Room, and what is asked of a room (its configuration form, its destruction). It asks the service
// and applies what the service reports: a destroyed room leaves the list, and a created one joins
// it, when the service says so.
class XmppChatController : public QObject
{
    Q_OBJECT
public:
    // The roles of the rooms model.
    enum Roles {
        JidRole = Qt::UserRole + 1,
        RoomNameRole,
        OwnerRole,
    };

    XmppChatController(Sessions::RequestChannel* requests, QObject* parent);

    // Replaces the rooms lists (at sign-in and on reconnection).
    void load(const QList<Vorn::Sim::RoomRecord>& rooms, const QList<Vorn::Sim::RoomRecord>& publicRooms = {},
        const Vorn::Sim::RoomRecord& myRoom = Vorn::Sim::RoomRecord());
    // Follows the room changes the connection reports.
    void attach(Vorn::Sim::Connection* connection);

    // The user's rooms in list order ("jid", "roomName", "owner"); the whole list with My Room,
    // public rooms and headers; and the filter of it the rooms pane narrows.
    QStandardItemModel* roomsModel() const { return m_Rooms; }
    Vorn::Models::ChatRoomsModel* chatRoomsModel() const { return m_List; }
    Vorn::Models::ChatRoomsFilter* chatRoomsFilter() const { return m_Filter; }
    int roomCount() const;
    const QList<Vorn::Sim::RoomRecord>& publicRooms() const { return m_PublicRooms; }

public slots:
    // Asks for the room's configuration form; roomConfigurationReceived or roomRequestFailed follows.
    void requestRoomConfiguration(const QString& roomJid);
    // Asks the service to destroy the room; it leaves the list when the service reports it.
    void destroyRoom(const QString& roomJid);
    // Asks the service for the lists again; the filter's fetchingRooms holds until it answers.
    void fetchRooms();

signals:
    void roomConfigurationReceived(const QString& roomJid, const QVariantMap& form);
    void roomRequestFailed(const QString& roomJid, Vorn::Sim::Request::Kind kind, const Vorn::Sim::RequestError& error);

private:
    void ask(Vorn::Sim::Request::Kind kind, const QString& roomJid);
    void removeRoom(const QString& roomJid);
    void appendRoom(const Vorn::Sim::RoomRecord& room);
    QList<Vorn::Sim::RoomRecord> userRooms() const;
    // The list the pane shows follows the three sources.
    void refreshList();

    QPointer<Sessions::RequestChannel> m_Requests;
    QMetaObject::Connection m_RoomRemoved;
    QMetaObject::Connection m_RoomAdded;
    QStandardItemModel* m_Rooms;
    QList<Vorn::Sim::RoomRecord> m_PublicRooms;
    Vorn::Sim::RoomRecord m_MyRoom;
    Vorn::Models::ChatRoomsModel* m_List;
    Vorn::Models::ChatRoomsFilter* m_Filter;
};

} // namespace Controllers
} // namespace Vorn
