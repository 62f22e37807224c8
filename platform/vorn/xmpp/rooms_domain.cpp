#include "vorn/xmpp/rooms_domain.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/service_discovery.h"
#include "vorn/xmpp/stanza_claim.h"
#include "zu/core/logging/logging.h"

#include <QRandomGenerator>
#include <QUuid>
#include <QXmppClient.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

using Backend::Request;
using Backend::RequestError;
using Backend::RoomRecord;

RoomsDomain::RoomsDomain(DomainHost& connection)
    : Domain(connection)
    // First among the extensions: a room's presences and lines are the rooms' alone.
    , m_Claim(client(), [this](const QDomElement& stanza) { return claim(stanza); })
    , m_Administration(connection)
    , m_Archive(connection)
    , m_OpenChats(connection)
{
}

// What the rooms send no longer reaches the domain once its claim is gone.
RoomsDomain::~RoomsDomain() = default;

QList<Request::Kind> RoomsDomain::kinds() const
{
    return {Request::JoinRoom, Request::LeaveRoom, Request::ListRooms, Request::CreateRoom,
        Request::RequestRoomConfiguration, Request::SubmitRoomConfiguration, Request::FetchRoomMembers,
        Request::RemoveRoomMembers, Request::KickOccupant, Request::SetOccupantModerator, Request::DestroyRoom};
}

bool RoomsDomain::takes(Request::Kind kind, const QVariantMap& payload) const
{
    if (kind == Request::StartChat) {
        return payload.value(QStringLiteral("addresses")).toStringList().size() > 1
            || payload.value(QStringLiteral("group")).toBool();
    }
    if (kind == Request::AddParticipants) {
        const int session = payload.value(QStringLiteral("session")).toInt();
        return account().isGroupSession(session) && !account().sessionAddress(session).isEmpty();
    }
    if (kind == Request::FetchChatHistory)
        return account().isGroupSession(account().findSession(payload.value(QStringLiteral("address")).toString()));
    return Domain::takes(kind, payload);
}

void RoomsDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    if (kind == Request::StartChat) {
        startGroupChat(id, partiesOf(payload));
        return;
    }
    if (kind == Request::AddParticipants) {
        invite(id, payload);
        return;
    }
    if (kind == Request::FetchChatHistory) {
        const QString address = QXmppUtils::jidToBareJid(payload.value(QStringLiteral("address")).toString().trimmed());
        QDateTime since = payload.value(QStringLiteral("since")).toDateTime();
        const QDateTime deleted = account().historyDeletedAt.value(bareJidKey(address));
        if (deleted.isValid() && (!since.isValid() || since < deleted))
            since = deleted;
        m_Archive.fetch(
            id, address, account().findSession(address), since, payload.value(QStringLiteral("before")).toString());
        return;
    }
    // A room joined from a contact's action names it first among the parties' addresses.
    QString jid = payload.value(QStringLiteral("jid")).toString().trimmed();
    if (jid.isEmpty())
        jid = payload.value(QStringLiteral("addresses")).toStringList().value(0).trimmed();
    jid = QXmppUtils::jidToBareJid(jid);
    const bool named = !jid.isEmpty();
    if (!named && kind != Request::ListRooms && kind != Request::CreateRoom) {
        connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("no room named")));
        return;
    }
    const QString occupant = payload.value(QStringLiteral("occupant")).toString().trimmed();
    switch (kind) {
    case Request::JoinRoom:
        join(id, jid, secret);
        break;
    case Request::LeaveRoom:
        leave(id, jid);
        break;
    case Request::ListRooms:
        listRooms(id);
        break;
    case Request::CreateRoom:
        createRoom(id, payload.value(QStringLiteral("name")).toString().trimmed());
        break;
    case Request::RequestRoomConfiguration:
        m_Administration.requestConfiguration(id, jid);
        break;
    case Request::SubmitRoomConfiguration:
        submitConfiguration(id, jid, payload.value(QStringLiteral("form")).toMap(), secret);
        break;
    case Request::FetchRoomMembers:
        m_Administration.fetchMembers(id, jid);
        break;
    case Request::RemoveRoomMembers:
        m_Administration.removeMembers(id, jid, payload.value(QStringLiteral("members")).toStringList());
        break;
    case Request::KickOccupant:
        setRole(id, jid, occupant, QStringLiteral("none"));
        break;
    case Request::SetOccupantModerator:
        setRole(id, jid, occupant,
            payload.value(QStringLiteral("moderator")).toBool() ? QStringLiteral("moderator")
                                                                : QStringLiteral("participant"));
        break;
    case Request::DestroyRoom:
        destroyRoom(id, jid);
        break;
    default:
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("not a room request")));
    }
}

