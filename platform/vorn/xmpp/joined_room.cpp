#include "vorn/xmpp/joined_room.h"

#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/room_archive.h"

#include <QUuid>

namespace Vorn {
namespace Xmpp {

using Backend::RequestError;

RequestError::Code JoinedRoom::refusalOf(const QString& condition) const
{
    if (condition == QLatin1String("not-authorized"))
        return password.isEmpty() ? RequestError::PasswordRequired : RequestError::WrongPassword;
    if (condition == QLatin1String("registration-required"))
        return RequestError::MembersOnly;
    if (condition == QLatin1String("forbidden"))
        return RequestError::Banned;
    if (condition == QLatin1String("item-not-found"))
        return RequestError::NotFound;
    return RequestError::Refused;
}

Backend::ChatMessageRecord JoinedRoom::lineOf(
    const MucMessage& message, const RoomOccupants::View& view, int session) const
{
    Backend::ChatMessageRecord line;
    // The archive's id for the line, from a room whose server strips those an occupant makes up.
    line.id = view.trusted && !message.stanzaId.isEmpty()
        ? RoomArchive::lineId(jid, message.stanzaId)
        : QStringLiteral("room-") + QUuid::createUuid().toString(QUuid::Id128);
    line.session = session;
    line.chat = jid;
    const RoomOccupants::Occupant* occupant = occupants.find(message.nick);
    line.from = occupant && !message.delayed ? RoomOccupants::addressOf(view, *occupant)
                                             : jid + QLatin1Char('/') + message.nick;
    line.fromName = message.nick;
    line.text = message.body;
    line.time = message.time;
    line.incoming = message.delayed || message.nick != nick;
    return line;
}

} // namespace Xmpp
} // namespace Vorn
