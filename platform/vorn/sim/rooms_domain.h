#pragma once

#include "vorn/backend/occupant_record.h"
#include "vorn/backend/room_record.h"
#include "vorn/sim/conference_controls.h"
#include "vorn/sim/domain.h"
#include "vorn/sim/room_occupancy.h"
#include "vorn/sim/room_states.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

// The chat-rooms domain: the rooms the user takes part in, the public rooms the service lists, and
// the user's own My Room with its guest invitation. The rooms as every account sees them are its
// RoomStates, who joins, leaves or is moved in them its RoomOccupancy; the meet-me controls of
// conference calls are its ConferenceControls.
//
// Fixture members of an account:
//   "rooms": the user's rooms, in list order:
//     [{"jid": "team@rooms.zarn.example", required, unique per account (case is ignored)
//       "name": "Team Room",              optional, default the jid
//       "description": "...",             optional
//       "owner": true}]                   optional, default false
//   "publicRooms": rooms anyone may join, in list order, as "rooms" (owner is ignored); a jid
//     that is also one of "rooms" is listed there only.
//   A room of either list may also say how it is kept (the first account naming a room sets it up):
//     "password": "...",                  optional: joining asks for it
//     "private": true,                    optional, default false: members only
//     "history": 20,                      optional, default 0: messages a newcomer sees
//     "members": ["ada@zarn.example"],    optional: who may join a private room (the owner may)
//     "banned": ["..."],                  optional: who may never join
//     "occupants": [{"address": "...", "name": "Ada", "moderator": true}]
//                                         optional: who is in the room already (not users)
//     "talk": [{"from": "...", "text": "..."}]
//                                         optional: what the occupants say, one line every
//     "talkEveryMs": 20000                ms (default 20000), in turn, while a user is in the room
//   "myRoom": the user's My Room, optional:
//     {"jid": "dana@myroom.zarn.example", required
//      "name": "Dana's Room",             optional, default the jid
//      "dialIn": "+1 555 0100", "bridgeNumber": "...", "conferenceId": "123456",
//      "securityPin": "2468", "moderatorPin": "1357", "webCollaboration": "https://...",
//                                         optional texts: the own contact's My Room properties
//      "guests": true,                    optional, default false: guests join by an invitation link
//      "guestKnocks": [{"address": "sam@guest.zarn.example", "name": "Sam", "afterMs": 8000}]}
//                                         optional, with guests: who knocks at the door (see
//                                           guestKnocks) that long after the user first enters the
//                                           room; once in the service's life
//
// Requests (payload "jid"; a room the user may not join is NotFound):
// - JoinRoom (the room may also come first in "addresses", as an action names it): one of the
//   user's rooms, a public room, the user's My Room or another account's My Room (the room a
//   room-join link invites to); the password, if any, as the request's secret. Refused as PasswordRequired (no password
//   given), WrongPassword, MembersOnly (a private room the user is not a member of) or Banned;
//   NotFound once the room is destroyed. The user becomes an occupant (the owner as Owner) and
//   every occupant that is signed in hears Connection::roomOccupantsChanged. Result the room's jid.
// - LeaveRoom: the user leaves the occupants; result the jid.
// - RequestRoomConfiguration: one of the user's rooms, only the owner (else Refused); result the
//   configuration form, a QVariantMap of "jid", "name", "description", "public", "persistent",
//   "passwordProtected", "membersOnly" and "history".
// - SubmitRoomConfiguration (payload "form", those keys): as RequestRoomConfiguration; the room
//   keeps the name, description, members only, history and password protection (a new password as
//   the request's secret; none kept when the form switches protection off); every list names the
//   room anew from its next reading, and a new name reaches the room's open chats at once
//   (ChatDomain::renameRoom). Result the jid.
// - FetchRoomMembers: the owner only; result the members' addresses. RemoveRoomMembers (payload
//   "members"): the owner only; they stop being members and leave the occupants.
// - KickOccupant (payload "occupant", an address): a moderator or the owner only, never the
//   owner; the occupant leaves, and a signed-in user kicked hears Connection::kickedFromRoom with
//   the kicker's display name. SetOccupantModerator (payload "occupant", "moderator"): the owner
//   only; the occupant becomes Moderator or Member.
// - DestroyRoom: as RequestRoomConfiguration; the room leaves every list and every signed-in
//   connection of a user who listed it hears Connection::roomRemoved; result the jid.
// A refused JoinRoom is also told to the user's connections (Connection::roomJoinRefused), however
// the join was asked.
// - ListRooms: result "rooms" and "publicRooms", each a QList<RoomRecord>.
// - CreateRoom (payload "name", optional): a new room the user owns, "room-<n>@<the service's
//   room domain>", named as asked or "Room <n>"; every signed-in connection of the user hears
//   Connection::roomAdded; result the jid.
// - GuestInvitation, ResetGuestInvitation: only with My Room guests (else Refused); result the
//   guest link "https://guest.zarn.example/<jid>/<n>"; a reset makes a new n.
// - AdmitGuest, TurnAwayGuest (payload "guest", an address): the user's own My Room with guests
//   (else NotFound) and a guest who waits there (an occupant of affiliation GuestPending, else
//   NotFound; see guestKnocks): the guest becomes an occupant of affiliation Guest, or leaves.
class RoomsDomain : public Domain
{
public:
    explicit RoomsDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    // JoinRoom's and SubmitRoomConfiguration's password travels as the secret.
    Answer handleWithSecret(const QString& user, const Request& request, const QString& secret) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    QList<RoomRecord> rooms(const QString& user) const { return m_Accounts.value(accountUser(user)).rooms; }
    QList<RoomRecord> publicRooms(const QString& user) const { return m_Accounts.value(accountUser(user)).publicRooms; }
    // A public room the service lists from now on; the user learns of it by asking for the list.
    void addPublicRoom(const QString& user, const RoomRecord& room);

