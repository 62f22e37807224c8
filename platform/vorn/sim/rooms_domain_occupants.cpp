// The rooms domain's changes of the rooms as every account sees them that reach the accounts' lists:
// the configuration, the tests' occupants and a room's end.
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/rooms_domain.h"

namespace Vorn {
namespace Sim {

namespace {

// Changes the shared state of a room and carries the change to those it concerns. Each method
// finds the room in m_States, alters it and only then tells anyone, so listeners see the new
// state. Occupants are told through m_Occupancy, open chats of a new name through the chat domain,
// and accounts that listed a removed room through their connections. An unknown room changes
// nothing and yields NotFound, false or an empty list.
const QString JidKey = QStringLiteral("jid");

RequestError refused(RequestError::Code code, const char* why)
{
    return RequestError(code, QLatin1String(why));
}

} // namespace

Domain::Answer RoomsDomain::submitConfiguration(const QString& user, const Request& request, const QString& password)
{
    Room* state = m_States.find(request.payload.value(JidKey).toString());
    if (!state)
        return {QVariant(), refused(RequestError::NotFound, "no such room")};
    const QString name = accountUser(user);
    // Ownership is taken from the shared state, not from the owner flag in the account's list.
    // Nothing is changed before this check, so a refused form also leaves unconfigured set.
    if (state->affiliationOf(name) != OccupantRecord::Owner)
        return {QVariant(), refused(RequestError::Refused, "not the room's owner")};
    const QVariantMap form = request.payload.value(QStringLiteral("form")).toMap();
    state->unconfigured = false;
    const QString oldName = state->name;
    if (form.contains(QStringLiteral("name")) && !form.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        state->name = form.value(QStringLiteral("name")).toString().trimmed();
    // A key the form lacks falls back to the current value, so a partial form changes only what it
    // names. A blank name is ignored and a negative history becomes 0.
    state->description = form.value(QStringLiteral("description"), state->description).toString();
    state->membersOnly = form.value(QStringLiteral("membersOnly"), state->membersOnly).toBool();
    state->persistent = form.value(QStringLiteral("persistent"), state->persistent).toBool();
    state->history = qMax(0, form.value(QStringLiteral("history"), state->history).toInt());
    if (!password.isEmpty())
        state->password = password;
    // Comes after the new password is stored, so switching protection off wins even if a password
    // was sent along. A form without the key counts as protected and keeps the password there is.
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
    // The address decides, case ignored: a known occupant's record is replaced whole and keeps its
    // place in the list, a new one goes to the end. That is how answerGuest turns a waiting guest
    // into an admitted one.
    if (index >= 0)
        state->occupants[index] = occupant;
    else
        state->occupants << occupant;
    m_Occupancy.tellOccupants(*state);
    return true;
}

bool RoomsDomain::occupantLeaves(const QString& roomJid, const QString& address)
{
    Room* state = m_States.find(roomJid);
    const int index = state ? state->occupantIndex(address) : -1;
    if (index < 0)
        return false;
    state->occupants.removeAt(index);
    // The one who left is no longer in the state's list, so the address is passed along for them
    // to be told as well.
    m_Occupancy.tellOccupants(*state, {address});
    return true;
}

bool RoomsDomain::removeRoom(const QString& roomJid)
{
    // Taking the state out first means that lookups made while the others are being told no longer
    // find the room.
    std::optional<Room> taken = m_States.take(roomJid);
    if (!taken)
        return false;
    // Whoever was in it sees it empty.
    Room gone = *taken;
    // The addresses are gathered before the list is cleared, as afterwards the room itself no
    // longer says whom to tell.
    QStringList everyone;
    for (const OccupantRecord& occupant : qAsConst(gone.occupants))
        everyone << occupant.address;
    gone.occupants.clear();
    m_Occupancy.tellOccupants(gone, everyone);
    // It leaves every list that named it.
    const QString jid = gone.jid;
    for (auto it = m_Accounts.begin(); it != m_Accounts.end(); ++it) {
        bool listed = false;
        for (QList<RoomRecord>* list : {&it->rooms, &it->publicRooms}) {
            // Runs from the end because removeAt moves the later entries down; going forward would
            // skip the one after each removal.
            for (int i = list->size() - 1; i >= 0; --i) {
                if (list->at(i).jid.compare(jid, Qt::CaseInsensitive) == 0) {
                    list->removeAt(i);
                    listed = true;
                }
            }
        }
        // Asked once per account after both lists are done, so a room found in both is announced
        // once.
        if (listed)
            tell(it.key(), [jid](Connection* connection) { emit connection->roomRemoved(jid); });
    }
    return true;
}

} // namespace Sim
} // namespace Vorn
