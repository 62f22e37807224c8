/*
 * Turns the conference owner's actions into requests that carry the session number. All of them
 * pass through send, which logs a refusal and reports it with the error value the caller chose.
 * Muting and dismissing change no state here; only the lock is remembered, once the service has
 * accepted it.
 */
#include "vorn/my_room/meet_me_ivq_actions_handler.h"

#include "vorn/data/comms_session_participant.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace MyRoom {

namespace {

const QString SessionKey = QStringLiteral("session");

} // namespace

MeetMeIvqActionsHandler::MeetMeIvqActionsHandler(Vorn::Requests::RequestChannel* requests, int session, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Session(session)
{
}

void MeetMeIvqActionsHandler::setConferenceLocked(bool locked)
{
    if (m_Locked == locked)
        return;
    m_Locked = locked;
    emit conferenceLockedChanged();
}

// refused, when given, runs before errorReceived is emitted.
void MeetMeIvqActionsHandler::send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, MeetMeErrorType error,
    const std::function<void(const QVariant&)>& answered, const std::function<void()>& refused)
{
    const auto failed = [this, kind, error, refused](const Vorn::Backend::RequestError& reason) {
        ZU_LOG_WARNING << Vorn::Backend::Request::kindName(kind) << " refused: " << reason.text;
        if (refused)
            refused();
        emit errorReceived(error);
    };
    // Without a channel the failure is reported at once, before send returns, so callers must have
    // finished their own preparations by then.
    if (!m_Requests) {
        failed(Vorn::Backend::RequestError(Vorn::Backend::RequestError::Unavailable));
        return;
    }
    QVariantMap full = payload;
    full.insert(SessionKey, m_Session);
    m_Requests->send(kind, full, this, answered, failed);
}

void MeetMeIvqActionsHandler::sendMute(Vorn::Data::CommsSessionParticipant* participant, bool muted)
{
    // The participant may be destroyed before a refusal arrives; the guarded pointer is null then
    // and the signal is skipped.
    QPointer<Vorn::Data::CommsSessionParticipant> guarded = participant;
    // Emitted before sending, so that it precedes participantError even when send fails
    // immediately.
    emit participant->muteTriggered();
    send(
        Vorn::Backend::Request::MuteConferenceParticipant,
        {{QStringLiteral("party"), participant->getAddress()}, {QStringLiteral("muted"), muted}},
        muted ? MeetMeMuteFailed : MeetMeUnmuteFailed, [](const QVariant&) {},
        [guarded] {
            if (guarded)
                emit guarded->participantError();
        });
}

void MeetMeIvqActionsHandler::muteParticipant(Vorn::Data::CommsSessionParticipant* participant)
{
    if (participant)
        sendMute(participant, !participant->isMuted());
}

void MeetMeIvqActionsHandler::setParticipantsMute(
    const QList<Vorn::Data::CommsSessionParticipant*>& participants, bool unmute)
{
    for (Vorn::Data::CommsSessionParticipant* participant : participants) {
        // Only participants in the call whose state would change get a request, one each. With
        // unmute false, those not muted match and are sent muted = true; with unmute true, the
        // muted ones match and are sent false.
        if (participant && (participant->getState() & Vorn::Data::CommsSessionParticipant::Call)
            && participant->isMuted() == unmute)
            sendMute(participant, !unmute);
    }
}

void MeetMeIvqActionsHandler::dismiss(const QList<Vorn::Data::CommsSessionParticipant*>& participants)
{
    QStringList parties;
    for (const Vorn::Data::CommsSessionParticipant* participant : participants) {
        // The user's own entry is left out, so dismissing a whole list keeps the owner in the
        // conference.
        if (participant && !participant->isSelf()
            && (participant->getState() & Vorn::Data::CommsSessionParticipant::Call))
            parties << participant->getAddress();
    }
    if (parties.isEmpty())
        return;
    send(Vorn::Backend::Request::DismissConferenceParticipants, {{QStringLiteral("parties"), parties}},
        MeetMeDismissFailed, [](const QVariant&) {});
}

void MeetMeIvqActionsHandler::lockConference(bool lock)
{
    // m_Locked changes only in the answer, so a refused request leaves the shown lock as it was.
    send(Vorn::Backend::Request::LockConference, {{QStringLiteral("locked"), lock}},
        lock ? MeetMeLockFailed : MeetMeUnlockFailed, [this, lock](const QVariant&) { setConferenceLocked(lock); });
}

} // namespace MyRoom
} // namespace Vorn
