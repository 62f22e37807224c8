#pragma once

#include "vorn/backend/room_record.h"

#include <QAbstractListModel>
#include <QList>

namespace Vorn {
namespace Models {

// The rooms list as the rooms pane shows it: a "My Room" header and the user's My Room, then an
// "All Rooms" header, the user's rooms and the public rooms. A header shows only with rooms under it.
class ChatRoomsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles {
        JidRole = Qt::UserRole + 1,
        RoomNameRole, // the name the service gives; a header's is empty
        OwnerRole,
        TypeRole, // Type
        RoomTypeRole, // RoomType; a header's is that of the rooms under it
        DescriptionRole,
    };
    Q_ENUM(Roles)

    enum Type {
        TypeRoom = 0,
        TypeGroup = 1,
    };
    Q_ENUM(Type)

    enum RoomType {
        MyRoom = 0,
        UserRoom = 1,
        PublicRoom = 2,
    };
    Q_ENUM(RoomType)

    explicit ChatRoomsModel(QObject* parent = nullptr);

    // Replaces every row; a My Room without jid is none.
    void setRooms(const Vorn::Backend::RoomRecord& myRoom, const QList<Vorn::Backend::RoomRecord>& rooms,
        const QList<Vorn::Backend::RoomRecord>& publicRooms);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row
    {
        Type type;
        RoomType roomType;
        Vorn::Backend::RoomRecord room;
    };

    QList<Row> m_Rows;
};

} // namespace Models
} // namespace Vorn
