// The room operations of the chat controller: joining, leaving, configuration, members, occupants.
#include "vorn/backend/connection.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

namespace {

// Payload key of the room in these requests. ask() spells the same key out itself, so the two must
// change together.
const QString JidKey = QStringLiteral("jid");

// The key of both m_Occupants and m_RoomChats. Trimming and lower-casing make " Lobby " and
// "lobby" one entry, so every lookup and insert has to go through here.
QString roomKey(const QString& roomJid)
{
    return roomJid.trimmed().toLower();
}

} // namespace

// Common path of the room requests other than joining. The answer goes to the caller's function,
// while every failure ends in roomRequestFailed, preceded by a more specific signal for some
// kinds.
void XmppChatController::sendRoomRequest(Vorn::Backend::Request::Kind kind, const QString& roomJid,
    const QVariantMap& payload, const std::function<void(const QVariant&)>& answered, const QString& secret)
{
    const auto failed = [this, kind, roomJid](const Vorn::Backend::RequestError& error) {
        ZU_LOG_WARNING << Vorn::Backend::Request::kindName(kind) << " refused for " << roomJid << ": " << error.text;
        // A refused configuration request therefore emits two signals, roomConfigurationForbidden
        // and then roomRequestFailed. With any other error code only the second one follows.
        if (error.code == Vorn::Backend::RequestError::Refused) {
            if (kind == Vorn::Backend::Request::RequestRoomConfiguration
                || kind == Vorn::Backend::Request::SubmitRoomConfiguration)
                emit roomConfigurationForbidden();
        }
        // Emitted whatever the error code, unlike the configuration signal above.
        if (kind == Vorn::Backend::Request::DestroyRoom)
            emit roomDestructionFailed(roomJid);
        emit roomRequestFailed(roomJid, kind, error);
    };
    if (!m_Requests) {
        // Without a channel the failure signals are emitted before this call returns, so a caller
        // must be ready for them during its own request.
        failed(Vorn::Backend::RequestError(Vorn::Backend::RequestError::Unavailable));
        return;
    }
    m_Requests->sendWithSecret(kind, payload, secret, this, answered, failed);
}

// Called by attach(). The old connections go before the null check, so a null connection leaves
// none behind.
void XmppChatController::attachRoomEvents(Vorn::Backend::Connection* connection)
{
    for (const QMetaObject::Connection& event : qAsConst(m_RoomEvents))
        disconnect(event);
    m_RoomEvents.clear();
    if (!connection)
        return;
    m_RoomEvents << connect(
        connection, &Vorn::Backend::Connection::roomOccupantsChanged, this, &XmppChatController::setOccupants);
    m_RoomEvents << connect(connection, &Vorn::Backend::Connection::kickedFromRoom, this,
        [this](const QString& jid, const QString& kicker) {
            // The occupants go before either signal, so a listener that calls occupants() already
            // gets an empty list.
            m_Occupants.remove(roomKey(jid));
            emit occupantsChanged(jid);
            emit kickedFromRoom(jid, kicker);
        });
    // Passed straight on as this class's own signal. m_Occupants is not touched here; it changes
    // when roomOccupantsChanged brings the new list.
    m_RoomEvents << connect(
        connection, &Vorn::Backend::Connection::roomOccupantKicked, this, &XmppChatController::occupantKicked);
    m_RoomEvents << connect(
        connection, &Vorn::Backend::Connection::roomOccupantBanned, this, &XmppChatController::occupantBanned);
    m_RoomEvents << connect(
        connection, &Vorn::Backend::Connection::roomJoinRefused, this, [this](const QString& jid, int code) {
            // The event carries a plain number, which must be a RequestError::Code value. It is
            // wrapped in an error so that refusals and unsent requests map to join errors the same
            // way.
            emit roomJoinFailed(
                jid, ChatError::fromRequestError(Vorn::Backend::RequestError(Vorn::Backend::RequestError::Code(code))));
        });
}

// The reported list replaces the held one whole, so it must name all occupants and not just the
// changes. The signal carries the jid as reported, not the lower-case key.
void XmppChatController::setOccupants(const QString& roomJid, const QList<Vorn::Backend::OccupantRecord>& occupants)
{
    m_Occupants.insert(roomKey(roomJid), occupants);
    emit occupantsChanged(roomJid);
}

QList<Vorn::Backend::OccupantRecord> XmppChatController::occupants(const QString& roomJid) const
{
    return m_Occupants.value(roomKey(roomJid));
}

// One-to-one chats are ignored, as their room address is empty. A later chat for the same room
// replaces the earlier one, and the controller does not own either.
void XmppChatController::addRoomChat(Vorn::Controllers::XmppChat* chat)
{
    if (chat && chat->isGroupChat())
        m_RoomChats.insert(roomKey(chat->getRoomAddress()), chat);
}

// Null when no chat was added for the room, or when the added one has since been destroyed.
Vorn::Controllers::XmppChat* XmppChatController::roomChat(const QString& roomJid) const
{
    return m_RoomChats.value(roomKey(roomJid));
}

