#include "vorn/sim/rooms_domain.h"

#include "vorn/sim/connection.h"
#include "vorn/sim/sign_in_result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

namespace {

const QString JidKey = QStringLiteral("jid");

} // namespace

RoomsDomain::RoomsDomain(Service& service)
    : Domain(service)
{
}

QList<Request::Kind> RoomsDomain::kinds() const
{
    return {Request::JoinRoom, Request::RequestRoomConfiguration, Request::DestroyRoom};
}

bool RoomsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    QList<RoomRecord> rooms;
    const QJsonArray list = account.value(QLatin1String("rooms")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject object = value.toObject();
        RoomRecord room;
        room.jid = object.value(QLatin1String("jid")).toString().trimmed();
        const bool duplicate = std::any_of(rooms.cbegin(), rooms.cend(),
            [&room](const RoomRecord& other) { return other.jid.compare(room.jid, Qt::CaseInsensitive) == 0; });
        if (room.jid.isEmpty() || duplicate) {
            if (error)
                *error = QStringLiteral("account %1: a room without a \"jid\" of its own").arg(user);
            return false;
        }
        room.name = object.value(QLatin1String("name")).toString(room.jid);
        room.description = object.value(QLatin1String("description")).toString();
        room.owner = object.value(QLatin1String("owner")).toBool(false);
        rooms.append(room);
    }
    m_Rooms.insert(user, rooms);
    return true;
}

int RoomsDomain::find(const QString& user, const QString& jid) const
{
    const QList<RoomRecord> list = m_Rooms.value(accountUser(user));
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).jid.compare(jid.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Domain::Answer RoomsDomain::handle(const QString& user, const Request& request)
{
    if (!kinds().contains(request.kind))
        return Domain::handle(user, request);
    // A room joined from a contact's action names it among the parties' addresses.
    QString named = request.payload.value(JidKey).toString();
    if (named.isEmpty())
        named = request.payload.value(QStringLiteral("addresses")).toStringList().value(0);
    const int index = find(user, named);
    if (index < 0)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such room"))};
    const QString name = accountUser(user);
    const RoomRecord room = m_Rooms.value(name).at(index);
    if (request.kind == Request::JoinRoom)
        return {room.jid, RequestError()};
    if (!room.owner)
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("not the room's owner"))};
    if (request.kind == Request::RequestRoomConfiguration) {
        const QVariantMap form {
            {JidKey, room.jid}, {QStringLiteral("name"), room.name}, {QStringLiteral("description"), room.description}};
        return {form, RequestError()};
    }
    m_Rooms[name].removeAt(index);
    const QString jid = room.jid;
    tell(name, [jid](Connection* connection) { emit connection->roomRemoved(jid); });
    return {jid, RequestError()};
}

void RoomsDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.rooms = rooms(user);
}

} // namespace Sim
} // namespace Vorn
