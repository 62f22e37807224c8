// The rooms domain's requests on the rooms as every account sees them: joining, leaving, the
// configuration, members, kicks and moderators, and the occupants' talk.
#include "vorn/sim/account.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/rooms_domain.h"

#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

const QString JidKey = QStringLiteral("jid");
const QString OccupantKey = QStringLiteral("occupant");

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

void RoomsDomain::tellOccupants(const Room& room, const QStringList& alsoTell) const
{
    // Those told who are not in the room (any more) hear it empty.
    QStringList told;
    const QString jid = room.jid;
    const QList<OccupantRecord> occupants = room.occupants;
    QStringList everyone = alsoTell;
    for (const OccupantRecord& occupant : occupants)
        everyone << occupant.address;
    for (const QString& address : qAsConst(everyone)) {
        const QString name = accountUser(address);
        if (name.isEmpty() || told.contains(name))
            continue;
        told << name;
        const QList<OccupantRecord> heard = room.occupantIndex(name) >= 0 ? occupants : QList<OccupantRecord>();
        tell(name, [jid, heard](Connection* connection) { emit connection->roomOccupantsChanged(jid, heard); });
    }
}

Domain::Answer RoomsDomain::join(const QString& user, const QString& jid, const QString& password)
{
    Room* state = m_States.find(jid);
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "the room no longer exists")};
    const QString name = accountUser(user);
    const bool owner = state->affiliationOf(name) == OccupantRecord::Owner;
    if (state->banned.contains(name, Qt::CaseInsensitive))
        return {QVariant(), refused(RequestError::Banned, "banned")};
    if (state->membersOnly && !owner && !state->members.contains(name, Qt::CaseInsensitive))
        return {QVariant(), refused(RequestError::MembersOnly, "members only")};
    if (!state->password.isEmpty() && !owner) {
        if (password.isEmpty())
            return {QVariant(), refused(RequestError::PasswordRequired, "the room asks for a password")};
        if (password != state->password)
            return {QVariant(), refused(RequestError::WrongPassword, "wrong password")};
    }
    OccupantRecord self;
    self.address = name;
    self.name = displayNameOf(host(), name);
    self.affiliation = state->affiliationOf(name);
    const int index = state->occupantIndex(name);
    if (index >= 0)
        state->occupants[index] = self;
    else
        state->occupants << self;
    tellOccupants(*state);
    if (!state->talk.isEmpty() && !state->talking) {
        state->talking = true;
        const QString room = state->jid;
        QTimer::singleShot(host().realMs(state->talkEveryMs), host().timerContext(), [this, room] { talk(room); });
    }
    return {state->jid, RequestError()};
}

void RoomsDomain::talk(const QString& jid)
{
    Room* state = m_States.find(jid);
    if (!state || state->talk.isEmpty())
        return;
    QStringList users;
    for (const OccupantRecord& occupant : qAsConst(state->occupants)) {
        const QString name = accountUser(occupant.address);
        if (!name.isEmpty())
            users << name;
    }
    if (users.isEmpty()) {
        // Quiet until someone joins again.
        state->talking = false;
        return;
    }
    const QVariantMap line = state->talk.at(state->nextLine);
    state->nextLine = (state->nextLine + 1) % state->talk.size();
    for (const QString& user : qAsConst(users)) {
        host().chat().receiveRoomMessage(user, state->jid, line.value(QStringLiteral("from")).toString(),
            line.value(QStringLiteral("text")).toString(), line.value(QStringLiteral("name")).toString());
    }
    QTimer::singleShot(host().realMs(state->talkEveryMs), host().timerContext(), [this, jid] { talk(jid); });
}

Domain::Answer RoomsDomain::leave(const QString& user, const Request& request)
{
    Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    const QString name = accountUser(user);
    const int index = state->occupantIndex(name);
    if (index >= 0) {
        state->occupants.removeAt(index);
        tellOccupants(*state, {name});
    }
    return {state->jid, RequestError()};
}

