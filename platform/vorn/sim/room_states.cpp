/*
 * Holds the rooms that the accounts share, in a map keyed by lower-case jid. read merges an
 * account's fixture rooms into it: the first description of a room fills it in, and later ones can
 * add no more than an owner. Lookups trim and lower-case the jid, so callers may pass it in any
 * case. The Room methods derive indexes, roles and settings from the stored fields.
 */
#include "vorn/sim/room_states.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

// Entries that are blank or not strings are dropped and the rest trimmed, so [" a ", "", 7] gives
// ["a"]. A value that is no array gives an empty list.
QStringList addresses(const QJsonValue& value)
{
    QStringList result;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.toString().trimmed().isEmpty())
            result << entry.toString().trimmed();
    }
    return result;
}

} // namespace

int RoomStates::Room::occupantIndex(const QString& address) const
{
    for (int i = 0; i < occupants.size(); ++i) {
        if (occupants.at(i).address.compare(address.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int RoomStates::Room::affiliationOf(const QString& user) const
{
    // A room without an owner has an empty owner string, which would match an empty user but for
    // the first test. Ownership wins over a place in moderators.
    if (!user.isEmpty() && owner.compare(user, Qt::CaseInsensitive) == 0)
        return OccupantRecord::Owner;
    return moderators.contains(user, Qt::CaseInsensitive) ? OccupantRecord::Moderator : OccupantRecord::Member;
}

// Says whether a password is set but not what it is; settings adds the password itself.
QVariantMap RoomStates::Room::configuration() const
{
    return {{QStringLiteral("jid"), jid}, {QStringLiteral("name"), name}, {QStringLiteral("description"), description},
        {QStringLiteral("public"), true}, {QStringLiteral("persistent"), persistent},
        {QStringLiteral("passwordProtected"), !password.isEmpty()}, {QStringLiteral("membersOnly"), membersOnly},
        {QStringLiteral("history"), history}};
}

void RoomStates::read(const QString& owner, const QJsonValue& rooms)
{
    for (const QJsonValue& entry : rooms.toArray()) {
        const QJsonObject object = entry.toObject();
        const QString jid = object.value(QLatin1String("jid")).toString().trimmed();
        // The subscript creates a blank room when the key is new, and an empty jid field marks it
        // as such below.
        Room& room = m_Rooms[jid.toLower()];
        // Runs before the skip so that a later account can still claim a room already read. The
        // first claim stands.
        if (!owner.isEmpty() && room.owner.isEmpty() && object.value(QLatin1String("owner")).toBool(false))
            room.owner = owner;
        if (!room.jid.isEmpty())
            continue;
        room.jid = jid;
        room.name = object.value(QLatin1String("name")).toString(jid);
        room.description = object.value(QLatin1String("description")).toString();
        room.password = object.value(QLatin1String("password")).toString();
        room.membersOnly = object.value(QLatin1String("private")).toBool(false);
        room.history = object.value(QLatin1String("history")).toInt(0);
        room.members = addresses(object.value(QLatin1String("members")));
        room.banned = addresses(object.value(QLatin1String("banned")));
        for (const QJsonValue& value : object.value(QLatin1String("occupants")).toArray()) {
            const QJsonObject occupant = value.toObject();
            OccupantRecord record;
            record.address = occupant.value(QLatin1String("address")).toString().trimmed();
            record.name = occupant.value(QLatin1String("name")).toString(record.address);
            if (occupant.value(QLatin1String("moderator")).toBool(false)) {
                record.affiliation = OccupantRecord::Moderator;
                room.moderators << record.address;
            }
            if (!record.address.isEmpty() && room.occupantIndex(record.address) < 0)
                room.occupants << record;
        }
        // Intervals under 100 ms are raised, so 20 becomes 100; a missing value starts from the
        // room's default.
        room.talkEveryMs = qMax(100, object.value(QLatin1String("talkEveryMs")).toInt(room.talkEveryMs));
        for (const QJsonValue& value : object.value(QLatin1String("talk")).toArray()) {
            const QJsonObject line = value.toObject();
            const QString from = line.value(QLatin1String("from")).toString();
            // The occupants must be read by now, as the speaker's display name comes from their
            // records. A speaker who isn't among them is shown by the from text.
            const int index = room.occupantIndex(from);
            room.talk << QVariantMap {{QStringLiteral("from"), from},
                {QStringLiteral("name"), index >= 0 ? room.occupants.at(index).name : from},
                {QStringLiteral("text"), line.value(QLatin1String("text")).toString()}};
        }
    }
}

RoomStates::Room& RoomStates::add(const QString& jid)
{
    // An existing room is returned as it is; a new one comes back blank for the caller to fill,
    // jid included.
    return m_Rooms[jid.toLower()];
}

RoomStates::Room* RoomStates::find(const QString& jid)
{
    auto it = m_Rooms.find(jid.trimmed().toLower());
    return it == m_Rooms.end() ? nullptr : &it.value();
}

const RoomStates::Room* RoomStates::find(const QString& jid) const
{
    auto it = m_Rooms.constFind(jid.trimmed().toLower());
    return it == m_Rooms.constEnd() ? nullptr : &it.value();
}

std::optional<RoomStates::Room> RoomStates::take(const QString& jid)
{
    const Room* state = find(jid);
    if (!state)
        return std::nullopt;
    // Copied before the removal, which destroys the room that state points to.
    const Room gone = *state;
    m_Rooms.remove(jid.trimmed().toLower());
    return gone;
}

QVariantMap RoomStates::settings(const QString& jid) const
{
    const Room* state = find(jid);
    if (!state)
        return {};
    QVariantMap settings = state->configuration();
    settings.insert(QStringLiteral("password"), state->password);
    settings.insert(QStringLiteral("members"), state->members);
    settings.insert(QStringLiteral("moderators"), state->moderators);
    return settings;
}

QList<QVariantMap> RoomStates::talk(const QString& jid) const
{
    const Room* state = find(jid);
    return state ? state->talk : QList<QVariantMap>();
}

QStringList RoomStates::talkingRooms() const
{
    QStringList result;
    for (const Room& state : m_Rooms) {
        if (!state.talk.isEmpty())
            result << state.jid;
    }
    return result;
}

} // namespace Sim
} // namespace Vorn
