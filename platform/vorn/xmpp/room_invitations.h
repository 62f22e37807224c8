#pragma once

#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/stranger_limits.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QDomElement;
class QXmppClient;

namespace Vorn {
namespace Xmpp {

class DomainHost;
class RoomAdministration;

// Invitations into rooms, both ways. One that comes into a room the user is not in is told as an
// incoming group chat of the room (chatChanged, incoming), within the allowance of invitations a
// minute of its sender and of the inviter it names, outside the contacts; the password it brings is
// kept for the join. One a room passes on before the room service is known waits for it, so that
// its inviter is believed (or not) as for one that comes later. Invitations the user sends go
// through the room, a member made first where the user may, and the room's refusals are counted.
class RoomInvitations
{
public:
    // What the invitations ask of the rooms.
    class Rooms
    {
    public:
        virtual bool serviceKnown() const = 0;
        // Whether the room is one of the own server's room service (see RoomsDomain).
        virtual bool trustsRoomAt(const QString& roomJid) const = 0;
        // In the room, or on the way in.
        virtual bool isInRoom(const QString& roomJid) const = 0;
        virtual QString roomName(const QString& roomJid) const = 0;
        // Domain::isContact and Domain::admitFrom of the rooms' domain.
        virtual bool isContactAddress(const QString& bareJid) const = 0;
        virtual bool admitsFrom(const QString& bareJid, StrangerLimits::Kind kind) const = 0;

    protected:
        ~Rooms() = default;
    };

    RoomInvitations(DomainHost& connection, QXmppClient& client, Rooms& rooms, RoomAdministration& administration);

    // An invitation that came.
    void onInvitation(const MucInvitation& invitation);
    // The room service is known: those held for it are taken up.
    void onServiceKnown();
    // The password the latest invitation into the room gave; forgotten once the user is in.
    QString invitedPassword(const QString& roomJid) const;
    void forgetPassword(const QString& roomJid);

    // Members first where the user may make them (affiliation: the user's in the room), then the
    // room passes the invitations on; sent hears whether the room took them all (it refuses with
    // an error message, ahead of its answer to a question asked after them).
    void send(const QString& roomJid, const QString& affiliation, const QStringList& addresses,
        const std::function<void(bool)>& sent);
    // Whether the stanza is a room's refusal of an invitation the user sent; then it is noted.
    bool takeRefused(const QDomElement& stanza);
    // Bare addresses of the request's parties other than the user: contact ids, uri, addresses.
    QStringList partiesOf(const QVariantMap& payload) const;

private:
    DomainHost& m_Connection;
    QXmppClient& m_Client;
    Rooms& m_Rooms;
    RoomAdministration& m_Administration;
    QHash<QString, QString> m_Passwords; // the passwords invitations gave, by lower-case jid
    QHash<QString, QString> m_Sent; // the room of each invitation sent, by message id
    QSet<QString> m_Refused; // ids of those the room refused
    // Invitations rooms passed on before the room service was known, whose inviters are believed
    // only once it is; a few, so that a flood before discovery costs little.
    QList<MucInvitation> m_Held;
};

} // namespace Xmpp
} // namespace Vorn
