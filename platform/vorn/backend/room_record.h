#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace Vorn {
namespace Backend {

// A chat room of the user's rooms list as the service holds it.
struct RoomRecord
{
    QString jid;
    QString name;
    QString description;
    bool owner = false; // the user owns it: may configure and destroy it

    bool operator==(const RoomRecord& other) const
    {
        return jid == other.jid && name == other.name && description == other.description && owner == other.owner;
    }
};

} // namespace Backend
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Backend::RoomRecord)
