/*
 * Sends the requests for the user's own room over the request channel and reports what comes of
 * them as signals. Both link slots go through askInvitation, which announces the step on the guest
 * handler before sending. startMyRoom does nothing until setReady has been called, while the link
 * slots do not look at that flag.
 */
#include "vorn/my_room/controller.h"

#include "vorn/my_room/guest_handler.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Vorn {
namespace MyRoom {

Controller::Controller(
    Requests::RequestChannel* requests, const QString& roomJid, GuestHandler* guests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_RoomJid(roomJid)
    , m_Guests(guests)
{
}

bool Controller::isMyRoomChat(const QString& jid) const
{
    // An empty room address matches no chat, not even an empty jid. Only the jid is trimmed, so
    // m_RoomJid must come without surrounding blanks.
    return !m_RoomJid.isEmpty() && jid.trimmed().compare(m_RoomJid, Qt::CaseInsensitive) == 0;
}

void Controller::setReady()
{
    if (m_Ready)
        return;
    // Set before the signals go out, so a slot that calls setReady again returns at once.
    m_Ready = true;
    if (m_Guests)
        emit m_Guests->enableFeatureActions(true);
    emit myRoomReady();
}

void Controller::copyInvitation()
{
    askInvitation(false);
}

void Controller::resetInvitation()
{
    askInvitation(true);
}

void Controller::askInvitation(bool reset)
{
    if (!m_Guests || !m_Requests)
        return;
    if (reset)
        emit m_Guests->resettingInvitation(m_RoomJid);
    else
        emit m_Guests->requestingInvitationData(m_RoomJid);
    m_Requests->send(
        reset ? Backend::Request::ResetGuestInvitation : Backend::Request::GuestInvitation, {}, this,
        [this, reset](const QVariant& result) {
            // A reset ends here: its answer is neither copied nor announced. For a copy, the guest
            // handler may have been destroyed while the request was under way.
            if (reset || !m_Guests)
                return;
            const QString invitation = result.toString();
            // Only a program with a desktop has a clipboard.
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                QGuiApplication::clipboard()->setText(invitation);
            emit m_Guests->invitationGenerated(m_RoomJid, invitation);
        },
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Guest link refused: " << error.text;
            emit requestFailed(error.text);
        });
}

void Controller::startMyRoom(const QString& /*unused*/)
{
    if (!m_Requests || !m_Ready)
        return;
    m_Requests->send(
        Backend::Request::JoinRoom, {{QStringLiteral("jid"), m_RoomJid}}, this, [](const QVariant&) {},
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Joining My Room refused: " << error.text;
            emit requestFailed(error.text);
        });
}

void Controller::preferencesChanged()
{
    // No preference of the user shapes the room yet: the service keeps its settings.
}

} // namespace MyRoom
} // namespace Vorn
