#include "vorn/controllers/xmpp_chat_controller.h"

#include "vorn/models/chat_rooms_filter.h"
#include "vorn/sessions/request_channel.h"
#include "vorn/sim/connection.h"
#include "zu/core/logging/logging.h"

#include <QStandardItemModel>

namespace Vorn {
namespace Controllers {

XmppChatController::XmppChatController(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Rooms(new QStandardItemModel(this))
    , m_Filter(new Vorn::Models::ChatRoomsFilter(this))
{
    m_Rooms->setItemRoleNames({{JidRole, "jid"}, {RoomNameRole, "roomName"}, {OwnerRole, "owner"}});
    m_Filter->setSourceModel(m_Rooms);
    m_Filter->setFilterRole(RoomNameRole);
}

void XmppChatController::load(const QList<Vorn::Sim::RoomRecord>& rooms)
{
    m_Rooms->clear();
    for (const Vorn::Sim::RoomRecord& room : rooms) {
        auto* item = new QStandardItem(room.name);
        item->setData(room.jid, JidRole);
        item->setData(room.name, RoomNameRole);
        item->setData(room.owner, OwnerRole);
        item->setEditable(false);
        m_Rooms->appendRow(item);
    }
}

void XmppChatController::attach(Vorn::Sim::Connection* connection)
{
    disconnect(m_RoomRemoved);
    if (connection)
        m_RoomRemoved = connect(connection, &Vorn::Sim::Connection::roomRemoved, this, &XmppChatController::removeRoom);
}

int XmppChatController::roomCount() const
{
    return m_Rooms->rowCount();
}

void XmppChatController::requestRoomConfiguration(const QString& roomJid)
{
    ask(Vorn::Sim::Request::RequestRoomConfiguration, roomJid);
}

void XmppChatController::destroyRoom(const QString& roomJid)
{
    ask(Vorn::Sim::Request::DestroyRoom, roomJid);
}

void XmppChatController::ask(Vorn::Sim::Request::Kind kind, const QString& roomJid)
{
    const auto failed = [this, kind, roomJid](const Vorn::Sim::RequestError& error) {
        ZU_LOG_WARNING << Vorn::Sim::Request::kindName(kind) << " refused for " << roomJid << ": " << error.text;
        emit roomRequestFailed(roomJid, kind, error);
    };
    if (!m_Requests) {
        failed(Vorn::Sim::RequestError(Vorn::Sim::RequestError::Unavailable));
        return;
    }
    m_Requests->send(
        kind, {{QStringLiteral("jid"), roomJid}}, this,
        [this, kind, roomJid](const QVariant& result) {
            if (kind == Vorn::Sim::Request::RequestRoomConfiguration)
                emit roomConfigurationReceived(roomJid, result.toMap());
        },
        failed);
}

void XmppChatController::removeRoom(const QString& roomJid)
{
    for (int row = 0; row < m_Rooms->rowCount(); ++row) {
        if (m_Rooms->item(row)->data(JidRole).toString().compare(roomJid, Qt::CaseInsensitive) == 0) {
            m_Rooms->removeRow(row);
            return;
        }
    }
}

} // namespace Controllers
} // namespace Vorn
