#pragma once

#include "vorn/backend/occupant_record.h"
#include "vorn/sim/backend_names.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace Vorn {
namespace Sim {

// The rooms of the rooms domain as every account sees them: who may join, who is in, their
// settings and their occupants' talk, read from the fixture's room entries (the first account
// naming a room sets it up). The rooms domain owns it and answers the requests that change them.
class RoomStates
{
public:
    struct Room
    {
        QString jid;
        QString name;
        QString description;
        QString owner; // the account user that owns it; empty for none
        QString password;
        bool membersOnly = false;
        bool persistent = true;
        int history = 0;
        QStringList members;
        QStringList banned;
        QStringList moderators;
        QList<OccupantRecord> occupants;
        QList<QVariantMap> talk;
        int talkEveryMs = 20000;
        int nextLine = 0;
        bool talking = false;
        // Made by CreateRoom and not configured yet: its owner's chat in it is a new room's.
        bool unconfigured = false;

        // The occupant's index by address (case ignored); -1 for none.
        int occupantIndex(const QString& address) const;
        // Owner, Moderator or Member, as an occupant of the user (an account user or address).
        int affiliationOf(const QString& user) const;
        // The configuration form's values.
        QVariantMap configuration() const;
    };

    // Sets up the fixture's rooms not set up yet; owner: the account user whose own rooms they
    // are (an "owner" entry then makes the user the owner), empty for public rooms.
    void read(const QString& owner, const QJsonValue& rooms);
    // A room made now, by its jid.
    Room& add(const QString& jid);
    Room* find(const QString& jid);
    const Room* find(const QString& jid) const;
    std::optional<Room> take(const QString& jid);

    // The room's settings as the service keeps them: the configuration, "password", "members" and
    // "moderators"; empty for an unknown room.
    QVariantMap settings(const QString& jid) const;
    QList<QVariantMap> talk(const QString& jid) const;
    // Every room with talk.
    QStringList talkingRooms() const;

private:
    QHash<QString, Room> m_Rooms; // by lower-case jid
};

} // namespace Sim
} // namespace Vorn