void RoomsDomain::onServicesDiscovered()
{
    const QString service = connection().discovery().service(QStringLiteral("conference"), QStringLiteral("text"));
    if (service.isEmpty())
        ZU_LOG_INFO << "The XMPP server offers no room service";
    m_Directory = std::make_unique<RoomDirectory>(connection().iqRequests(), service);
    m_Directory->fetch([this](const QList<RoomRecord>& rooms, const QList<RoomRecord>& publicRooms, bool ok) {
        if (!ok)
            ZU_LOG_WARNING << "The XMPP server did not list the user's rooms";
        remember(rooms);
        remember(publicRooms);
        if (m_SignedIn) {
            emit connection().roomsListed(rooms, publicRooms);
            return;
        }
        m_SignInRooms = rooms;
        m_SignInPublicRooms = publicRooms;
    });
    rejoinOpenChats();
    const QList<MucInvitation> held = std::exchange(m_HeldInvitations, {});
    for (const MucInvitation& invitation : held)
        onInvitation(invitation);
}

void RoomsDomain::fillSignIn(Backend::SignInResult& result)
{
    result.rooms = m_SignInRooms;
    result.publicRooms = m_SignInPublicRooms;
    // A reconnection keeps its sign-in's ticket: the user's open group chats go on.
    m_OpenChats.signIn(result.ticket);
}

void RoomsDomain::onSignedIn()
{
    m_SignedIn = true;
    rejoinOpenChats();
}

void RoomsDomain::rejoinOpenChats()
{
    if (!m_SignedIn || !m_Directory)
        return;
    // Without the password, which is never kept: a room that asks for it says so as for any join.
    for (const QString& jid : m_OpenChats.takeRejoin()) {
        if (room(jid))
            continue;
        Room fresh;
        fresh.jid = jid;
        fresh.nick = QXmppUtils::jidToUser(connection().bareJid());
        fresh.rejoin = true;
        sendJoin(m_Rooms.insert(roomKey(jid), fresh).value());
    }
}

void RoomsDomain::setChatOpen(Room& room)
{
    room.chatOpen = true;
    m_OpenChats.open(room.jid);
}

void RoomsDomain::listRooms(int id)
{
    if (!m_Directory) {
        connection().refuse(id, RequestError(RequestError::Unavailable));
        return;
    }
    m_Directory->fetch([this, id](const QList<RoomRecord>& rooms, const QList<RoomRecord>& publicRooms, bool ok) {
        if (!ok) {
            connection().refuse(id, RequestError(RequestError::Unavailable, QStringLiteral("rooms not listed")));
            return;
        }
        remember(rooms);
        remember(publicRooms);
        connection().answer(id,
            QVariantMap {{QStringLiteral("rooms"), QVariant::fromValue(rooms)},
                {QStringLiteral("publicRooms"), QVariant::fromValue(publicRooms)}});
    });
}

void RoomsDomain::remember(const QList<RoomRecord>& rooms)
{
    for (const RoomRecord& record : rooms)
        m_Names.insert(roomKey(record.jid), record.name);
}

QString RoomsDomain::roomName(const QString& jid) const
{
    return m_Names.value(roomKey(jid), jid);
}

RoomsDomain::Room* RoomsDomain::room(const QString& jid)
{
    auto it = m_Rooms.find(roomKey(jid));
    return it == m_Rooms.end() ? nullptr : &it.value();
}

bool RoomsDomain::trustsRoomAt(const QString& roomJid) const
{
    const QString service = m_Directory ? m_Directory->service() : QString();
    return !service.isEmpty() && QXmppUtils::jidToDomain(roomJid).compare(service, Qt::CaseInsensitive) == 0;
}

QString RoomsDomain::lineId(const Room& room, const MucMessage& message) const
{
    // The archive's id for the line, from a room whose server strips those an occupant makes up.
    if (trusts(room) && !message.stanzaId.isEmpty())
        return RoomArchive::lineId(room.jid, message.stanzaId);
    return QStringLiteral("room-") + QUuid::createUuid().toString(QUuid::Id128);
}

