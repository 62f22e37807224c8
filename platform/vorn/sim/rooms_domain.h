#pragma once

#include "vorn/sim/domain.h"
#include "vorn/sim/room_record.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Vorn {
namespace Sim {

// The chat-rooms domain: the rooms the user takes part in, the public rooms the service lists, and
// the user's own My Room with its guest invitation.
//
// Fixture members of an account:
//   "rooms": the user's rooms, in list order:
//     [{"jid": "team@rooms.zarn.example", required, unique per account (case is ignored)
//       "name": "Team Room",              optional, default the jid
//       "description": "...",             optional
//       "owner": true}]                   optional, default false
//   "publicRooms": rooms anyone may join, in list order, as "rooms" (owner is ignored); a jid
//     that is also one of "rooms" is listed there only.
//   "myRoom": the user's My Room, optional:
//     {"jid": "dana@myroom.zarn.example", required
//      "name": "Dana's Room",             optional, default the jid
//      "dialIn": "+1 555 0100", "bridgeNumber": "...", "conferenceId": "123456",
//      "securityPin": "2468", "moderatorPin": "1357", "webCollaboration": "https://...",
//                                         optional texts: the own contact's My Room properties
//      "guests": true}                    optional, default false: guests join by an invitation link
//
// Requests (payload "jid"; a room the user may not join is NotFound):
// - JoinRoom (the room may also come first in "addresses", as an action names it): one of the
//   user's rooms, a public room, the user's My Room or another account's My Room (the room a
//   room-join link invites to); result the room's jid.
// - RequestRoomConfiguration: one of the user's rooms, only the owner (else Refused); result the
//   configuration form, a QVariantMap of "jid", "name" and "description".
// - DestroyRoom: as RequestRoomConfiguration; the room leaves the list and every signed-in
//   connection of the user hears Connection::roomRemoved; result the jid.
// - ListRooms: result "rooms" and "publicRooms", each a QList<RoomRecord>.
// - CreateRoom (payload "name", optional): a new room the user owns, "room-<n>@<the service's
//   room domain>", named as asked or "Room <n>"; every signed-in connection of the user hears
//   Connection::roomAdded; result the jid.
// - GuestInvitation, ResetGuestInvitation: only with My Room guests (else Refused); result the
//   guest link "https://guest.zarn.example/<jid>/<n>"; a reset makes a new n.
class RoomsDomain : public Domain
{
public:
    explicit RoomsDomain(Service& service);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    QList<RoomRecord> rooms(const QString& user) const { return m_Accounts.value(accountUser(user)).rooms; }
    QList<RoomRecord> publicRooms(const QString& user) const { return m_Accounts.value(accountUser(user)).publicRooms; }
    // A public room the service lists from now on; the user learns of it by asking for the list.
    void addPublicRoom(const QString& user, const RoomRecord& room);

private:
    struct Account
    {
        QList<RoomRecord> rooms;
        QList<RoomRecord> publicRooms;
        RoomRecord myRoom;
        QHash<int, QString> myRoomProperties; // by Contacts::Properties::Key
        bool guests = false;
        int invitation = 1; // the guest link's generation
        int created = 0;
    };

    Answer answerRoomRequest(const QString& user, const Request& request);
    Answer createRoom(const QString& user, const Request& request);
    Answer guestInvitation(const QString& user, bool reset);
    // The room's group chat begins for the user (ChatDomain).
    void joinRoomChat(const QString& user, const QString& jid);

    QHash<QString, Account> m_Accounts; // by account user
};

} // namespace Sim
} // namespace Vorn
