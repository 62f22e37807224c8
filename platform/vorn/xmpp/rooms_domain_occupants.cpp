// What the rooms send the user: who is in them, what is said, and why the user is out.
#include "vorn/backend/utils/text_direction.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/rooms_domain.h"

#include <QXmppClient.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

bool RoomsDomain::claim(const QDomElement& stanza)
{
    const QString from = stanza.attribute(QStringLiteral("from"));
    const bool presence = stanza.tagName() == QLatin1String("presence");
    if (presence && from == client().configuration().jid()) {
        // The user's own presence, as the server reflects it: those in the user's rooms see it too.
        if (!stanza.hasAttribute(QStringLiteral("type")))
            reflectPresence();
        return false;
    }
    if (!presence && (m_Archive.take(stanza) || m_Invitations.takeRefused(stanza)))
        return true;
    if (!presence) {
        const MucInvitation invitation = MucInvitation::parse(stanza);
        if (invitation.isValid()) {
            m_Invitations.onInvitation(invitation);
            return true;
        }
    }
    const QString bare = roomKey(QXmppUtils::jidToBareJid(from));
    Room* known = room(bare);
    if (!known) {
        // What a room the user has just left still sends is the room's alone too.
        if (!m_Leaving.contains(bare))
            return false;
        if (presence && MucPresence::parse(stanza).codes.contains(110))
            m_Leaving.remove(bare);
        return presence || stanza.attribute(QStringLiteral("type")) == QLatin1String("groupchat");
    }
    if (presence) {
        onPresence(*known, MucPresence::parse(stanza));
        return true;
    }
    if (stanza.tagName() == QLatin1String("message")
        && stanza.attribute(QStringLiteral("type")) == QLatin1String("groupchat")) {
        MucMessage message = MucMessage::parse(stanza);
        known->date(message, QDateTime::currentDateTimeUtc());
        // The user's own line coming back is the chat domain's: it tells that the line reached the room.
        if (message.hasBody && message.nick == known->nick && !message.delayed)
            return false;
        onMessage(*known, message);
        return true;
    }
    return false;
}

void RoomsDomain::reflectPresence()
{
    for (const Room& joined : qAsConst(m_Rooms)) {
        if (!joined.joined)
            continue;
        QXmppPresence presence = client().clientPresence();
        presence.setTo(joined.jid + QLatin1Char('/') + joined.nick);
        client().sendPacket(presence);
    }
}

void RoomsDomain::onPresence(Room& room, const MucPresence& presence)
{
    if (presence.error) {
        if (!room.joined)
            failJoin(room, presence.errorCondition);
        return;
    }
    // The room's own presence (a service announcing its capabilities so) is no occupant's.
    if (presence.nick.isEmpty())
        return;
    const bool self = presence.isSelf(room.nick);
    if (presence.unavailable) {
        // Before the user is in, the user's own going is that of a stay the user just ended.
        if (self && !room.joined)
            return;
        if (self) {
            onSelfGone(room, presence);
            return;
        }
        const RoomOccupants::Occupant gone = room.occupants.take(presence.nick);
        if (!room.joined)
            return;
        if (presence.codes.contains(307))
            emit connection().roomOccupantKicked(room.jid, RoomOccupants::addressOf(viewOf(room), gone));
        else if (presence.codes.contains(301))
            emit connection().roomOccupantBanned(room.jid, RoomOccupants::addressOf(viewOf(room), gone));
        tellOccupants(room);
        return;
    }
    room.occupants.update(presence.nick, presence.realJid, presence.role, presence.affiliation);
    if (!self) {
        if (room.joined)
            tellOccupants(room);
        return;
    }
    // The service may have changed the nickname the user asked for.
    if (presence.nick != room.nick)
        room.occupants.remove(room.nick);
    room.nick = presence.nick;
    const bool wasOwner = room.affiliation == QLatin1String("owner");
    room.affiliation = presence.affiliation;
    const bool owner = room.affiliation == QLatin1String("owner");
    if (RoomDirectory* directory = m_List.directory())
        directory->setOwned(room.jid, owner);
    if (!room.joined) {
        room.joined = true;
        room.historyComing = true;
        // A room that did not exist is made by joining it, the user its owner; it waits for its
        // configuration.
        room.created = presence.codes.contains(201);
        if (room.createRequest)
            finishCreate(room);
        if (room.startRequest)
            finishGroupChat(room);
        finishJoin(room);
        return;
    }
    if (room.chatOpen && owner != wasOwner)
        emit connection().chatChanged(chatRecord(room));
    tellOccupants(room);
}

void RoomsDomain::onSelfGone(const Room& room, const MucPresence& presence)
{
    const Room gone = m_Rooms.take(room.jid.toLower());
    m_OpenChats.forget(gone.jid);
    if (presence.codes.contains(307)) {
        const QString kicker
            = presence.actorNick.isEmpty() ? presence.actorJid : Utils::withoutReordering(presence.actorNick);
        emit connection().kickedFromRoom(gone.jid, kicker);
        return;
    }
    // Banned, no longer a member, or the room went: the user is out of it.
    emit connection().roomOccupantsChanged(gone.jid, {});
    if (presence.destroyed) {
        if (RoomDirectory* directory = m_List.directory())
            directory->forget(gone.jid);
        emit connection().roomRemoved(gone.jid);
    }
}

void RoomsDomain::onMessage(Room& room, const MucMessage& message)
{
    if (message.hasSubject) {
        room.subject = message.subject;
        if (room.chatOpen)
            emit connection().chatChanged(chatRecord(room));
    }
    // The room's own notices carry no speaker.
    if (!message.hasBody || message.nick.isEmpty())
        return;
    const Backend::ChatRecord chat = chatRecord(room);
    emit connection().chatMessageReceived(chat, room.lineOf(message, viewOf(room), chat.session));
}

void RoomsDomain::tellOccupants(const Room& room)
{
    emit connection().roomOccupantsChanged(room.jid, room.occupants.records(viewOf(room)));
}

} // namespace Xmpp
} // namespace Vorn
