#include "vorn/xmpp/room_invitations.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/room_administration.h"

#include <QDomElement>
#include <QXmppClient.h>
#include <QXmppMessage.h>
#include <QXmppUtils.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

RoomInvitations::RoomInvitations(
    DomainHost& connection, QXmppClient& client, Rooms& rooms, RoomAdministration& administration)
    : m_Connection(connection)
    , m_Client(client)
    , m_Rooms(rooms)
    , m_Administration(administration)
{
}

void RoomInvitations::onInvitation(const MucInvitation& invitation)
{
    Account& account = m_Connection.account();
    const QString key = roomKey(invitation.room);
    // Already in (or on the way), or an address the user chats with one to one: nothing to take up.
    const int current = account.findSession(key);
    if (m_Rooms.isInRoom(key) || key == m_Connection.bareJid() || (current != 0 && !account.isGroupSession(current)))
        return;
    // Counted against whoever sent it (the room, for one it passes on) and whoever it names, so that
    // a stranger's many rooms do not multiply its allowance; and, unless a contact stands behind it,
    // against the room's service, so that neither do a service's many rooms and made-up inviters.
    // The service is counted first: a flood of new names stops there.
    const QString sender = bareJidKey(QXmppUtils::jidToBareJid(invitation.sender));
    const QString inviter = bareJidKey(QXmppUtils::jidToBareJid(invitation.inviter));
    const bool passedOn = sender == key;
    // Whether the room is the own server's is known once its services are; beyond a few, one is
    // taken up now without naming the inviter rather than lost.
    static constexpr int HeldInvitationsLimit = 16;
    if (passedOn && !m_Rooms.serviceKnown() && m_Held.size() < HeldInvitationsLimit) {
        m_Held << invitation;
        return;
    }
    const bool contacts = m_Rooms.isContactAddress(sender)
        || (passedOn && m_Rooms.trustsRoomAt(key) && m_Rooms.isContactAddress(inviter));
    const QString service = QXmppUtils::jidToDomain(key);
    if (!contacts && service != sender && !account.strangerLimits.admit(StrangerLimits::RoomInvitation, service))
        return;
    if (!m_Rooms.admitsFrom(sender, StrangerLimits::RoomInvitation)
        || (!inviter.isEmpty() && inviter != sender && !m_Rooms.admitsFrom(inviter, StrangerLimits::RoomInvitation)))
        return;
    m_Passwords.insert(key, invitation.password);
    Backend::ChatRecord chat;
    chat.session = account.sessionFor(invitation.room, true);
    chat.group = true;
    chat.address = invitation.room;
    chat.name = m_Rooms.roomName(invitation.room);
    chat.incoming = true;
    chat.reason = invitation.reason;
    // A room passing an invitation on names the inviter; only a room of the own server's room
    // service is believed, as for its occupants, so no other room can pass one off as a contact's.
    if (!invitation.inviter.isEmpty() && (!passedOn || m_Rooms.trustsRoomAt(invitation.room)))
        chat.participants << invitation.inviter;
    emit m_Connection.chatChanged(chat);
}

void RoomInvitations::onServiceKnown()
{
    const QList<MucInvitation> held = std::exchange(m_Held, {});
    for (const MucInvitation& invitation : held)
        onInvitation(invitation);
}

QString RoomInvitations::invitedPassword(const QString& roomJid) const
{
    return m_Passwords.value(roomKey(roomJid));
}

void RoomInvitations::forgetPassword(const QString& roomJid)
{
    m_Passwords.remove(roomKey(roomJid));
}

QStringList RoomInvitations::partiesOf(const QVariantMap& payload) const
{
    QStringList candidates = payload.value(QStringLiteral("addresses")).toStringList();
    for (const QVariant& id : payload.value(QStringLiteral("contactIds")).toList())
        candidates << m_Connection.account().jidOf(id.toInt());
    candidates << payload.value(QStringLiteral("uri")).toString();
    QStringList parties;
    for (const QString& candidate : qAsConst(candidates)) {
        const QString bare = bareJidKey(QXmppUtils::jidToBareJid(candidate.trimmed()));
        if (bare.contains(QLatin1Char('@')) && bare != m_Connection.bareJid() && !parties.contains(bare))
            parties << bare;
    }
    return parties;
}

void RoomInvitations::send(const QString& roomJid, const QString& affiliation, const QStringList& addresses,
    const std::function<void(bool)>& sent)
{
    const QString jid = roomJid;
    // One invitation a message: a room passes on the first of a message only.
    const auto passOn = [this, jid, addresses, sent] {
        QStringList ids;
        for (const QString& address : addresses) {
            QXmppMessage message;
            message.setId(QXmppUtils::generateStanzaHash());
            message.setTo(jid);
            message.setType(QXmppMessage::Normal);
            message.setExtensions({mediatedInvitation(address)});
            m_Sent.insert(message.id(), roomKey(jid));
            ids << message.id();
            m_Client.sendPacket(message);
        }
        // A room answers in order: by its answer to this, it has refused whichever it would.
        QueryIq info(QXmppIq::Get, jid, QStringLiteral("http://jabber.org/protocol/disco#info"));
        const auto settled = [this, ids, sent](const QDomElement&) {
            bool taken = true;
            for (const QString& id : ids) {
                m_Sent.remove(id);
                taken = !m_Refused.remove(id) && taken;
            }
            sent(taken);
        };
        if (!sendIq(m_Connection.iqRequests(), info, settled, settled))
            settled(QDomElement());
    };
    // A members-only room lets in only its members: whoever may make them does so first.
    if (affiliation == QLatin1String("owner") || affiliation == QLatin1String("admin"))
        m_Administration.grantMembership(jid, addresses, passOn);
    else
        passOn();
}

bool RoomInvitations::takeRefused(const QDomElement& stanza)
{
    const QString id = stanza.attribute(QStringLiteral("id"));
    const auto sent = m_Sent.constFind(id);
    if (stanza.attribute(QStringLiteral("type")) != QLatin1String("error") || sent == m_Sent.constEnd()
        || roomKey(QXmppUtils::jidToBareJid(stanza.attribute(QStringLiteral("from")))) != sent.value())
        return false;
    m_Refused.insert(id);
    return true;
}

} // namespace Xmpp
} // namespace Vorn