void RoomsDomain::join(int id, const QString& jid, const QString& password)
{
    if (Room* known = room(jid)) {
        if (known->joined) {
            // In it already (or made it just now): the group chat opens, from the event loop as
            // every event, before the answer.
            setChatOpen(*known);
            const QString spelt = known->jid;
            QMetaObject::invokeMethod(
                this,
                [this, spelt] {
                    if (const Room* open = room(spelt)) {
                        emit connection().chatChanged(chatRecord(*open));
                        tellOccupants(*open);
                    }
                },
                Qt::QueuedConnection);
            connection().answer(id, spelt);
        } else {
            known->joinRequests << id;
        }
        return;
    }
    Room fresh;
    fresh.jid = jid;
    fresh.nick = QXmppUtils::jidToUser(connection().bareJid());
    // An invitation that brought the password lets the user in without asking for it.
    fresh.password = password.isEmpty() ? m_InvitedPasswords.value(roomKey(jid)) : password;
    fresh.joinRequests << id;
    sendJoin(m_Rooms.insert(roomKey(jid), fresh).value());
}

void RoomsDomain::sendJoin(const Room& room)
{
    // The user's presence as the contacts see it; a join is an available presence whatever it is.
    QXmppPresence presence = client().clientPresence();
    presence.setType(QXmppPresence::Available);
    presence.setTo(room.jid + QLatin1Char('/') + room.nick);
    presence.setMucSupported(true);
    presence.setMucPassword(room.password);
    client().sendPacket(presence);
}

void RoomsDomain::createRoom(int id, const QString& name)
{
    if (!m_Directory || m_Directory->service().isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no room service")));
        return;
    }
    // A name nobody else is likely to have taken; the room is the user's only if the service
    // makes it new.
    const QString local
        = QStringLiteral("room-%1").arg(QRandomGenerator::global()->generate() % 1000000, 6, 10, QLatin1Char('0'));
    Room fresh;
    fresh.jid = local + QLatin1Char('@') + m_Directory->service();
    fresh.nick = QXmppUtils::jidToUser(connection().bareJid());
    fresh.createRequest = id;
    fresh.createName = name.isEmpty() ? local : name;
    sendJoin(m_Rooms.insert(roomKey(fresh.jid), fresh).value());
}

void RoomsDomain::finishJoin(Room& room)
{
    room.password.clear();
    m_InvitedPasswords.remove(roomKey(room.jid));
    const QList<int> requests = std::exchange(room.joinRequests, {});
    if (!requests.isEmpty() || room.rejoin) {
        setChatOpen(room);
        emit connection().chatChanged(chatRecord(room));
    }
    for (int id : requests)
        connection().answer(id, room.jid);
    tellOccupants(room);
}

void RoomsDomain::finishCreate(Room& room)
{
    const int id = std::exchange(room.createRequest, 0);
    room.created = true;
    const QString jid = room.jid;
    const QString name = room.createName;
    // The new room is locked until configured: it opens at once under its name, and stays.
    const auto opened = [this, id, jid, name] {
        m_Directory->setOwned(jid, true);
        m_Names.insert(roomKey(jid), name);
        // The user's rooms are the bookmarks: the new room is one before it is reported.
        m_Directory->bookmark(jid, name, [this, id, jid, name](bool ok) {
            if (!ok)
                ZU_LOG_WARNING << "The new room " << jid << " was not bookmarked";
            RoomRecord record;
            record.jid = jid;
            record.name = name;
            record.owner = true;
            emit connection().roomAdded(record);
            connection().answer(id, jid);
        });
    };
    const auto refused = [this, id, jid] {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("the new room was not opened")));
        if (const Room* made = this->room(jid)) {
            sendLeave(*made);
            m_Rooms.remove(roomKey(jid));
        }
    };
    m_Administration.openNewRoom(jid, name, false, opened, refused);
}

