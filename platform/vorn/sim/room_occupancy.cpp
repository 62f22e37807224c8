/*
 * Applies room requests to the shared RoomStates and tells the signed-in occupants who is present
 * afterwards. The request methods find the room, check the caller where the action needs it,
 * change the occupant or role lists and hand the room to tellOccupants. Joining a room with
 * scripted talk also starts a timer chain in talk, which feeds lines to the chat domain and stops
 * once no occupant maps to an account. The room's talking flag links the two: join sets it, talk
 * clears it.
 */
#include "vorn/sim/room_occupancy.h"

#include "vorn/sim/account.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

const QString JidKey = QStringLiteral("jid");
const QString OccupantKey = QStringLiteral("occupant");

// Falls back to the user name when the account is unknown or has an empty display name.
QString displayNameOf(const DomainHost& host, const QString& user)
{
    const std::optional<Vorn::Sim::Account> account = host.account(user);
    return account && !account->displayName.isEmpty() ? account->displayName : user;
}

RequestError refused(RequestError::Code code, const char* why)
{
    return RequestError(code, QLatin1String(why));
}

} // namespace

RoomOccupancy::RoomOccupancy(DomainHost& host, RoomStates& states)
    : m_Host(host)
    , m_States(states)
{
}

void RoomOccupancy::tellOccupants(const RoomStates::Room& room, const QStringList& alsoTell) const
{
    // Those told who are not in the room (any more) hear it empty.
    QStringList told;
    // The lambda below captures copies, so what it emits doesn't depend on the room staying
    // unchanged.
    const QString jid = room.jid;
    const QList<OccupantRecord> occupants = room.occupants;
    QStringList everyone = alsoTell;
    for (const OccupantRecord& occupant : occupants)
        everyone << occupant.address;
    for (const QString& address : qAsConst(everyone)) {
        // Addresses that map to no account have no connection to tell, and told keeps a user named
        // both in alsoTell and among the occupants from hearing twice.
        const QString name = m_Host.accountUser(address);
        if (name.isEmpty() || told.contains(name))
            continue;
        told << name;
        const QList<OccupantRecord> heard = room.occupantIndex(name) >= 0 ? occupants : QList<OccupantRecord>();
        m_Host.tellSignedIn(
            name, [jid, heard](Connection* connection) { emit connection->roomOccupantsChanged(jid, heard); });
    }
}

Domain::Answer RoomOccupancy::join(const QString& user, const QString& jid, const QString& password)
{
    RoomStates::Room* state = m_States.find(jid);
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "the room no longer exists")};
    const QString name = m_Host.accountUser(user);
    const bool owner = state->affiliationOf(name) == OccupantRecord::Owner;
    // The ban comes first and has no owner exemption, unlike the members-only and password checks
    // after it.
    if (state->banned.contains(name, Qt::CaseInsensitive))
        return {QVariant(), refused(RequestError::Banned, "banned")};
    if (state->membersOnly && !owner && !state->members.contains(name, Qt::CaseInsensitive))
        return {QVariant(), refused(RequestError::MembersOnly, "members only")};
    if (!state->password.isEmpty() && !owner) {
        // An empty password gets its own error, so the client can tell a request for one from a
        // failed attempt.
        if (password.isEmpty())
            return {QVariant(), refused(RequestError::PasswordRequired, "the room asks for a password")};
        if (password != state->password)
            return {QVariant(), refused(RequestError::WrongPassword, "wrong password")};
    }
    OccupantRecord self;
    self.address = name;
    self.name = displayNameOf(m_Host, name);
    self.affiliation = state->affiliationOf(name);
    // Joining again overwrites the record in place: no second entry appears, while name and
    // affiliation are brought up to date.
    const int index = state->occupantIndex(name);
    if (index >= 0)
        state->occupants[index] = self;
    else
        state->occupants << self;
    tellOccupants(*state);
    // The talking flag holds the room to one timer chain. Without it, a second user joining would
    // start another and lines would come twice as often.
    if (!state->talk.isEmpty() && !state->talking) {
        state->talking = true;
        const QString room = state->jid;
        QTimer::singleShot(m_Host.realMs(state->talkEveryMs), m_Host.timerContext(), [this, room] { talk(room); });
    }
    return {state->jid, RequestError()};
}

