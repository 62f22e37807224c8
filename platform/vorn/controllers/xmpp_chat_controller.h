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
}
namespace Sim {
class Connection;
}

namespace Controllers {

// The session's chat rooms over XMPP: the user's rooms list and what is asked of a room (its
// configuration form, its destruction). It asks the service and applies what the service reports:
// a destroyed room leaves the list when the service says so.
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

    // Replaces the rooms list (at sign-in and on reconnection).
    void load(const QList<Vorn::Sim::RoomRecord>& rooms);
    // Follows the room changes the connection reports.
    void attach(Vorn::Sim::Connection* connection);

    // The rooms in list order ("jid", "roomName", "owner"), and the filter the rooms pane narrows.
    QStandardItemModel* roomsModel() const { return m_Rooms; }
    Vorn::Models::ChatRoomsFilter* chatRoomsFilter() const { return m_Filter; }
    int roomCount() const;

public slots:
    // Asks for the room's configuration form; roomConfigurationReceived or roomRequestFailed follows.
    void requestRoomConfiguration(const QString& roomJid);
    // Asks the service to destroy the room; it leaves the list when the service reports it.
    void destroyRoom(const QString& roomJid);

signals:
    void roomConfigurationReceived(const QString& roomJid, const QVariantMap& form);
    void roomRequestFailed(const QString& roomJid, Vorn::Sim::Request::Kind kind, const Vorn::Sim::RequestError& error);

private:
    void ask(Vorn::Sim::Request::Kind kind, const QString& roomJid);
    void removeRoom(const QString& roomJid);

    QPointer<Sessions::RequestChannel> m_Requests;
    QMetaObject::Connection m_RoomRemoved;
    QStandardItemModel* m_Rooms;
    Vorn::Models::ChatRoomsFilter* m_Filter;
};

} // namespace Controllers
} // namespace Vorn
