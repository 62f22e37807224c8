// The room operations of the chat controller: joining, leaving, configuration, members, occupants.
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/sessions/request_channel.h"
#include "vorn/sim/connection.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

namespace {

const QString JidKey = QStringLiteral("jid");

QString roomKey(const QString& roomJid)
{
    return roomJid.trimmed().toLower();
}

} // namespace

void XmppChatController::sendRoomRequest(Vorn::Sim::Request::Kind kind, const QString& roomJid,
    const QVariantMap& payload, const std::function<void(const QVariant&)>& answered, const QString& secret)
{
    const auto failed = [this, kind, roomJid](const Vorn::Sim::RequestError& error) {
        ZU_LOG_WARNING << Vorn::Sim::Request::kindName(kind) << " refused for " << roomJid << ": " << error.text;
        if (error.code == Vorn::Sim::RequestError::Refused) {
            if (kind == Vorn::Sim::Request::RequestRoomConfiguration
                || kind == Vorn::Sim::Request::SubmitRoomConfiguration)
                emit roomConfigurationForbidden();
        }
        if (kind == Vorn::Sim::Request::DestroyRoom)
            emit roomDestructionFailed(roomJid);
        emit roomRequestFailed(roomJid, kind, error);
    };
    if (!m_Requests) {
        failed(Vorn::Sim::RequestError(Vorn::Sim::RequestError::Unavailable));
        return;
    }
    m_Requests->sendWithSecret(kind, payload, secret, this, answered, failed);
}

void XmppChatController::attachRoomEvents(Vorn::Sim::Connection* connection)
{
    for (const QMetaObject::Connection& event : qAsConst(m_RoomEvents))
        disconnect(event);
    m_RoomEvents.clear();
    if (!connection)
        return;
    m_RoomEvents << connect(
        connection, &Vorn::Sim::Connection::roomOccupantsChanged, this, &XmppChatController::setOccupants);
    m_RoomEvents << connect(
        connection, &Vorn::Sim::Connection::kickedFromRoom, this, [this](const QString& jid, const QString& kicker) {
            m_Occupants.remove(roomKey(jid));
            emit occupantsChanged(jid);
            emit kickedFromRoom(jid, kicker);
        });
    m_RoomEvents << connect(
        connection, &Vorn::Sim::Connection::roomOccupantKicked, this, &XmppChatController::occupantKicked);
    m_RoomEvents << connect(
        connection, &Vorn::Sim::Connection::roomJoinRefused, this, [this](const QString& jid, int code) {
            emit roomJoinFailed(
                jid, ChatError::fromRequestError(Vorn::Sim::RequestError(Vorn::Sim::RequestError::Code(code))));
        });
}

void XmppChatController::setOccupants(const QString& roomJid, const QList<Vorn::Sim::OccupantRecord>& occupants)
{
    m_Occupants.insert(roomKey(roomJid), occupants);
    emit occupantsChanged(roomJid);
}

QList<Vorn::Sim::OccupantRecord> XmppChatController::occupants(const QString& roomJid) const
{
    return m_Occupants.value(roomKey(roomJid));
}

void XmppChatController::addRoomChat(Vorn::Controllers::XmppChat* chat)
{
    if (chat && chat->isGroupChat())
        m_RoomChats.insert(roomKey(chat->getRoomAddress()), chat);
}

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
    const auto failed = [this, roomJid](const Vorn::Sim::RequestError& error) {
        ZU_LOG_WARNING << "Joining room " << roomJid << " refused: " << error.text;
        if (error.code == Vorn::Sim::RequestError::Unavailable)
            emit roomJoinFailed(roomJid, ChatError::fromRequestError(error));
    };
    if (!m_Requests) {
        failed(Vorn::Sim::RequestError(Vorn::Sim::RequestError::Unavailable));
        return;
    }
    m_Requests->sendWithSecret(
        Vorn::Sim::Request::JoinRoom, payload, password, this,
        [this](const QVariant& result) { emit roomJoined(result.toString()); }, failed);
}

void XmppChatController::leaveRoom(const QString& roomJid)
{
    sendRoomRequest(Vorn::Sim::Request::LeaveRoom, roomJid, {{JidKey, roomJid}}, [this, roomJid](const QVariant&) {
        m_Occupants.remove(roomKey(roomJid));
        emit occupantsChanged(roomJid);
        emit roomLeft(roomJid);
    });
}

void XmppChatController::passwordEntered(const QString& roomJid, const QString& password)
{
    joinRoom(roomJid, password);
}

void XmppChatController::passwordEnterCanceled(const QString& roomJid)
{
    emit roomJoinCanceled(roomJid);
}

void XmppChatController::roomConfigured(const QString& roomJid, const QXmppDataForm& form)
{
    QVariantMap configuration = RoomForm::fromDataForm(form);
    // A new room password, like any password, goes beside the payload.
    const QString password = configuration.take(QStringLiteral("password")).toString();
    const QVariantMap payload {{JidKey, roomJid}, {QStringLiteral("form"), configuration}};
    const QString name = configuration.value(QStringLiteral("name")).toString().trimmed();
    sendRoomRequest(
        Vorn::Sim::Request::SubmitRoomConfiguration, roomJid, payload,
        [this, roomJid, name](const QVariant&) {
            renameRoom(roomJid, name);
            emit roomConfigurationApplied(roomJid);
        },
        password);
}

void XmppChatController::requestRoomMembers(const QString& roomJid)
{
    sendRoomRequest(Vorn::Sim::Request::FetchRoomMembers, roomJid, {{JidKey, roomJid}},
        [this, roomJid](const QVariant& result) { emit memberListReceived(roomJid, result.toStringList()); });
}

void XmppChatController::removeParticipantsFromChat(const QString& roomJid, const QStringList& jids)
{
    if (jids.isEmpty())
        return;
    sendRoomRequest(Vorn::Sim::Request::RemoveRoomMembers, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("members"), jids}}, [](const QVariant&) {});
}

void XmppChatController::kickParticipant(const QString& roomJid, const QString& userId)
{
    if (userId.isEmpty())
        return;
    sendRoomRequest(Vorn::Sim::Request::KickOccupant, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("occupant"), userId}}, [](const QVariant&) {});
}

void XmppChatController::promoteParticipant(const QString& roomJid, const QString& address)
{
    if (address.isEmpty())
        return;
    sendRoomRequest(Vorn::Sim::Request::SetOccupantModerator, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("occupant"), address}, {QStringLiteral("moderator"), true}},
        [](const QVariant&) {});
}

void XmppChatController::demoteParticipant(const QString& roomJid, const QString& address)
{
    if (address.isEmpty())
        return;
    sendRoomRequest(Vorn::Sim::Request::SetOccupantModerator, roomJid,
        {{JidKey, roomJid}, {QStringLiteral("occupant"), address}, {QStringLiteral("moderator"), false}},
        [](const QVariant&) {});
}

} // namespace Controllers
} // namespace Vorn
