// Invitations into rooms, both ways, and the private rooms that chats with several parties are.
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/rooms_domain.h"

#include <QRandomGenerator>
#include <QXmppClient.h>
#include <QXmppMessage.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

using Backend::RequestError;

void RoomsDomain::onInvitation(const MucInvitation& invitation)
{
    const QString key = roomKey(invitation.room);
    // Already in (or on the way), or an address the user chats with one to one: nothing to take up.
    const int current = account().findSession(key);
    if (room(key) || key == connection().bareJid() || (current != 0 && !account().isGroupSession(current)))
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
    if (passedOn && !m_Directory && m_HeldInvitations.size() < HeldInvitationsLimit) {
        m_HeldInvitations << invitation;
        return;
    }
    const bool contacts = isContact(sender) || (passedOn && trustsRoomAt(key) && isContact(inviter));
    const QString service = QXmppUtils::jidToDomain(key);
    if (!contacts && service != sender && !account().strangerLimits.admit(StrangerLimits::RoomInvitation, service))
        return;
    if (!admitFrom(sender, StrangerLimits::RoomInvitation)
        || (!inviter.isEmpty() && inviter != sender && !admitFrom(inviter, StrangerLimits::RoomInvitation)))
        return;
    m_InvitedPasswords.insert(key, invitation.password);
    Backend::ChatRecord chat;
    chat.session = account().sessionFor(invitation.room, true);
    chat.group = true;
    chat.address = invitation.room;
    chat.name = roomName(invitation.room);
    chat.incoming = true;
    chat.reason = invitation.reason;
    // A room passing an invitation on names the inviter; only a room of the own server's room
    // service is believed, as for its occupants, so no other room can pass one off as a contact's.
    if (!invitation.inviter.isEmpty() && (!passedOn || trustsRoomAt(invitation.room)))
        chat.participants << invitation.inviter;
    emit connection().chatChanged(chat);
}

QStringList RoomsDomain::partiesOf(const QVariantMap& payload) const
{
    QStringList candidates = payload.value(QStringLiteral("addresses")).toStringList();
    for (const QVariant& id : payload.value(QStringLiteral("contactIds")).toList())
        candidates << account().jidOf(id.toInt());
    candidates << payload.value(QStringLiteral("uri")).toString();
    QStringList parties;
    for (const QString& candidate : qAsConst(candidates)) {
        const QString bare = bareJidKey(QXmppUtils::jidToBareJid(candidate.trimmed()));
        if (bare.contains(QLatin1Char('@')) && bare != connection().bareJid() && !parties.contains(bare))
            parties << bare;
    }
    return parties;
}

void RoomsDomain::sendInvitations(const Room& room, const QStringList& addresses, const std::function<void(bool)>& sent)
{
    const QString jid = room.jid;
    // One invitation a message: a room passes on the first of a message only.
    const auto passOn = [this, jid, addresses, sent] {
        QStringList ids;
        for (const QString& address : addresses) {
            QXmppMessage message;
            message.setId(QXmppUtils::generateStanzaHash());
            message.setTo(jid);
            message.setType(QXmppMessage::Normal);
            message.setExtensions({mediatedInvitation(address)});
            m_SentInvitations.insert(message.id(), roomKey(jid));
            ids << message.id();
            client().sendPacket(message);
        }
        // A room answers in order: by its answer to this, it has refused whichever it would.
        QueryIq info(QXmppIq::Get, jid, QStringLiteral("http://jabber.org/protocol/disco#info"));
        const auto settled = [this, ids, sent](const QDomElement&) {
            bool taken = true;
            for (const QString& id : ids) {
                m_SentInvitations.remove(id);
                taken = !m_RefusedInvitations.remove(id) && taken;
            }
            sent(taken);
        };
        if (!sendIq(connection().iqRequests(), info, settled, settled))
            settled(QDomElement());
    };
    // A members-only room lets in only its members: whoever may make them does so first.
    if (room.affiliation == QLatin1String("owner") || room.affiliation == QLatin1String("admin"))
        m_Administration.grantMembership(jid, addresses, passOn);
    else
        passOn();
}

bool RoomsDomain::takeRefusedInvitation(const QDomElement& stanza)
{
    const QString id = stanza.attribute(QStringLiteral("id"));
    const auto sent = m_SentInvitations.constFind(id);
    if (stanza.attribute(QStringLiteral("type")) != QLatin1String("error") || sent == m_SentInvitations.constEnd()
        || roomKey(QXmppUtils::jidToBareJid(stanza.attribute(QStringLiteral("from")))) != sent.value())
        return false;
    m_RefusedInvitations.insert(id);
    return true;
}

void RoomsDomain::invite(int id, const QVariantMap& payload)
{
    const int session = payload.value(QStringLiteral("session")).toInt();
    const Room* known = room(account().sessionAddress(session));
    if (!known || !known->joined) {
        connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("not in the room")));
        return;
    }
    const QStringList parties = partiesOf(payload);
    if (parties.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no party")));
        return;
    }
    sendInvitations(*known, parties, [this, id, session](bool taken) {
        if (taken)
            connection().answer(id, session);
        else
            connection().refuse(
                id, RequestError(RequestError::Refused, QStringLiteral("the room refused an invitation")));
    });
}

void RoomsDomain::startGroupChat(int id, const QStringList& addresses)
{
    if (!m_Directory || m_Directory->service().isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no room service")));
        return;
    }
    if (addresses.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no party")));
        return;
    }
    const QString local = QStringLiteral("private-%1%2")
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    Room fresh;
    fresh.jid = local + QLatin1Char('@') + m_Directory->service();
    fresh.nick = QXmppUtils::jidToUser(connection().bareJid());
    fresh.startRequest = id;
    fresh.invitees = addresses;
    sendJoin(m_Rooms.insert(roomKey(fresh.jid), fresh).value());
}

void RoomsDomain::finishGroupChat(Room& room)
{
    const int id = std::exchange(room.startRequest, 0);
    const QString jid = room.jid;
    const auto opened = [this, id, jid] {
        Room* open = this->room(jid);
        if (!open) {
            connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("left before it opened")));
            return;
        }
        open->created = true;
        setChatOpen(*open);
        Backend::ChatRecord chat = chatRecord(*open);
        chat.participants = open->invitees;
        emit connection().chatChanged(chat);
        // The user owns the room: it lets the user invite.
        sendInvitations(*open, open->invitees, [this, id, chat](bool) { connection().answer(id, chat.session); });
    };
    const auto refused = [this, id, jid] {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("the private room was not opened")));
        if (const Room* made = this->room(jid)) {
            sendLeave(*made);
            m_Rooms.remove(roomKey(jid));
        }
    };
    m_Administration.openNewRoom(jid, tr("Group Chat"), true, opened, refused);
}

} // namespace Xmpp
} // namespace Vorn