void RoomsDomain::failJoin(Room& room, const QString& condition)
{
    if (condition == QLatin1String("conflict") && !room.retried) {
        // Someone has the nickname: a second try under one of the user's own.
        room.retried = true;
        room.nick += QLatin1Char('-') + QXmppUtils::jidToResource(client().configuration().jid()).left(8);
        if (room.nick.endsWith(QLatin1Char('-')))
            room.nick += QString::number(QRandomGenerator::global()->bounded(1000, 10000));
        sendJoin(room);
        return;
    }
    RequestError::Code code = RequestError::Refused;
    if (condition == QLatin1String("not-authorized"))
        code = room.password.isEmpty() ? RequestError::PasswordRequired : RequestError::WrongPassword;
    else if (condition == QLatin1String("registration-required"))
        code = RequestError::MembersOnly;
    else if (condition == QLatin1String("forbidden"))
        code = RequestError::Banned;
    else if (condition == QLatin1String("item-not-found"))
        code = RequestError::NotFound;
    const RequestError error(code, QStringLiteral("the room refused: %1").arg(condition));
    const Room gone = m_Rooms.take(roomKey(room.jid));
    if (gone.createRequest)
        connection().refuse(gone.createRequest, error);
    if (gone.startRequest)
        connection().refuse(gone.startRequest, error);
    for (int id : gone.joinRequests)
        connection().refuse(id, error);
    // However the join was asked, the user's side hears why the room refused it.
    if (!gone.joinRequests.isEmpty() || gone.rejoin)
        emit connection().roomJoinRefused(gone.jid, code);
    m_OpenChats.forget(gone.jid);
}

void RoomsDomain::leave(int id, const QString& jid)
{
    const Room* known = room(jid);
    const QString spelt = known ? known->jid : jid;
    if (known) {
        sendLeave(*known);
        const Room gone = m_Rooms.take(roomKey(jid));
        m_Leaving.insert(roomKey(jid));
        m_OpenChats.forget(spelt);
        // A join still waiting ends with the stay it asked for.
        for (int waiting : gone.joinRequests)
            connection().refuse(waiting, RequestError(RequestError::Refused, QStringLiteral("left before joining")));
        QMetaObject::invokeMethod(
            this, [this, spelt] { emit connection().roomOccupantsChanged(spelt, {}); }, Qt::QueuedConnection);
    }
    connection().answer(id, spelt);
}

void RoomsDomain::sendLeave(const Room& room)
{
    QXmppPresence presence(QXmppPresence::Unavailable);
    presence.setTo(room.jid + QLatin1Char('/') + room.nick);
    client().sendPacket(presence);
}

Backend::ChatRecord RoomsDomain::chatRecord(const Room& room)
{
    Backend::ChatRecord chat;
    chat.session = account().sessionFor(room.jid, true);
    chat.group = true;
    chat.address = room.jid;
    chat.name = roomName(room.jid);
    chat.subject = room.subject;
    chat.createdByUser = room.created;
    chat.roomOwner = room.affiliation == QLatin1String("owner");
    for (const Occupant& occupant : room.occupants) {
        if (occupant.affiliation == QLatin1String("owner")) {
            chat.ownerName = occupant.nick;
            break;
        }
    }
    return chat;
}

void RoomsDomain::submitConfiguration(int id, const QString& jid, const QVariantMap& form, const QString& password)
{
    const QString name = form.value(QStringLiteral("name")).toString().trimmed();
    m_Administration.submitConfiguration(id, jid, form, password, [this, id, jid, name] {
        if (Room* known = room(jid))
            known->created = false;
        if (name.isEmpty() || !m_Directory) {
            connection().answer(id, jid);
            return;
        }
        // The rooms list shows the new name from its next reading.
        m_Names.insert(jid.toLower(), name);
        m_Directory->rename(jid, name, [this, id, jid](bool) { connection().answer(id, jid); });
    });
}

void RoomsDomain::setRole(int id, const QString& jid, const QString& occupant, const QString& role)
{
    // The room knows its occupants by nickname; the platform by address.
    const Room* known = room(jid);
    QString nick;
    if (known) {
        for (const Occupant& candidate : known->occupants) {
            if (addressOf(*known, candidate).compare(occupant, Qt::CaseInsensitive) == 0
                || candidate.nick == occupant) {
                nick = candidate.nick;
                break;
            }
        }
    }
    if (nick.isEmpty()) {
        connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("not in the room")));
        return;
    }
    m_Administration.setRole(id, jid, nick, role);
}

void RoomsDomain::destroyRoom(int id, const QString& jid)
{
    // Those in the room hear it go before the answer; the user too, if in it.
    const bool inRoom = room(jid) != nullptr;
    m_Administration.destroy(id, jid, [this, id, jid, inRoom] {
        m_Names.remove(jid.toLower());
        m_OpenChats.forget(jid);
        const auto gone = [this, id, jid, inRoom](bool) {
            if (!inRoom)
                emit connection().roomRemoved(jid);
            connection().answer(id, jid);
        };
        // Out of the rooms list before the answer.
        if (m_Directory)
            m_Directory->forget(jid, gone);
        else
            gone(true);
    });
}

} // namespace Xmpp
} // namespace Vorn
