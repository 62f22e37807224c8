/*
 * Answers the room requests of the users and keeps one Account per account user: the room lists,
 * the My Room and its guest settings. readAccount fills these from the fixture and sets up the
 * shared RoomStates, which hold what a room is like for everyone. A request enters at handle or
 * handleWithSecret, which picks a method by kind; joins, room creation and the guest requests then
 * work on the account's lists and on the shared state, partly through m_Occupancy. A room thus has
 * a list entry per account and one shared state, and creating or destroying it changes both.
 * Connections hear of changes through tell.
 */
#include "vorn/sim/rooms_domain.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>

namespace Vorn {
namespace Sim {

namespace {

const QString JidKey = QStringLiteral("jid");

int indexOf(const QList<RoomRecord>& rooms, const QString& jid)
{
    for (int i = 0; i < rooms.size(); ++i) {
        if (rooms.at(i).jid.compare(jid.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Appends the entries to rooms and stops at the first bad one, leaving those before it in the
// list; readAccount passes lists it drops on failure. A value that is missing or not an array
// reads as no rooms and succeeds. error may be null.
bool readRooms(const QString& user, const QJsonValue& value, QList<RoomRecord>& rooms, QString* error)
{
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject object = entry.toObject();
        RoomRecord room;
        room.jid = object.value(QLatin1String("jid")).toString().trimmed();
        // Checking against the rooms read so far makes a jid unique within its list, case ignored.
        // The same jid in "rooms" and "publicRooms" passes here, as each list is read on its own,
        // and readAccount settles it.
        if (room.jid.isEmpty() || indexOf(rooms, room.jid) >= 0) {
            if (error)
                *error = QStringLiteral("account %1: a room without a \"jid\" of its own").arg(user);
            return false;
        }
        room.name = object.value(QLatin1String("name")).toString(room.jid);
        room.description = object.value(QLatin1String("description")).toString();
        room.owner = object.value(QLatin1String("owner")).toBool(false);
        rooms.append(room);
    }
    return true;
}

// The fixture's My Room members and the own contact's properties they fill.
const struct
{
    // The row drives both directions: readAccount stores the text found under member by key, and
    // fillSignIn copies it to the own contact by the same key. A further text therefore needs only
    // a row here.
    const char* member;
    int key;
} MyRoomMembers[] = {
    {"bridgeNumber", Contacts::Properties::MyRoomConferenceNumber},
    {"dialIn", Contacts::Properties::MyRoomDialInNumber},
    {"conferenceId", Contacts::Properties::MyRoomConferenceId},
    {"securityPin", Contacts::Properties::MyRoomSecurityPin},
    {"moderatorPin", Contacts::Properties::MyRoomModeratorPin},
    {"webCollaboration", Contacts::Properties::MyRoomWebCollaboration},
};

} // namespace

// m_Occupancy is given m_States, so m_States has to stay declared before it in the class: members
// are built in order of declaration, not in the order written here.
RoomsDomain::RoomsDomain(DomainHost& host)
    : Domain(host)
    , m_Occupancy(host, m_States)
    , m_Conferences(host)
{
}

// Each kind listed here has its case in handleWithSecret. Keep the two in step: a kind listed
// without a case would end in Domain::handle.
QList<Request::Kind> RoomsDomain::kinds() const
{
    return {Request::JoinRoom, Request::RequestRoomConfiguration, Request::DestroyRoom, Request::ListRooms,
        Request::CreateRoom, Request::GuestInvitation, Request::ResetGuestInvitation, Request::LeaveRoom,
        Request::SubmitRoomConfiguration, Request::FetchRoomMembers, Request::RemoveRoomMembers, Request::KickOccupant,
        Request::SetOccupantModerator, Request::MuteConferenceParticipant, Request::DismissConferenceParticipants,
        Request::LockConference, Request::AdmitGuest, Request::TurnAwayGuest};
}

// Everything goes into a local Account first and is stored only after the last check, so an entry
// that fails changes neither m_Accounts nor m_States. Reading a user again replaces the whole
// Account, its counters and the entered flag included.
bool RoomsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    Account data;
    if (!readRooms(user, account.value(QLatin1String("rooms")), data.rooms, error))
        return false;
    QList<RoomRecord> publicRooms;
    if (!readRooms(user, account.value(QLatin1String("publicRooms")), publicRooms, error))
        return false;
    // Each record is copied so that its owner flag can be cleared: a public room is never the
    // user's own. A jid that is in "rooms" too is left out here, so a room in both lists shows
    // once, with the owner flag its "rooms" entry gives.
    for (RoomRecord room : qAsConst(publicRooms)) {
        room.owner = false;
        if (indexOf(data.rooms, room.jid) < 0)
            data.publicRooms.append(room);
    }
    if (account.contains(QLatin1String("myRoom"))) {
        const QJsonObject myRoom = account.value(QLatin1String("myRoom")).toObject();
        data.myRoom.jid = myRoom.value(QLatin1String("jid")).toString().trimmed();
        if (data.myRoom.jid.isEmpty()) {
            if (error)
                *error = QStringLiteral("account %1: \"myRoom\" without a \"jid\"").arg(user);
            return false;
        }
        data.myRoom.name = myRoom.value(QLatin1String("name")).toString(data.myRoom.jid);
        data.myRoom.owner = true;
        // A text the fixture lacks is stored as an empty string; fillSignIn skips those, so the
        // own contact gets no empty property for it.
        for (const auto& member : MyRoomMembers)
            data.myRoomProperties.insert(member.key, myRoom.value(QLatin1String(member.member)).toString());
        data.guests = myRoom.value(QLatin1String("guests")).toBool(false);
        for (const QJsonValue& value : myRoom.value(QLatin1String("guestKnocks")).toArray()) {
            const QJsonObject knock = value.toObject();
            Knock guest;
            guest.address = knock.value(QLatin1String("address")).toString().trimmed();
            guest.name = knock.value(QLatin1String("name")).toString(guest.address);
            guest.afterMs = qMax(0, knock.value(QLatin1String("afterMs")).toInt(0));
            // data.guests is read above the loop because a knock counts as an error in a room
            // without guests. A negative "afterMs" has become 0 by now, and a missing name the
            // address.
            if (guest.address.isEmpty() || !data.guests) {
                if (error)
                    *error = QStringLiteral("account %1: a guest knock needs an \"address\" and a room with guests")
                                 .arg(user);
                return false;
            }
            data.knocks << guest;
        }
        // The fixture's My Room entry needs no "owner" member, but RoomStates makes the user the
        // owner only by that member, so a copy of the entry gets it.
        QJsonObject owned = myRoom;
        owned.insert(QLatin1String("owner"), true);
        m_States.read(user, QJsonArray {owned});
    }
    m_Accounts.insert(user, data);
    // The user's own rooms go before the public ones because RoomStates skips rooms already set
    // up. With a jid in both lists the "rooms" entry sets the room up and can name the user as
    // owner; the other way round it would have none.
    m_States.read(user, account.value(QLatin1String("rooms")));
    m_States.read(QString(), account.value(QLatin1String("publicRooms")));
    return true;
}

Domain::Answer RoomsDomain::handle(const QString& user, const Request& request)
{
    return handleWithSecret(user, request, QString());
}

// The secret is passed on only for JoinRoom and SubmitRoomConfiguration, where it is the room's
// password. An empty one, as handle passes, stands for no password.
Domain::Answer RoomsDomain::handleWithSecret(const QString& user, const Request& request, const QString& secret)
{
    switch (request.kind) {
    case Request::JoinRoom: {
        // The room's group chat begins for the user.
        const Answer answer = answerRoomRequest(user, request, secret);
        if (!answer.error.isError()) {
            // The jid comes from the answer, not the payload, as the request may have named the
            // room through "addresses" instead.
            joinRoomChat(user, answer.result.toString());
        } else {
            // However the join was asked, the user's side hears why the room refused it.
            QString named = request.payload.value(JidKey).toString();
            // The same fallback as in answerRoomRequest, so that the refusal names the room that
            // was looked up. With neither member given, value(0) of the empty list yields an empty
            // name, which is sent as it is.
            if (named.isEmpty())
                named = request.payload.value(QStringLiteral("addresses")).toStringList().value(0);
            const int code = answer.error.code;
            tell(accountUser(user),
                [named, code](Connection* connection) { emit connection->roomJoinRefused(named.trimmed(), code); });
        }
        return answer;
    }
    case Request::RequestRoomConfiguration:
    case Request::DestroyRoom:
        return answerRoomRequest(user, request);
    case Request::ListRooms: {
        const Account& data = m_Accounts[accountUser(user)];
        const QVariantMap lists {{QStringLiteral("rooms"), QVariant::fromValue(data.rooms)},
            {QStringLiteral("publicRooms"), QVariant::fromValue(data.publicRooms)}};
        return {lists, RequestError()};
    }
    case Request::CreateRoom:
        return createRoom(user, request);
    case Request::GuestInvitation:
    case Request::ResetGuestInvitation:
        return guestInvitation(user, request.kind == Request::ResetGuestInvitation);
    case Request::AdmitGuest:
    case Request::TurnAwayGuest:
        return answerGuest(user, request);
    case Request::LeaveRoom:
        return m_Occupancy.leave(user, request);
    case Request::SubmitRoomConfiguration:
        return submitConfiguration(user, request, secret);
    case Request::FetchRoomMembers:
    case Request::RemoveRoomMembers:
        return m_Occupancy.memberRequest(user, request);
    case Request::KickOccupant:
        return m_Occupancy.kick(user, request);
    case Request::SetOccupantModerator:
        return m_Occupancy.setModerator(user, request);
    case Request::MuteConferenceParticipant:
    case Request::DismissConferenceParticipants:
    case Request::LockConference:
        return m_Conferences.answer(accountUser(user), request);
    default:
        return Domain::handle(user, request);
    }
}

// Joining looks in the user's rooms, the public rooms, the own My Room and then every other
// account's My Room, and the first match decides. Configuring and destroying look in the user's
// rooms only, so a public room is "no such room" for them even where it exists.
Domain::Answer RoomsDomain::answerRoomRequest(const QString& user, const Request& request, const QString& password)
{
    // A room joined from a contact's action names it among the parties' addresses.
    QString named = request.payload.value(JidKey).toString();
    if (named.isEmpty())
        named = request.payload.value(QStringLiteral("addresses")).toStringList().value(0);
    const QString name = accountUser(user);
    Account& data = m_Accounts[name];
    const int index = indexOf(data.rooms, named);
    if (request.kind == Request::JoinRoom) {
        if (index >= 0)
            return m_Occupancy.join(user, data.rooms.at(index).jid, password);
        const int publicIndex = indexOf(data.publicRooms, named);
        if (publicIndex >= 0)
            return m_Occupancy.join(user, data.publicRooms.at(publicIndex).jid, password);
        // The empty jid is ruled out first: for a user without a My Room, a request naming no room
        // would otherwise match the blank record. Only a join that succeeds counts as entering and
        // sets off the knocks.
        if (!data.myRoom.jid.isEmpty() && indexOf({data.myRoom}, named) == 0) {
            const Answer answer = m_Occupancy.join(user, data.myRoom.jid, password);
            if (!answer.error.isError())
                enteredMyRoom(name);
            return answer;
        }
        // Another user's My Room: a room-join link's invitation.
        for (const Account& other : qAsConst(m_Accounts)) {
            if (!other.myRoom.jid.isEmpty() && indexOf({other.myRoom}, named) == 0)
                return m_Occupancy.join(user, other.myRoom.jid, password);
        }
    }
    // A join gets here only when none of the lookups matched, and then index is -1 as well, so
    // below this point the request is to configure or to destroy.
    if (index < 0)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such room"))};
    // A copy, not a reference, since the entry is removed from data.rooms below while its jid is
    // still needed.
    const RoomRecord room = data.rooms.at(index);
    if (!room.owner)
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("not the room's owner"))};
    if (request.kind == Request::RequestRoomConfiguration) {
        const Room* state = m_States.find(room.jid);
        if (!state)
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such room"))};
        return {state->configuration(), RequestError()};
    }
    // The user's own entry goes first and is announced here, so removeRoom's pass over the
    // accounts no longer finds it in this list. It also goes when m_States does not know the room
    // and removeRoom stops early.
    data.rooms.removeAt(index);
    const QString jid = room.jid;
    tell(name, [jid](Connection* connection) { emit connection->roomRemoved(jid); });
    removeRoom(jid);
    return {jid, RequestError()};
}

Domain::Answer RoomsDomain::createRoom(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    Account& data = m_Accounts[name];
    RoomRecord room;
    do {
        // The counter only grows, so the number of a destroyed room is not given out again, and
        // numbers taken in either list are skipped. With created at 0 and room-1 listed already,
        // the loop runs twice and the room becomes room-2, called "Room 2" if no name was asked
        // for.
        ++data.created;
        room.jid = QStringLiteral("room-%1@rooms.zarn.example").arg(data.created);
    } while (indexOf(data.rooms, room.jid) >= 0 || indexOf(data.publicRooms, room.jid) >= 0);
    room.name = request.payload.value(QStringLiteral("name")).toString().trimmed();
    if (room.name.isEmpty())
        room.name = QStringLiteral("Room %1").arg(data.created);
    room.owner = true;
    data.rooms.append(room);
    Room& state = m_States.add(room.jid);
    state.jid = room.jid;
    state.name = room.name;
    state.owner = name;
    // Stays set until submitConfiguration accepts a form from the owner; until then joinRoomChat
    // passes it on to the chat domain.
    state.unconfigured = true;
    tell(name, [room](Connection* connection) { emit connection->roomAdded(room); });
    return {room.jid, RequestError()};
}

Domain::Answer RoomsDomain::guestInvitation(const QString& user, bool reset)
{
    Account& data = m_Accounts[accountUser(user)];
    if (data.myRoom.jid.isEmpty() || !data.guests)
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no guests in this room"))};
    // The count starts at 1, so the link ends in /1 until the first reset and in /2 after it.
    // Asking without a reset gives the same link again.
    if (reset)
        ++data.invitation;
    return {
        QStringLiteral("https://guest.zarn.example/%1/%2").arg(data.myRoom.jid).arg(data.invitation), RequestError()};
}

// A guest who already waits may knock again: the pending record is replaced, with the new name.
// One turned away is no longer an occupant and may knock too. If m_States does not know the room,
// index is -1 and occupantJoins returns false.
bool RoomsDomain::guestKnocks(const QString& user, const QString& guest, const QString& name)
{
    const Account data = m_Accounts.value(accountUser(user));
    if (data.myRoom.jid.isEmpty() || !data.guests || guest.trimmed().isEmpty())
        return false;
    // Someone in the room already does not wait at its door.
    const Room* state = m_States.find(data.myRoom.jid);
    const int index = state ? state->occupantIndex(guest) : -1;
    if (index >= 0 && state->occupants.at(index).affiliation != OccupantRecord::GuestPending)
        return false;
    return occupantJoins(data.myRoom.jid, {guest.trimmed(), name, OccupantRecord::GuestPending});
}

void RoomsDomain::enteredMyRoom(const QString& user)
{
    Account& data = m_Accounts[user];
    if (data.entered)
        return;
    // Set before the timers start and not cleared by leaving, so entering again starts no second
    // round. Each timer holds its own copy of the user and the knock, and does not fire once its
    // context object is gone.
    data.entered = true;
    for (const Knock& knock : qAsConst(data.knocks)) {
        QTimer::singleShot(host().realMs(knock.afterMs), host().timerContext(),
            [this, user, knock] { guestKnocks(user, knock.address, knock.name); });
    }
}

// Every mismatch gets the same answer: no My Room, no guests, another room's jid, an unknown guest
// or one who is not waiting. A second AdmitGuest for the same guest is therefore NotFound, the
// affiliation being Guest by then.
Domain::Answer RoomsDomain::answerGuest(const QString& user, const Request& request)
{
    const Answer notFound {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such guest"))};
    const Account data = m_Accounts.value(accountUser(user));
    const QString jid = request.payload.value(JidKey).toString();
    if (data.myRoom.jid.isEmpty() || !data.guests || indexOf({data.myRoom}, jid) != 0)
        return notFound;
    const Room* state = m_States.find(data.myRoom.jid);
    const QString guest = request.payload.value(QStringLiteral("guest")).toString();
    const int index = state ? state->occupantIndex(guest) : -1;
    if (index < 0 || state->occupants.at(index).affiliation != OccupantRecord::GuestPending)
        return notFound;
    // Copied because occupantLeaves removes the record from the list while its address is still
    // needed for the result. On admission occupantJoins finds the same address and replaces the
    // waiting record in place.
    OccupantRecord admitted = state->occupants.at(index);
    if (request.kind == Request::TurnAwayGuest) {
        occupantLeaves(data.myRoom.jid, admitted.address);
    } else {
        admitted.affiliation = OccupantRecord::Guest;
        occupantJoins(data.myRoom.jid, admitted);
    }
    return {admitted.address, RequestError()};
}

void RoomsDomain::addPublicRoom(const QString& user, const RoomRecord& room)
{
    // An empty account user is ignored, as indexing m_Accounts with it would create an account
    // under the empty name.
    const QString name = accountUser(user);
    if (!name.isEmpty())
        m_Accounts[name].publicRooms.append(room);
}

// value() gives a default Account for an unknown user without adding one, so the result then has
// empty lists and no My Room.
void RoomsDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const Account data = m_Accounts.value(accountUser(user));
    result.rooms = data.rooms;
    result.publicRooms = data.publicRooms;
    result.myRoom = data.myRoom;
    result.myRoomGuests = data.guests;
    if (data.myRoom.jid.isEmpty())
        return;
    // The own contact carries its room: the invitations are made of it.
    result.own.properties.insert(Contacts::Properties::MyRoomName, data.myRoom.name);
    result.own.properties.insert(Contacts::Properties::MyRoomChatAddress, data.myRoom.jid);
    for (auto it = data.myRoomProperties.cbegin(); it != data.myRoomProperties.cend(); ++it) {
        if (!it.value().isEmpty())
            result.own.properties.insert(it.key(), it.value());
    }
}

void RoomsDomain::joinRoomChat(const QString& user, const QString& jid)
{
    const Account& data = m_Accounts[accountUser(user)];
    // The fallback serves a room in none of the user's lists, such as another account's My Room:
    // it is shown by its jid, and the user is not its owner. The own list is tried before the
    // public one because only there can the owner flag be set.
    RoomRecord room;
    room.jid = jid;
    room.name = jid;
    const int index = indexOf(data.rooms, jid);
    const int publicIndex = indexOf(data.publicRooms, jid);
    if (index >= 0)
        room = data.rooms.at(index);
    else if (publicIndex >= 0)
        room = data.publicRooms.at(publicIndex);
    else if (!data.myRoom.jid.isEmpty() && indexOf({data.myRoom}, jid) == 0)
        room = data.myRoom;
    const Room* state = m_States.find(jid);
    host().chat().joinRoom(user, room.jid, room.name, room.owner, state && state->unconfigured);
}

} // namespace Sim
} // namespace Vorn
