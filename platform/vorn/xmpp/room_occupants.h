#pragma once

#include "vorn/backend/occupant_record.h"

#include <QList>
#include <QMap>
#include <QString>

namespace Vorn {
namespace Xmpp {

// Who is in a room, by nickname, as the room's presences tell, and how the platform knows each:
// the user by the user's own address, anyone else by the real address the room tells where the
// room is believed (see RoomsDomain), else by the room's address for them (room/nick).
class RoomOccupants
{
public:
    struct Occupant
    {
        QString nick;
        QString realJid; // empty where the room hides it
        QString role;
        QString affiliation;
    };

    // The room as the user is in it, for the addresses.
    struct View
    {
        QString room;
        QString userNick;
        QString userJid;
        bool trusted = false;
    };

    // As an occupant's presence tells; an address told before stays when the presence tells none.
    void update(const QString& nick, const QString& realJid, const QString& role, const QString& affiliation);
    Occupant take(const QString& nick) { return m_ByNick.take(nick); }
    void remove(const QString& nick) { m_ByNick.remove(nick); }
    const Occupant* find(const QString& nick) const;
    // The nickname of the room's owner (one of them); empty when none is in.
    QString ownerNick() const;
    // The nickname of the occupant the platform knows by the address, or of the nickname given; empty
    // for none.
    QString nickOf(const View& view, const QString& occupant) const;

    static QString addressOf(const View& view, const Occupant& occupant);
    QList<Vorn::Backend::OccupantRecord> records(const View& view) const;

private:
    QMap<QString, Occupant> m_ByNick;
};

} // namespace Xmpp
} // namespace Vorn