Domain::Answer RoomsDomain::submitConfiguration(const QString& user, const Request& request, const QString& password)
{
    Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    const QString name = accountUser(user);
    if (state->affiliationOf(name) != OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not the room's owner")};
    const QVariantMap form = request.payload.value(QStringLiteral("form")).toMap();
    state->unconfigured = false;
    const QString oldName = state->name;
    if (form.contains(QStringLiteral("name")) && !form.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        state->name = form.value(QStringLiteral("name")).toString().trimmed();
    state->description = form.value(QStringLiteral("description"), state->description).toString();
    state->membersOnly = form.value(QStringLiteral("membersOnly"), state->membersOnly).toBool();
    state->persistent = form.value(QStringLiteral("persistent"), state->persistent).toBool();
    state->history = qMax(0, form.value(QStringLiteral("history"), state->history).toInt());
    if (!password.isEmpty())
        state->password = password;
    if (!form.value(QStringLiteral("passwordProtected"), true).toBool())
        state->password.clear();
    // Every list that names the room shows the new name from the next time it is read.
    for (Account& account : m_Accounts) {
        for (RoomRecord& record : account.rooms) {
            if (record.jid.compare(state->jid, Qt::CaseInsensitive) == 0) {
                record.name = state->name;
                record.description = state->description;
            }
        }
    }
    // The open windows of the room show its new name at once.
    if (state->name != oldName)
        host().chat().renameRoom(state->jid, state->name);
    return {state->jid, RequestError()};
}

Domain::Answer RoomsDomain::memberRequest(const QString& user, const Request& request)
{
    Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    if (state->affiliationOf(accountUser(user)) != OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not the room's owner")};
    if (request.kind == Request::FetchRoomMembers)
        return {state->members, RequestError()};
    QStringList gone;
    for (const QString& member : request.payload.value(QStringLiteral("members")).toStringList()) {
        state->members.removeAll(member);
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

Domain::Answer RoomsDomain::kick(const QString& user, const Request& request)
{
    Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    const QString name = accountUser(user);
    if (state->affiliationOf(name) < OccupantRecord::Moderator)
        return {QVariant(), refused(RequestError::Refused, "only moderators kick")};
    const int index = state->occupantIndex(request.payload.value(OccupantKey).toString());
    if (index < 0)
        return {QVariant(), refused(RequestError::NotFound, "not in the room")};
    const OccupantRecord kicked = state->occupants.at(index);
    if (kicked.affiliation == OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "the owner stays")};
    state->occupants.removeAt(index);
    const QString kicker = displayNameOf(host(), name);
    const QString jid = state->jid;
    const QString kickedUser = accountUser(kicked.address);
    if (!kickedUser.isEmpty())
        tell(kickedUser, [jid, kicker](Connection* connection) { emit connection->kickedFromRoom(jid, kicker); });
    const QString address = kicked.address;
    for (const OccupantRecord& occupant : qAsConst(state->occupants)) {
        const QString occupantUser = accountUser(occupant.address);
        if (!occupantUser.isEmpty())
            tell(occupantUser,
                [jid, address](Connection* connection) { emit connection->roomOccupantKicked(jid, address); });
    }
    tellOccupants(*state);
    return {jid, RequestError()};
}

Domain::Answer RoomsDomain::setModerator(const QString& user, const Request& request)
{
    Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    if (state->affiliationOf(accountUser(user)) != OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not the room's owner")};
    const QString occupant = request.payload.value(OccupantKey).toString().trimmed();
    if (occupant.isEmpty() || state->affiliationOf(occupant) == OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not a member to change")};
    const bool moderator = request.payload.value(QStringLiteral("moderator")).toBool();
    state->moderators.removeAll(occupant);
    if (moderator)
        state->moderators << occupant;
    const int index = state->occupantIndex(occupant);
    if (index >= 0)
        state->occupants[index].affiliation = moderator ? OccupantRecord::Moderator : OccupantRecord::Member;
    tellOccupants(*state);
    return {state->jid, RequestError()};
}

QList<OccupantRecord> RoomsDomain::occupants(const QString& roomJid) const
{
    const Room* state = m_States.find(roomJid);
    return state ? state->occupants : QList<OccupantRecord>();
}

bool RoomsDomain::occupantJoins(const QString& roomJid, const OccupantRecord& occupant)
{
    Room* state = m_States.find(roomJid);
    if (!state || occupant.address.trimmed().isEmpty())
        return false;
    const int index = state->occupantIndex(occupant.address);
    if (index >= 0)
        state->occupants[index] = occupant;
    else
        state->occupants << occupant;
    tellOccupants(*state);
    return true;
}

bool RoomsDomain::occupantLeaves(const QString& roomJid, const QString& address)
{
    Room* state = m_States.find(roomJid);
    const int index = state ? state->occupantIndex(address) : -1;
    if (index < 0)
        return false;
    state->occupants.removeAt(index);
    tellOccupants(*state, {address});
    return true;
}

bool RoomsDomain::removeRoom(const QString& roomJid)
{
    std::optional<Room> taken = m_States.take(roomJid);
    if (!taken)
        return false;
    // Whoever was in it sees it empty.
    Room gone = *taken;
    QStringList everyone;
    for (const OccupantRecord& occupant : qAsConst(gone.occupants))
        everyone << occupant.address;
    gone.occupants.clear();
    tellOccupants(gone, everyone);
    // It leaves every list that named it.
    const QString jid = gone.jid;
    for (auto it = m_Accounts.begin(); it != m_Accounts.end(); ++it) {
        bool listed = false;
        for (QList<RoomRecord>* list : {&it->rooms, &it->publicRooms}) {
            for (int i = list->size() - 1; i >= 0; --i) {
                if (list->at(i).jid.compare(jid, Qt::CaseInsensitive) == 0) {
                    list->removeAt(i);
                    listed = true;
                }
            }
        }
        if (listed)
            tell(it.key(), [jid](Connection* connection) { emit connection->roomRemoved(jid); });
    }
    return true;
}

} // namespace Sim
} // namespace Vorn
