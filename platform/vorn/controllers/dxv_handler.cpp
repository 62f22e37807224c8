/*
 * Mirrors the share state the service reports and turns the user's actions into requests. apply()
 * is the one place that writes the four flags, so an accepted request changes none of them by
 * itself: new values come with a later report. Requests go out through ask(), whose counter of
 * unanswered ones drives isActive().
 */
#include "vorn/controllers/dxv_handler.h"

#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

DxvHandler::DxvHandler(Requests::RequestChannel* requests, int sessionId, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_SessionId(sessionId)
{
}

void DxvHandler::apply(const QVariantMap& share)
{
    bool changedAny = false;
    const auto take = [&share, &changedAny](const char* key, bool& value) {
        const QString name = QString::fromLatin1(key);
        // Missing and repeated values are dropped, so a report that brings nothing new stays
        // silent and one that changes several flags emits changed() once.
        if (!share.contains(name) || share.value(name).toBool() == value)
            return;
        value = share.value(name).toBool();
        changedAny = true;
    };
    take("sessionOwner", m_SessionOwner);
    take("roomOwner", m_RoomOwner);
    take("participantShareAvailable", m_ParticipantShareAvailable);
    take("participantShareEnabled", m_ParticipantShareEnabled);
    if (changedAny)
        emit changed();
}

void DxvHandler::setParticipantShareEnabled(bool enabled)
{
    if (!m_RoomOwner || enabled == m_ParticipantShareEnabled)
        return;
    ask(Backend::Request::AllowParticipantShare, {{QStringLiteral("allowed"), enabled}}, false);
}

void DxvHandler::startShare()
{
    if (!isActive())
        ask(Backend::Request::StartPresenting, {}, true);
}

void DxvHandler::requestSharePass()
{
    if (!isActive())
        ask(Backend::Request::RequestFloor, {}, false);
}

void DxvHandler::ask(int kind, const QVariantMap& payload, bool reportFailure)
{
    if (!m_Requests)
        return;
    QVariantMap sent = payload;
    // insert() replaces any "session" entry of the payload, so the request always names this
    // handler's session.
    sent.insert(QStringLiteral("session"), m_SessionId);
    const auto requestKind = Backend::Request::Kind(kind);
    // Counted before send(), so an answer delivered within that call still finds its count to take
    // back. With two requests open the count runs 1, 2, 1, 0, and isActiveChanged() is emitted at
    // the first 1 and at 0.
    ++m_Pending;
    if (m_Pending == 1)
        emit isActiveChanged();
    const auto done = [this] {
        if (--m_Pending == 0)
            emit isActiveChanged();
    };
    m_Requests->send(
        requestKind, sent, this, [done](const QVariant&) { done(); },
        [this, done, requestKind, reportFailure](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused " << Backend::Request::kindName(requestKind) << " with code "
                           << error.code;
            // Lowered before the error goes out, so a slot on dxvError() sees isActive() false if
            // no other request is open.
            done();
            if (reportFailure)
                emit dxvError(DXVClient::DXVLIBERROR(error.code), DXVClient::StartError);
        });
}

} // namespace Controllers
} // namespace Vorn