// Delivers one line to the occupants that have an account, then schedules itself again. It looks
// the room up by jid at each turn because the room may have been removed while the timer ran, and
// then the chain just ends.
void RoomOccupancy::talk(const QString& jid)
{
    RoomStates::Room* state = m_States.find(jid);
    if (!state || state->talk.isEmpty())
        return;
    QStringList users;
    for (const OccupantRecord& occupant : qAsConst(state->occupants)) {
        const QString name = m_Host.accountUser(occupant.address);
        if (!name.isEmpty())
            users << name;
    }
    if (users.isEmpty()) {
        // Quiet until someone joins again.
        state->talking = false;
        return;
    }
    const QVariantMap line = state->talk.at(state->nextLine);
    // Wraps round to the first line: with three lines and nextLine at 2, (2 + 1) % 3 gives 0. The
    // position survives a quiet spell, so talk resumes where it stopped.
    state->nextLine = (state->nextLine + 1) % state->talk.size();
    for (const QString& user : qAsConst(users)) {
        m_Host.chat().receiveRoomMessage(user, state->jid, line.value(QStringLiteral("from")).toString(),
            line.value(QStringLiteral("text")).toString(), line.value(QStringLiteral("name")).toString());
    }
    QTimer::singleShot(m_Host.realMs(state->talkEveryMs), m_Host.timerContext(), [this, jid] { talk(jid); });
}

Domain::Answer RoomOccupancy::leave(const QString& user, const Request& request)
{
    RoomStates::Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    const QString name = m_Host.accountUser(user);
    const int index = state->occupantIndex(name);
    // Leaving a room one isn't in succeeds and tells nobody.
    if (index >= 0) {
        state->occupants.removeAt(index);
        // The leaver is no longer among the occupants, so the name is passed along to get the
        // empty list.
        tellOccupants(*state, {name});
    }
    return {state->jid, RequestError()};
}

Domain::Answer RoomOccupancy::memberRequest(const QString& user, const Request& request)
{
    RoomStates::Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    if (state->affiliationOf(m_Host.accountUser(user)) != OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not the room's owner")};
    if (request.kind == Request::FetchRoomMembers)
        return {state->members, RequestError()};
    QStringList gone;
    for (const QString& member : request.payload.value(QStringLiteral("members")).toStringList()) {
        state->members.removeAll(member);
        // Looked up afresh for each member, since removeAt shifts the later indexes. An occupant
        // recorded as owner stays in the room even if named.
        const int index = state->occupantIndex(member);
        if (index >= 0 && state->occupants.at(index).affiliation != OccupantRecord::Owner) {
            state->occupants.removeAt(index);
            gone << member;
        }
    }
    if (!gone.isEmpty())
        tellOccupants(*state, gone);
    return {state->jid, RequestError()};
}

Domain::Answer RoomOccupancy::kick(const QString& user, const Request& request)
{
    RoomStates::Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    const QString name = m_Host.accountUser(user);
    // The comparison leans on the order of the affiliation values: anything below Moderator is
    // turned away.
    if (state->affiliationOf(name) < OccupantRecord::Moderator)
        return {QVariant(), refused(RequestError::Refused, "only moderators kick")};
    const int index = state->occupantIndex(request.payload.value(OccupantKey).toString());
    if (index < 0)
        return {QVariant(), refused(RequestError::NotFound, "not in the room")};
    // Copied, because removeAt would leave a reference to the entry dangling.
    const OccupantRecord kicked = state->occupants.at(index);
    if (kicked.affiliation == OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "the owner stays")};
    state->occupants.removeAt(index);
    const QString kicker = displayNameOf(m_Host, name);
    const QString jid = state->jid;
    const QString kickedUser = m_Host.accountUser(kicked.address);
    if (!kickedUser.isEmpty())
        m_Host.tellSignedIn(
            kickedUser, [jid, kicker](Connection* connection) { emit connection->kickedFromRoom(jid, kicker); });
    const QString address = kicked.address;
    for (const OccupantRecord& occupant : qAsConst(state->occupants)) {
        const QString occupantUser = m_Host.accountUser(occupant.address);
        if (!occupantUser.isEmpty())
            m_Host.tellSignedIn(occupantUser,
                [jid, address](Connection* connection) { emit connection->roomOccupantKicked(jid, address); });
    }
    // The kicked user isn't passed here and so gets kickedFromRoom but no empty occupant list.
    tellOccupants(*state);
    return {jid, RequestError()};
}

Domain::Answer RoomOccupancy::setModerator(const QString& user, const Request& request)
{
    RoomStates::Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    if (state->affiliationOf(m_Host.accountUser(user)) != OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not the room's owner")};
    const QString occupant = request.payload.value(OccupantKey).toString().trimmed();
    if (occupant.isEmpty() || state->affiliationOf(occupant) == OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not a member to change")};
    const bool moderator = request.payload.value(QStringLiteral("moderator")).toBool();
    // Removing first avoids a duplicate when the occupant is already a moderator, and doubles as
    // the demotion.
    state->moderators.removeAll(occupant);
    if (moderator)
        state->moderators << occupant;
    // The role is kept in two places: moderators decides the affiliation at the next join, while
    // the occupant record is what the room sees now. For someone absent just the former changes.
    const int index = state->occupantIndex(occupant);
    if (index >= 0)
        state->occupants[index].affiliation = moderator ? OccupantRecord::Moderator : OccupantRecord::Member;
    tellOccupants(*state);
    return {state->jid, RequestError()};
}

} // namespace Sim
} // namespace Vorn