void XmppChatController::joinRoom(const QString& roomJid, const QString& password)
{
    if (roomJid.trimmed().isEmpty())
        return;
    // The password travels beside the payload, which the service logs.
    const QVariantMap payload {{JidKey, roomJid}};
    // The service reports a refusal as an event (whoever asked); a request it never saw is
    // reported here.
    const auto failed = [this, roomJid](const Vorn::Backend::RequestError& error) {
        ZU_LOG_WARNING << "Joining room " << roomJid << " refused: " << error.text;
        // Other errors are only logged, because the refusal event handled in attachRoomEvents()
        // already emits roomJoinFailed and a second one here would report it twice.
        if (error.code == Vorn::Backend::RequestError::Unavailable)
            emit roomJoinFailed(roomJid, ChatError::fromRequestError(error));
    };
    if (!m_Requests) {
        failed(Vorn::Backend::RequestError(Vorn::Backend::RequestError::Unavailable));
        return;
    }
    // Sent directly and not through sendRoomRequest(), whose failure path would emit
    // roomRequestFailed as well. The jid in roomJoined is taken from the answer, not from the
    // argument.
    m_Requests->sendWithSecret(
        Vorn::Backend::Request::JoinRoom, payload, password, this,
        [this](const QVariant& result) { emit roomJoined(result.toString()); }, failed);
}

void XmppChatController::leaveRoom(const QString& roomJid)
{
    sendRoomRequest(Vorn::Backend::Request::LeaveRoom, roomJid, {{JidKey, roomJid}}, [this, roomJid](const QVariant&) {
        // Done only once the service has agreed: after a refused leave the occupants stay as they
        // were.
        m_Occupants.remove(roomKey(roomJid));
        emit occupantsChanged(roomJid);
        emit roomLeft(roomJid);
    });
}

void XmppChatController::passwordEntered(const QString& roomJid, const QString& password)
{
    joinRoom(roomJid, password);
}

// Nothing is sent and no state changes here; listeners are just told that the join was given up.
void XmppChatController::passwordEnterCanceled(const QString& roomJid)
{
    emit roomJoinCanceled(roomJid);
}

void XmppChatController::roomConfigured(const QString& roomJid, const RoomForm& form)
{
    QVariantMap configuration = form.configuration();
    // A new room password, like any password, goes beside the payload.
    const QString password = configuration.take(QStringLiteral("password")).toString();
    const QVariantMap payload {{JidKey, roomJid}, {QStringLiteral("form"), configuration}};
    // A missing or blank name becomes empty here, and renameRoom() then leaves the listed name
    // alone.
    const QString name = configuration.value(QStringLiteral("name")).toString().trimmed();
    sendRoomRequest(
        Vorn::Backend::Request::SubmitRoomConfiguration, roomJid, payload,
        [this, roomJid, name](const QVariant&) {
            // Renamed only after the service accepts the form, and before the signal, so listeners
            // find the new name in the list.
            renameRoom(roomJid, name);
            emit roomConfigurationApplied(roomJid);
        },
        password);
}

void XmppChatController::requestRoomMembers(const QString& roomJid)
{
    sendRoomRequest(Vorn::Backend::Request::FetchRoomMembers, roomJid, {{JidKey, roomJid}},
        [this, roomJid](const QVariant& result) { emit memberListReceived(roomJid, result.toStringList()); });
}

// An empty list sends nothing, so no signal follows. Success is silent too; a failure arrives as
// roomRequestFailed.
void XmppChatController::removeParticipantsFromChat(const QString& roomJid, const QStringList& jids)
{
    if (jids.isEmpty())
        return;
    sendRoomRequest(Vorn::Backend::Request::RemoveRoomMembers, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("members"), jids}}, [](const QVariant&) {});
}

void XmppChatController::kickParticipant(const QString& roomJid, const QString& userId)
{
    if (userId.isEmpty())
        return;
    // The answer changes nothing here. The kick shows when the connection reports it and sends the
    // new occupants.
    sendRoomRequest(Vorn::Backend::Request::KickOccupant, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("occupant"), userId}}, [](const QVariant&) {});
}

// Differs from demoteParticipant() only in the moderator flag. Both use one request kind, so
// roomRequestFailed does not tell which of the two failed.
void XmppChatController::promoteParticipant(const QString& roomJid, const QString& address)
{
    if (address.isEmpty())
        return;
    sendRoomRequest(Vorn::Backend::Request::SetOccupantModerator, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("occupant"), address}, {QStringLiteral("moderator"), true}},
        [](const QVariant&) {});
}

// Sends the flag as false explicitly. The occupant's rights in m_Occupants change only with the
// next reported list.
void XmppChatController::demoteParticipant(const QString& roomJid, const QString& address)
{
    if (address.isEmpty())
        return;
    sendRoomRequest(Vorn::Backend::Request::SetOccupantModerator, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("occupant"), address}, {QStringLiteral("moderator"), false}},
        [](const QVariant&) {});
}

} // namespace Controllers
} // namespace Vorn
