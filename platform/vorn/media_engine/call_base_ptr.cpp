#include "vorn/media_engine/call_base_ptr.h"

#include "vorn/sessions/request_channel.h"
#include "vorn/sim/call_record.h"
#include "vorn/sim/request.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>

namespace Vorn {
namespace MediaEngine {

namespace {
constexpr int TickMs = 1000;
} // namespace

CallBasePtr::CallBasePtr(int type, int callState, QObject* parent)
    : QObject(parent)
    , m_Type(type)
    , m_CallState(callState)
{
    m_Tick.setInterval(TickMs);
    connect(&m_Tick, &QTimer::timeout, this, &CallBasePtr::timerChanged);
}

void CallBasePtr::setCallState(int callState)
{
    if (m_CallState == callState)
        return;
    m_CallState = callState;
    updateTicking();
    emit callStateChanged();
}

QTime CallBasePtr::timer() const
{
    if (m_ConnectedAt <= 0)
        return QTime();
    const qint64 elapsed = qMax<qint64>(0, QDateTime::currentMSecsSinceEpoch() - m_ConnectedAt);
    return QTime(0, 0).addMSecs(int(elapsed % (24 * 3600 * 1000)));
}

void CallBasePtr::updateTicking()
{
    const bool ticking = m_ConnectedAt > 0 && m_CallState != NoCall;
    if (ticking && !m_Tick.isActive())
        m_Tick.start();
    else if (!ticking)
        m_Tick.stop();
}

void CallBasePtr::attach(Sessions::RequestChannel* requests, int sessionId)
{
    m_Requests = requests;
    m_SessionId = sessionId;
}

void CallBasePtr::apply(const Sim::CallRecord& record)
{
    if (m_ConnectedAt != record.connectedAt) {
        m_ConnectedAt = record.connectedAt;
        emit timerChanged();
    }
    if (m_Muted != record.muted) {
        m_Muted = record.muted;
        emit microphoneMutedChanged();
    }
    const int recording = record.recording ? CRS_RECORDING : CRS_NONE;
    if (m_Recording != recording) {
        m_Recording = recording;
        emit callRecordingStateChanged();
    }
    setCallState(record.state);
    updateTicking();
}

void CallBasePtr::end()
{
    m_ConnectedAt = 0;
    setCallState(NoCall);
    emit closed();
}

void CallBasePtr::ask(int kind, QVariantMap payload)
{
    const auto requestKind = Sim::Request::Kind(kind);
    if (!m_Requests) {
        ZU_LOG_WARNING << "A call without a service: " << Sim::Request::kindName(requestKind) << " not sent";
        return;
    }
    payload.insert(QStringLiteral("session"), m_SessionId);
    m_Requests->send(requestKind, payload, this, nullptr, [requestKind](const Sim::RequestError& error) {
        ZU_LOG_WARNING << "The service refused " << Sim::Request::kindName(requestKind) << " with code " << error.code;
    });
}

void CallBasePtr::close()
{
    ask(Sim::Request::EndCall, {});
}

void CallBasePtr::accept()
{
    ask(Sim::Request::AnswerCall, {{QStringLiteral("media"), hasVideo() ? "video" : "audio"}});
}

void CallBasePtr::acceptAudioOnly()
{
    ask(Sim::Request::AnswerCall, {{QStringLiteral("media"), QStringLiteral("audio")}});
}

void CallBasePtr::hold()
{
    ask(Sim::Request::HoldCall, {{QStringLiteral("hold"), true}});
}

void CallBasePtr::resume()
{
    ask(Sim::Request::HoldCall, {{QStringLiteral("hold"), false}});
}

void CallBasePtr::muteMicrophone()
{
    ask(Sim::Request::MuteCall, {{QStringLiteral("muted"), true}});
}

void CallBasePtr::unmuteMicrophone()
{
    ask(Sim::Request::MuteCall, {{QStringLiteral("muted"), false}});
}

void CallBasePtr::appendDTMFSequence(const QString& digits)
{
    if (digits.isEmpty() || m_CallState == NoCall)
        return;
    // Tones may be a PIN: only their number is logged.
    ZU_LOG_DEBUG << "Sending " << digits.size() << " tone(s)";
    ask(Sim::Request::SendDtmf, {{QStringLiteral("digits"), digits}});
}

} // namespace MediaEngine
} // namespace Vorn
