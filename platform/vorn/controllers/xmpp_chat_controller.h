#pragma once

#include "vorn/backend/occupant_record.h"
#include "vorn/backend/request.h"
#include "vorn/backend/room_record.h"
#include "vorn/controllers/chat_error.h"
#include "vorn/controllers/room_form.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class QStandardItemModel;

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Models {
class ChatRoomsFilter;
class ChatRoomsModel;
} // namespace Models
namespace Backend {
class Connection;
}

namespace Controllers {

class XmppChat;

// The session's chat rooms over XMPP: the user's rooms list, the public rooms and the user's My
// Room, and what is asked of a room (its configuration form, its destruction). It asks the service
// and applies what the service reports: a destroyed room leaves the list, and a created one joins
// it, when the service says so; lists the service tells whole (after the sign-in, where its server
// answered late) replace those shown. It also joins and leaves rooms (with a password when the room asks
// for one), keeps each joined room's occupants, and carries the owner's and moderators' requests
// (configuration, members, kick, moderator rights).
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

    XmppChatController(Requests::RequestChannel* requests, QObject* parent);

    // Replaces the rooms lists (at sign-in and on reconnection).
    void load(const QList<Vorn::Backend::RoomRecord>& rooms, const QList<Vorn::Backend::RoomRecord>& publicRooms = {},
        const Vorn::Backend::RoomRecord& myRoom = Vorn::Backend::RoomRecord());
    // Follows the room changes the connection reports.
    void attach(Vorn::Backend::Connection* connection);

    // The user's rooms in list order ("jid", "roomName", "owner"); the whole list with My Room,
    // public rooms and headers; and the filter of it the rooms pane narrows.
    QStandardItemModel* roomsModel() const { return m_Rooms; }
    Vorn::Models::ChatRoomsModel* chatRoomsModel() const { return m_List; }
    Vorn::Models::ChatRoomsFilter* chatRoomsFilter() const { return m_Filter; }
    int roomCount() const;
    const QList<Vorn::Backend::RoomRecord>& publicRooms() const { return m_PublicRooms; }

    // The occupants of a joined room as the service last reported them (empty when not joined).
    QList<Vorn::Backend::OccupantRecord> occupants(const QString& roomJid) const;
    // The room's group chat, handed on with its configuration form; kept while it lives. The chats'
    // side forwards the room's events (join refused, cancelled, kicked) to it.
    void addRoomChat(Vorn::Controllers::XmppChat* chat);
    // Null while the user is not in the room.
    Vorn::Controllers::XmppChat* roomChat(const QString& roomJid) const;

public slots:
    // Asks for the room's configuration form; roomConfigurationReceived or roomRequestFailed follows.
    void requestRoomConfiguration(const QString& roomJid);
    // Asks the service to destroy the room; it leaves the list when the service reports it.
    void destroyRoom(const QString& roomJid);
    // Asks the service for the lists again; the filter's fetchingRooms holds until it answers.
    void fetchRooms();

    // Joins the room; roomJoined follows, or roomJoinFailed (also for a join asked another way:
    // the service reports every refused join).
    void joinRoom(const QString& roomJid, const QString& password = QString());
    void leaveRoom(const QString& roomJid);
    // The answers of the room's password prompt: join again with it, or give the join up.
    void passwordEntered(const QString& roomJid, const QString& password);
    void passwordEnterCanceled(const QString& roomJid);
    // Sends the submitted configuration form; roomConfigurationApplied or roomRequestFailed follows.
    void roomConfigured(const QString& roomJid, const Vorn::Controllers::RoomForm& form);
    // Asks for the room's members; memberListReceived follows.
    void requestRoomMembers(const QString& roomJid);
    void removeParticipantsFromChat(const QString& roomJid, const QStringList& jids);
    // Sends the occupant out of the room; the occupant hears who did it.
    void kickParticipant(const QString& roomJid, const QString& userId);
    // Grants or revokes the occupant's moderator rights.
    void promoteParticipant(const QString& roomJid, const QString& address);
    void demoteParticipant(const QString& roomJid, const QString& address);

signals:
    void roomConfigurationReceived(const QString& roomJid, const QVariantMap& form);
    void roomRequestFailed(
        const QString& roomJid, Vorn::Backend::Request::Kind kind, const Vorn::Backend::RequestError& error);
    // The room's configuration form (of type Form); chat is the room's chat when one is known.
    void xmppRoomConfigReceived(
        const QString& roomJid, const Vorn::Controllers::RoomForm& form, Vorn::Controllers::XmppChat* chat);
    void roomConfigurationApplied(const QString& roomJid);
    // Only the owner may edit or destroy a room.
    void roomConfigurationForbidden();
    void roomDestructionFailed(const QString& roomJid);
    void memberListReceived(const QString& roomJid, const QStringList& members);
    void roomJoined(const QString& roomJid);
    void roomJoinFailed(const QString& roomJid, Vorn::Controllers::ChatError::ChatRoomJoinError error);
    // The user gave up a join the room refused.
    void roomJoinCanceled(const QString& roomJid);
    void roomLeft(const QString& roomJid);
    void occupantsChanged(const QString& roomJid);
    // The user was sent out of the room.
    void kickedFromRoom(const QString& roomJid, const QString& kickerName);
    // Someone else was sent out of the room; occupantsChanged follows.
    void occupantKicked(const QString& roomJid, const QString& address);
    // Someone else was banned from the room; occupantsChanged follows.
    void occupantBanned(const QString& roomJid, const QString& address);

private:
    void ask(Vorn::Backend::Request::Kind kind, const QString& roomJid);
    // Sends a room request; failures are logged and reported with roomRequestFailed.
    void sendRoomRequest(Vorn::Backend::Request::Kind kind, const QString& roomJid, const QVariantMap& payload,
        const std::function<void(const QVariant&)>& answered, const QString& secret = QString());
    void attachRoomEvents(Vorn::Backend::Connection* connection);
    void setOccupants(const QString& roomJid, const QList<Vorn::Backend::OccupantRecord>& occupants);
    void removeRoom(const QString& roomJid);
    void appendRoom(const Vorn::Backend::RoomRecord& room);
    // The listed room shows the name its configuration gave it; an empty name changes nothing.
    void renameRoom(const QString& roomJid, const QString& name);
    QList<Vorn::Backend::RoomRecord> userRooms() const;
    // The list the pane shows follows the three sources.
    void refreshList();

    QPointer<Requests::RequestChannel> m_Requests;
    QMetaObject::Connection m_RoomRemoved;
    QMetaObject::Connection m_RoomAdded;
    QMetaObject::Connection m_RoomsListed;
    QList<QMetaObject::Connection> m_RoomEvents;
    QHash<QString, QList<Vorn::Backend::OccupantRecord>> m_Occupants; // by lower-case room jid
    QHash<QString, QPointer<Vorn::Controllers::XmppChat>> m_RoomChats; // by lower-case room jid
    QStandardItemModel* m_Rooms;
    QList<Vorn::Backend::RoomRecord> m_PublicRooms;
    Vorn::Backend::RoomRecord m_MyRoom;
    Vorn::Models::ChatRoomsModel* m_List;
    Vorn::Models::ChatRoomsFilter* m_Filter;
};

} // namespace Controllers
} // namespace Vorn
