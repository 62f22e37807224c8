#include "vorn/xmpp/joined_room.h"

#include "vorn/backend/utils/text_direction.h"
#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/room_archive.h"

#include <QUuid>
#include <QXmppUtils.h>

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

void JoinedRoom::date(MucMessage& message, const QDateTime& now)
{
    const int window = MessageTimes::SenderStampWindowSecs;
    const bool stamped = message.stamp.isValid();
    const bool roomsOwn = QXmppUtils::jidToBareJid(message.stampedBy).compare(jid, Qt::CaseInsensitive) == 0
        && QXmppUtils::jidToResource(message.stampedBy).isEmpty();
    message.delayed = historyComing && stamped && roomsOwn;
    if (message.delayed)
        message.time = qMin(message.stamp.toUTC(), now);
    else if (stamped && qAbs(message.stamp.secsTo(now)) <= window)
        message.time = message.stamp.toUTC();
    else
        message.time = now;
    if (message.hasSubject || !stamped)
        historyComing = false;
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
    line.fromName = Utils::withoutReordering(message.nick);
    line.text = message.body;
    line.time = message.time;
    line.incoming = message.delayed || message.nick != nick;
    return line;
}

} // namespace Xmpp
} // namespace Vorn
