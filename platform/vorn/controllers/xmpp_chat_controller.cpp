/*
 * Keeps the user's rooms, the public rooms and My Room as three sources and builds the shown list
 * from them. Rooms arrive either from the connection's signals, once attach() has been called, or
 * from the answer to fetchRooms(). Each of these changes edits a source first and then calls
 * refreshList(), which hands all three to m_List, with m_Filter narrowing the result. Destroying a
 * room only sends a request: the sources change when the connection reports the removal.
 */
#include "vorn/controllers/xmpp_chat_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/models/chat_rooms_model.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QStandardItemModel>

#include <algorithm>

namespace Vorn {
namespace Controllers {

// The three models are children of this controller and go with it. The request channel is only
// watched: m_Requests turns null if the channel is destroyed first.
XmppChatController::XmppChatController(Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Rooms(new QStandardItemModel(this))
    , m_List(new Vorn::Models::ChatRoomsModel(this))
    , m_Filter(new Vorn::Models::ChatRoomsFilter(this))
{
    // Code may read either model with the same role numbers (257, 258 and 259), so the build stops
    // if one enum is reordered without the other.
    static_assert(int(JidRole) == int(Vorn::Models::ChatRoomsModel::JidRole)
            && int(RoomNameRole) == int(Vorn::Models::ChatRoomsModel::RoomNameRole)
            && int(OwnerRole) == int(Vorn::Models::ChatRoomsModel::OwnerRole),
        "the rooms and the list read alike");
    // These names replace the model's default ones, so by name only these three roles can be read.
    m_Rooms->setItemRoleNames({{JidRole, "jid"}, {RoomNameRole, "roomName"}, {OwnerRole, "owner"}});
    m_Filter->setSourceModel(m_List);
    ZU_CONNECT(m_Filter, &Vorn::Models::ChatRoomsFilter::fetchRoomsRequested, this, &XmppChatController::fetchRooms);
}

// Replaces all three sources. A caller with no news of My Room must pass m_MyRoom back, because
// the default argument is an empty record and would overwrite it.
void XmppChatController::load(const QList<Vorn::Backend::RoomRecord>& rooms,
    const QList<Vorn::Backend::RoomRecord>& publicRooms, const Vorn::Backend::RoomRecord& myRoom)
{
    m_Rooms->clear();
    for (const Vorn::Backend::RoomRecord& room : rooms)
        appendRoom(room);
    m_PublicRooms = publicRooms;
    m_MyRoom = myRoom;
    refreshList();
}

// Adds the row only. The caller runs refreshList() afterwards, which lets load() add many rooms
// and rebuild the list once.
void XmppChatController::appendRoom(const Vorn::Backend::RoomRecord& room)
{
    auto* item = new QStandardItem(room.name);
    item->setData(room.jid, JidRole);
    item->setData(room.name, RoomNameRole);
    item->setData(room.owner, OwnerRole);
    // The description has no role of its own; userRooms() reads it back from the tooltip.
    item->setData(room.description, Qt::ToolTipRole);
    item->setEditable(false);
    m_Rooms->appendRow(item);
}

// The item model is the only store of the user's rooms, so records are rebuilt from its roles. A
// field that appendRoom() does not write is lost here.
QList<Vorn::Backend::RoomRecord> XmppChatController::userRooms() const
{
    QList<Vorn::Backend::RoomRecord> rooms;
    for (int row = 0; row < m_Rooms->rowCount(); ++row) {
        const QStandardItem* item = m_Rooms->item(row);
        Vorn::Backend::RoomRecord room;
        room.jid = item->data(JidRole).toString();
        room.name = item->data(RoomNameRole).toString();
        room.owner = item->data(OwnerRole).toBool();
        room.description = item->data(Qt::ToolTipRole).toString();
        rooms.append(room);
    }
    return rooms;
}

void XmppChatController::renameRoom(const QString& roomJid, const QString& name)
{
    if (name.isEmpty())
        return;
    for (int row = 0; row < m_Rooms->rowCount(); ++row) {
        QStandardItem* item = m_Rooms->item(row);
        if (item->data(JidRole).toString().compare(roomJid, Qt::CaseInsensitive) == 0) {
            // The text is what a view displays, while RoomNameRole is what userRooms() passes to
            // the list, so both have to change.
            item->setText(name);
            item->setData(name, RoomNameRole);
            refreshList();
            return;
        }
    }
}

void XmppChatController::refreshList()
{
    m_List->setRooms(m_MyRoom, userRooms(), m_PublicRooms);
}

// Old connections are dropped first, so attaching again never applies a report twice. A null
// connection just detaches.
void XmppChatController::attach(Vorn::Backend::Connection* connection)
{
    disconnect(m_RoomRemoved);
    disconnect(m_RoomAdded);
    disconnect(m_RoomsListed);
    attachRoomEvents(connection);
    if (connection) {
        m_RoomsListed = connect(connection, &Vorn::Backend::Connection::roomsListed, this,
            [this](const QList<Vorn::Backend::RoomRecord>& rooms, const QList<Vorn::Backend::RoomRecord>& publicRooms) {
                // This report carries no My Room, so the present one is kept.
                load(rooms, publicRooms, m_MyRoom);
            });
        m_RoomRemoved
            = connect(connection, &Vorn::Backend::Connection::roomRemoved, this, &XmppChatController::removeRoom);
        m_RoomAdded = connect(
            connection, &Vorn::Backend::Connection::roomAdded, this, [this](const Vorn::Backend::RoomRecord& room) {
                appendRoom(room);
                refreshList();
            });
    }
}

void XmppChatController::fetchRooms()
{
    if (!m_Requests)
        return;
    // Set only once a channel is known to exist, since nothing but the two callbacks below clears
    // it again.
    m_Filter->setFetchingRooms(true);
    m_Requests->send(
        Vorn::Backend::Request::ListRooms, {}, this,
        [this](const QVariant& result) {
            const QVariantMap lists = result.toMap();
            m_Filter->setFetchingRooms(false);
            // A key absent from the answer reads as an empty list and empties that source.
            load(lists.value(QStringLiteral("rooms")).value<QList<Vorn::Backend::RoomRecord>>(),
                lists.value(QStringLiteral("publicRooms")).value<QList<Vorn::Backend::RoomRecord>>(), m_MyRoom);
        },
        [this](const Vorn::Backend::RequestError& error) {
            // The list stays as the service last reported it.
            ZU_LOG_WARNING << "Rooms list refused: " << error.text;
            m_Filter->setFetchingRooms(false);
        });
}

int XmppChatController::roomCount() const
{
    return m_Rooms->rowCount();
}

void XmppChatController::requestRoomConfiguration(const QString& roomJid)
{
    ask(Vorn::Backend::Request::RequestRoomConfiguration, roomJid);
}

void XmppChatController::destroyRoom(const QString& roomJid)
{
    ask(Vorn::Backend::Request::DestroyRoom, roomJid);
}

// Shared by configuration and destruction. Only a configuration answer is used, and it goes out
// twice: as the raw map, then as a RoomForm with the room's chat, which may be null.
void XmppChatController::ask(Vorn::Backend::Request::Kind kind, const QString& roomJid)
{
    sendRoomRequest(kind, roomJid, {{QStringLiteral("jid"), roomJid}}, [this, kind, roomJid](const QVariant& result) {
        if (kind != Vorn::Backend::Request::RequestRoomConfiguration)
            return;
        const QVariantMap configuration = result.toMap();
        emit roomConfigurationReceived(roomJid, configuration);
        emit xmppRoomConfigReceived(roomJid, RoomForm::of(configuration), roomChat(roomJid));
    });
}

void XmppChatController::removeRoom(const QString& roomJid)
{
    const auto same = [&roomJid](const QString& jid) { return jid.compare(roomJid, Qt::CaseInsensitive) == 0; };
    // A destroyed room goes from whichever list shows it.
    bool removed = false;
    // Runs from the last row up because a removal shifts the rows below it: going down, removing
    // row 2 would move row 3 into its place and skip it.
    for (int row = m_Rooms->rowCount() - 1; row >= 0; --row) {
        if (same(m_Rooms->item(row)->data(JidRole).toString())) {
            m_Rooms->removeRow(row);
            removed = true;
        }
    }
    const int publicCount = m_PublicRooms.size();
    m_PublicRooms.erase(std::remove_if(m_PublicRooms.begin(), m_PublicRooms.end(),
                            [&same](const Vorn::Backend::RoomRecord& room) { return same(room.jid); }),
        m_PublicRooms.end());
    // The list is rebuilt only if a row went or the public count fell, for example from 5 to 4.
    if (removed || m_PublicRooms.size() != publicCount)
        refreshList();
}

} // namespace Controllers
} // namespace Vorn
