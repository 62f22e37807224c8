#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/domain.h"
#include "vorn/xmpp/joined_room.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/open_room_chats.h"
#include "vorn/xmpp/room_administration.h"
#include "vorn/xmpp/room_archive.h"
#include "vorn/xmpp/room_invitations.h"
#include "vorn/xmpp/room_management.h"
#include "vorn/xmpp/rooms_list.h"
#include "vorn/xmpp/stanza_claim.h"

#include <QDomElement>
#include <QHash>
#include <QSet>

namespace Vorn {
namespace Xmpp {

// Multi-user rooms (XEP-0045) on the server's room service: the rooms list (the user's bookmarks
// and the service's public rooms), joining with a password, the room's group chat and subject,
// its occupants with their roles, the configuration form, members, kicks, moderators, destruction.
// The room service is known once the connection's discovery has the services' answers, which may
// come after the sign-in: the rooms lists then come as roomsListed, the rooms a reconnection goes
// back into are joined only then, and every request of the domain waits for it.
//
// The room's answers come as presences: a join is answered when the room sends the user's own
// presence (or refused with the room's error: not-authorized -> PasswordRequired or WrongPassword,
// registration-required -> MembersOnly, forbidden -> Banned, also told as roomJoinRefused).
// Occupants are told whole (roomOccupantsChanged) on every change once the user is in. A room's
// group chat is a group session of the account; its lines arrive as chatMessageReceived (the
// chat domain sends the user's). The requests that manage a room are its RoomManagement's, which
// go by the room's owner and admin iqs (its RoomAdministration); the server decides who may
// (forbidden -> Refused).
//
// Trust: a room says who its occupants are (their real addresses) and keeps an archive id for each
// line. Only a room of the room service the user's own server offers (the one its discovery finds)
// is trusted with either: there the server itself vouches for the addresses (in a non-anonymous
// room, or to a moderator) and strips archive ids an occupant makes up. In any other room an
// occupant is known by the room's address for them (room/nick), which matches none of the user's
// contacts, and each line gets an id of our own. A room's lines are kept under an id the program
// makes (from the trusted room's archive id, so that the same line read again stays one line),
// never the sender's; the room's history said under the user's nickname is someone's line, not
// the user's own (the nickname may have been another's then).
//
// Invitations: a direct (XEP-0249) or mediated (XEP-0045) invitation into a room the user is not in
// is told as an incoming group chat of the room (RoomInvitations); JoinRoom takes it up,
// with the invitation's password when the request brings none. AddParticipants on a room's group
// chat invites the parties (a member first where the user owns or administers the room), refused
// (Refused) when the room does not let the user invite; StartChat
// with several parties (or "group") makes a private room ("private-...", members only, unlisted,
// everyone's address shown), opens its group chat and invites them; its answer is the session.
// FetchChatHistory of a room's address reads the room's own archive (RoomArchive).
class RoomsDomain : public Domain, private RoomInvitations::Rooms
{
    Q_OBJECT
public:
    explicit RoomsDomain(DomainHost& connection);
    ~RoomsDomain() override;

    QList<Vorn::Backend::Request::Kind> kinds() const override;
    bool takes(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) const override;
    void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    void fillSignIn(Vorn::Backend::SignInResult& result) override;
    void onServicesDiscovered() override;
    bool waitsForServices(Vorn::Backend::Request::Kind) const override { return true; }
    void onSignedIn() override;

private:
    using Room = JoinedRoom;

    // Joining and leaving (rooms_domain.cpp).
    void join(int id, const QString& jid, const QString& password);
    void leave(int id, const QString& jid);
    void createRoom(int id, const QString& name);
    void sendJoin(const Room& room);
    void sendLeave(const Room& room);
    void finishJoin(Room& room);
    // A room the user came to by its address alone (an invitation, a link) is titled by the name it
    // gives itself, once it tells it.
    void askName(const QString& jid);
    void finishCreate(Room& room);
    void failJoin(Room& room, const QString& condition);
    Vorn::Backend::ChatRecord chatRecord(const Room& room);
    // Goes back into the rooms whose group chats a reconnection keeps open: once signed in and the
    // room service is known, so that the rooms' lines are read as the trusted service's.
    void rejoinOpenChats();
    // The user's group chat in the room runs (or no longer does), also for a reconnection.
    void setChatOpen(Room& room);
    Room* room(const QString& jid);
    // A room to go into under the user's own nickname, kept until the room answers.
    Room& newRoom(const QString& jid);
    // Whether the room's claims (occupants' addresses, archive ids) are believed: see above.
    bool trusts(const Room& room) const { return trustsRoomAt(room.jid); }
    RoomOccupants::View viewOf(const Room& room) const;

    // What the invitations ask of the rooms.
    bool serviceKnown() const override { return m_List.serviceKnown(); }
    bool trustsRoomAt(const QString& roomJid) const override { return m_List.isOwnServiceRoom(roomJid); }
    bool isInRoom(const QString& roomJid) const override { return m_Rooms.contains(roomKey(roomJid)); }
    QString roomName(const QString& roomJid) const override { return m_List.name(roomJid); }
    bool isContactAddress(const QString& bareJid) const override { return isContact(bareJid); }
    bool admitsFrom(const QString& bareJid, StrangerLimits::Kind kind) const override
    {
        return admitFrom(bareJid, kind);
    }

    // Invitations sent and private group chats (rooms_domain_group_chats.cpp).
    void invite(int id, const QVariantMap& payload);
    void startGroupChat(int id, const QStringList& addresses);
    void finishGroupChat(Room& room);

    // What the rooms send (rooms_domain_occupants.cpp).
    bool claim(const QDomElement& stanza);
    // The user's presence goes to the rooms the user is in.
    void reflectPresence();
    void onPresence(Room& room, const MucPresence& presence);
    void onSelfGone(const Room& room, const MucPresence& presence);
    void onMessage(Room& room, const MucMessage& message);
    void tellOccupants(const Room& room);

    InstalledClaim m_Claim;
    RoomsList m_List;
    RoomAdministration m_Administration;
    RoomArchive m_Archive;
    OpenRoomChats m_OpenChats;
    RoomInvitations m_Invitations;
    QHash<QString, Room> m_Rooms; // by lower-case jid: those joined or being joined
    QSet<QString> m_Leaving; // rooms left, until the room confirms it
    RoomManagement m_Management; // the requests that manage a room
};

} // namespace Xmpp
} // namespace Vorn
