/*
 * Keeps a room's occupants by nickname and translates between nicknames and the addresses the
 * platform uses. Presences feed update(), records() reports the occupants outward, and nickOf()
 * leads from a reported address back to the nickname. Both directions go through addressOf(), so
 * an address finds its occupant again only under a view with the same user and trust.
 */
#include "vorn/xmpp/room_occupants.h"

#include "vorn/backend/utils/text_direction.h"

namespace Vorn {
namespace Xmpp {

using Backend::OccupantRecord;

void RoomOccupants::update(const QString& nick, const QString& realJid, const QString& role, const QString& affiliation)
{
    // Creates the entry on an occupant's first presence; later ones overwrite role and affiliation
    // even with empty values.
    Occupant& occupant = m_ByNick[nick];
    occupant.nick = nick;
    if (!realJid.isEmpty())
        occupant.realJid = realJid;
    occupant.role = role;
    occupant.affiliation = affiliation;
}

const RoomOccupants::Occupant* RoomOccupants::find(const QString& nick) const
{
    const auto it = m_ByNick.constFind(nick);
    return it == m_ByNick.constEnd() ? nullptr : &it.value();
}

QString RoomOccupants::ownerNick() const
{
    // The map runs in nickname order, so of several owners the first by nickname is returned.
    for (const Occupant& occupant : m_ByNick) {
        if (occupant.affiliation == QLatin1String("owner"))
            return occupant.nick;
    }
    return QString();
}

QString RoomOccupants::nickOf(const View& view, const QString& occupant) const
{
    for (const Occupant& candidate : m_ByNick) {
        // Addresses match in any case, nicknames only exactly.
        if (addressOf(view, candidate).compare(occupant, Qt::CaseInsensitive) == 0 || candidate.nick == occupant)
            return candidate.nick;
    }
    return QString();
}

// For nickname ann in r@h with real address a@x, a trusted view gives a@x and an untrusted one
// r@h/ann. The user's own nickname is checked first, so trust plays no part there.
QString RoomOccupants::addressOf(const View& view, const Occupant& occupant)
{
    if (occupant.nick == view.userNick)
        return view.userJid;
    // Where the room hides who someone is, or is not believed, the occupant is known by the room's
    // address for them.
    return occupant.realJid.isEmpty() || !view.trusted ? view.room + QLatin1Char('/') + occupant.nick
                                                       : occupant.realJid;
}

QList<OccupantRecord> RoomOccupants::records(const View& view) const
{
    QList<OccupantRecord> records;
    for (const Occupant& occupant : m_ByNick) {
        OccupantRecord record;
        record.address = addressOf(view, occupant);
        record.name = Utils::withoutReordering(occupant.nick);
        // Owner is tested first, since an owner may hold the moderator role as well.
        if (occupant.affiliation == QLatin1String("owner"))
            record.affiliation = OccupantRecord::Owner;
        else if (occupant.role == QLatin1String("moderator") || occupant.affiliation == QLatin1String("admin"))
            record.affiliation = OccupantRecord::Moderator;
        records << record;
    }
    return records;
}

} // namespace Xmpp
} // namespace Vorn
