/*
 * Flattens My Room, the user's rooms and the public rooms into one list in which headers are rows
 * of their own. setRooms rebuilds that list inside a model reset, so views and proxies read
 * everything again, and data serves headers and rooms alike from the same row type.
 */
#include "vorn/models/chat_rooms_model.h"

namespace Vorn {
namespace Models {

ChatRoomsModel::ChatRoomsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ChatRoomsModel::setRooms(const Vorn::Backend::RoomRecord& myRoom, const QList<Vorn::Backend::RoomRecord>& rooms,
    const QList<Vorn::Backend::RoomRecord>& publicRooms)
{
    const int before = m_Rows.size();
    beginResetModel();
    m_Rows.clear();
    if (!myRoom.jid.isEmpty()) {
        m_Rows.append({TypeGroup, MyRoom, Vorn::Backend::RoomRecord()});
        m_Rows.append({TypeRoom, MyRoom, myRoom});
    }
    // Public rooms share the header of the user's rooms, so either list alone brings it: no My
    // Room, no user's rooms and 2 public rooms make 1 + 2 = 3 rows.
    if (!rooms.isEmpty() || !publicRooms.isEmpty())
        m_Rows.append({TypeGroup, UserRoom, Vorn::Backend::RoomRecord()});
    for (const Vorn::Backend::RoomRecord& room : rooms)
        m_Rows.append({TypeRoom, UserRoom, room});
    for (const Vorn::Backend::RoomRecord& room : publicRooms)
        m_Rows.append({TypeRoom, PublicRoom, room});
    endResetModel();
    // Sent after the reset has ended, so a handler reads the new size; other rooms in the same
    // number are told by the reset alone.
    if (before != m_Rows.size())
        emit countChanged();
}

int ChatRoomsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ChatRoomsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& row = m_Rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case RoomNameRole:
        return row.room.name;
    case JidRole:
        return row.room.jid;
    case OwnerRole:
        return row.room.owner;
    case TypeRole:
        return row.type;
    case RoomTypeRole:
        return row.roomType;
    case DescriptionRole:
        return row.room.description;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ChatRoomsModel::roleNames() const
{
    return {{JidRole, "jid"}, {RoomNameRole, "roomName"}, {OwnerRole, "owner"}, {TypeRole, "type"},
        {RoomTypeRole, "roomType"}, {DescriptionRole, "description"}};
}

} // namespace Models
} // namespace Vorn
