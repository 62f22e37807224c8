#include "vorn/xmpp/rooms_domain.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/stanza_claim.h"
#include "zu/core/logging/logging.h"

#include <QRandomGenerator>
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
    , m_List(connection)
    , m_Administration(connection)
    , m_Archive(connection)
    , m_OpenChats(connection)
    , m_Invitations(connection, client(), *this, m_Administration)
    , m_Management(connection, m_Administration, m_List, m_OpenChats, m_Rooms)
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
        startGroupChat(id, m_Invitations.partiesOf(payload));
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
    if (RoomManagement::manages(kind)) {
        m_Management.handle(id, kind, jid, payload, secret);
        return;
    }
    switch (kind) {
    case Request::JoinRoom:
        join(id, jid, secret);
        break;
    case Request::LeaveRoom:
        leave(id, jid);
        break;
    case Request::ListRooms:
        m_List.list(id);
        break;
    case Request::CreateRoom:
        createRoom(id, payload.value(QStringLiteral("name")).toString().trimmed());
        break;
    default:
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("not a room request")));
    }
}

void RoomsDomain::onServicesDiscovered()
{
    m_List.onServicesDiscovered();
    rejoinOpenChats();
    m_Invitations.onServiceKnown();
}

void RoomsDomain::fillSignIn(Backend::SignInResult& result)
{
    m_List.fillSignIn(result);
    // A reconnection keeps its sign-in's ticket: the user's open group chats go on.
    m_OpenChats.signIn(result.ticket);
}

void RoomsDomain::onSignedIn()
{
    m_List.onSignedIn();
    rejoinOpenChats();
}

void RoomsDomain::rejoinOpenChats()
{
    if (!m_List.signedIn() || !m_List.serviceKnown())
        return;
    // Without the password, which is never kept: a room that asks for it says so as for any join.
    for (const QString& jid : m_OpenChats.takeRejoin()) {
        if (room(jid))
            continue;
        Room& fresh = newRoom(jid);
        fresh.rejoin = true;
        sendJoin(fresh);
    }
}

void RoomsDomain::setChatOpen(Room& room)
{
    room.chatOpen = true;
    m_OpenChats.open(room.jid);
}

RoomsDomain::Room* RoomsDomain::room(const QString& jid)
{
    auto it = m_Rooms.find(roomKey(jid));
    return it == m_Rooms.end() ? nullptr : &it.value();
}

RoomOccupants::View RoomsDomain::viewOf(const Room& room) const
{
    return room.view(connection().bareJid(), trusts(room));
}

RoomsDomain::Room& RoomsDomain::newRoom(const QString& jid)
{
    Room& fresh = m_Rooms[roomKey(jid)];
    fresh = Room();
    fresh.jid = jid;
    fresh.nick = QXmppUtils::jidToUser(connection().bareJid());
    return fresh;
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
    Room& fresh = newRoom(jid);
    // An invitation that brought the password lets the user in without asking for it.
    fresh.password = password.isEmpty() ? m_Invitations.invitedPassword(jid) : password;
    fresh.joinRequests << id;
    sendJoin(fresh);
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
    if (m_List.service().isEmpty()) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no room service")));
        return;
    }
    // A name nobody else is likely to have taken; the room is the user's only if the service
    // makes it new.
    const QString local
        = QStringLiteral("room-%1").arg(QRandomGenerator::global()->generate() % 1000000, 6, 10, QLatin1Char('0'));
    Room& fresh = newRoom(local + QLatin1Char('@') + m_List.service());
    fresh.createRequest = id;
    fresh.createName = name.isEmpty() ? local : name;
    sendJoin(fresh);
}

void RoomsDomain::finishJoin(Room& room)
{
    room.password.clear();
    m_Invitations.forgetPassword(room.jid);
    const QList<int> requests = std::exchange(room.joinRequests, {});
    if (!requests.isEmpty() || room.rejoin) {
        setChatOpen(room);
        emit connection().chatChanged(chatRecord(room));
    }
    for (int id : requests)
        connection().answer(id, room.jid);
    tellOccupants(room);
    if (!m_List.hasName(room.jid))
        askName(room.jid);
}

void RoomsDomain::askName(const QString& jid)
{
    QueryIq info(QXmppIq::Get, jid, QStringLiteral("http://jabber.org/protocol/disco#info"));
    sendIq(
        connection().iqRequests(), info,
        [this, jid](const QDomElement& answer) {
            // The name as configured (the room information form), else the identity's name, to which
            // some servers add the number of occupants.
            QString name;
            const QDomElement query = queryOf(answer);
            for (QDomElement form = query.firstChildElement(QStringLiteral("x")); !form.isNull() && name.isEmpty();
                 form = form.nextSiblingElement(QStringLiteral("x"))) {
                for (QDomElement field = form.firstChildElement(QStringLiteral("field")); !field.isNull();
                     field = field.nextSiblingElement(QStringLiteral("field"))) {
                    if (field.attribute(QStringLiteral("var")) == QLatin1String("muc#roomconfig_roomname"))
                        name = field.firstChildElement(QStringLiteral("value")).text().simplified();
                }
            }
            for (QDomElement identity = query.firstChildElement(QStringLiteral("identity"));
                 !identity.isNull() && name.isEmpty();
                 identity = identity.nextSiblingElement(QStringLiteral("identity"))) {
                if (identity.attribute(QStringLiteral("category")) == QLatin1String("conference"))
                    name = identity.attribute(QStringLiteral("name")).simplified();
            }
            Room* joined = room(jid);
            // A name the user gave it or a list told meanwhile stands.
            if (name.isEmpty() || !joined || m_List.hasName(jid))
                return;
            m_List.setName(jid, name);
            if (joined->chatOpen)
                emit connection().chatChanged(chatRecord(*joined));
        },
        nullptr);
}

void RoomsDomain::finishCreate(Room& room)
{
    const int id = std::exchange(room.createRequest, 0);
    room.created = true;
    const QString jid = room.jid;
    const QString name = room.createName;
    // The new room is locked until configured: it opens at once under its name, and stays.
    const auto opened = [this, id, jid, name] {
        m_List.directory()->setOwned(jid, true);
        m_List.setName(jid, name);
        // The user's rooms are the bookmarks: the new room is one before it is reported.
        m_List.directory()->bookmark(jid, name, [this, id, jid, name](bool ok) {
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
    const RequestError::Code code = room.refusalOf(condition);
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
    chat.ownerName = room.occupants.ownerNick();
    return chat;
}

} // namespace Xmpp
} // namespace Vorn