    // Test and demo API. A guest (address and the name they give) asks to join the user's My Room:
    // an occupant of affiliation GuestPending. False without a My Room that admits guests.
    bool guestKnocks(const QString& user, const QString& guest, const QString& name);
    // Who is in the room (empty for an unknown room).
    QList<OccupantRecord> occupants(const QString& roomJid) const;
    // Someone joins (or changes) or leaves the room; its signed-in occupants hear it.
    bool occupantJoins(const QString& roomJid, const OccupantRecord& occupant);
    bool occupantLeaves(const QString& roomJid, const QString& address);
    // The room stops existing for everyone (as if its owner destroyed it elsewhere): it leaves
    // every list, and those in it see it empty.
    bool removeRoom(const QString& roomJid);
    // The room's settings as the service keeps them: the configuration form's values, "password",
    // "members" and "moderators" (QStringList).
    QVariantMap roomSettings(const QString& roomJid) const { return m_States.settings(roomJid); }
    // The lines the fixture's occupants say, in order: "from", "name" and "text" of each.
    QList<QVariantMap> roomTalk(const QString& roomJid) const { return m_States.talk(roomJid); }
    // Every room with talk.
    QStringList talkingRooms() const { return m_States.talkingRooms(); }

private:
    using Room = RoomStates::Room;

    struct Knock
    {
        QString address;
        QString name;
        int afterMs = 0;
    };
    struct Account
    {
        QList<RoomRecord> rooms;
        QList<RoomRecord> publicRooms;
        RoomRecord myRoom;
        QHash<int, QString> myRoomProperties; // by Contacts::Properties::Key
        bool guests = false;
        int invitation = 1; // the guest link's generation
        int created = 0;
        QList<Knock> knocks; // guests who knock after the user first enters the My Room
        bool entered = false; // the user has been in the My Room
    };

    Answer answerRoomRequest(const QString& user, const Request& request, const QString& password = QString());
    Answer submitConfiguration(const QString& user, const Request& request, const QString& password);
    Answer createRoom(const QString& user, const Request& request);
    Answer guestInvitation(const QString& user, bool reset);
    Answer answerGuest(const QString& user, const Request& request);
    // The room's group chat begins for the user (ChatDomain).
    void joinRoomChat(const QString& user, const QString& jid);
    // The user (account user) is in its My Room: the first time, the fixture's guests knock later.
    void enteredMyRoom(const QString& user);

    QHash<QString, Account> m_Accounts; // by account user
    RoomStates m_States;
    RoomOccupancy m_Occupancy; // who is in m_States' rooms
    ConferenceControls m_Conferences;
};

} // namespace Sim
} // namespace Vorn
