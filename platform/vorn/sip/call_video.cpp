/*
 * Takes a call's video through offer and answer and keeps the entry's record in step with it. A
 * negotiation is marked in videoState when it begins, and settle writes down what came of it once
 * the streams run. An offer of the other party is held back under videoOffered until change or the
 * timer passes it to answerOffer. Pictures reach VideoDisplay through a window asked for by
 * session and leave as frame.
 */
#include "vorn/sip/call_video.h"

#include "vorn/sip/call_entry.h"
#include "vorn/sip/call_facts.h"
#include "vorn/sip/core.h"
#include "vorn/sip/video_display.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

#include <linphone/core.h>

namespace Vorn::Sip {

using Backend::CallRecord;
using Backend::RequestError;
using CallFacts::carriesVideo;

namespace {

// Video states take the call states' numbers.
constexpr int NoVideo = CallRecord::NoCall;
constexpr int VideoAsked = CallRecord::Calling;
constexpr int VideoOffered = CallRecord::Incoming;
constexpr int VideoFlowing = CallRecord::Connected;
// How long the other party's offer to add video waits for the user before it is declined, well
// within the other side's patience for an answer to its re-INVITE.
constexpr int VideoOfferWaitMs = 20000;

} // namespace

CallVideo::CallVideo(Core& core, CallEntries& calls, QObject* parent)
    : QObject(parent)
    , m_Core(core)
    , m_Calls(calls)
    , m_Display(new VideoDisplay(this))
{
    connect(m_Display, &VideoDisplay::frame, this, &CallVideo::frame);
}

void CallVideo::show(CallEntry& entry, bool asking)
{
    entry.record.type = CallRecord::VideoCall;
    if (asking)
        entry.record.videoState = VideoAsked;
    entry.record.videoFrames = true;
    linphone_call_set_native_video_window_id(entry.call, m_Display->windowFor(entry.record.session));
}

bool CallVideo::settle(CallEntry& entry)
{
    // videoFrames is set by show, so a call that was never prepared for video gets no window here.
    if (entry.record.videoFrames)
        linphone_call_set_native_video_window_id(entry.call, m_Display->windowFor(entry.record.session));
    const bool flowing = carriesVideo(linphone_call_get_current_params(entry.call));
    // An offer the other side turned down goes from 1 to 0 here, and the type from VideoCall back
    // to AudioCall; one it took goes from 1 to 3.
    const int videoState = flowing ? VideoFlowing : NoVideo;
    const int type = flowing ? CallRecord::VideoCall : CallRecord::AudioCall;
    if (entry.record.videoState == videoState && entry.record.type == type)
        return false;
    entry.record.videoState = videoState;
    entry.record.type = type;
    return true;
}

void CallVideo::noCamera(int session)
{
    ZU_LOG_WARNING << "SIP: no camera for the video of call " << session << "; it goes on with audio";
    QMetaObject::invokeMethod(
        this, [this, session] { emit failed(session); }, Qt::QueuedConnection);
}

RequestError CallVideo::change(bool video, CallEntry& entry)
{
    const RequestError refused(RequestError::Refused, QStringLiteral("not in this state"));
    if (entry.record.state != CallRecord::Connected)
        return refused;
    // This comes before the comparison with the current parameters: while an offer waits the call
    // carries no video yet, so a false would match them and return success with the offer still
    // unanswered.
    if (entry.videoOffered)
        return answerOffer(video, entry);
    if (video == carriesVideo(linphone_call_get_current_params(entry.call)))
        return {};
    if (video && !m_Core.hasCamera())
        return RequestError(RequestError::Refused, QStringLiteral("no camera"));
    LinphoneCallParams* params = linphone_core_create_call_params(m_Core.core(), entry.call);
    linphone_call_params_enable_video(params, video);
    const LinphoneStatus status = linphone_call_update(entry.call, params);
    linphone_call_params_unref(params);
    if (status != 0)
        return refused;
    // Asked for until the other side answers the offer; it may take the video or not.
    if (video) {
        show(entry, true);
        m_Calls.emitRecord(entry);
    }
    return {};
}

void CallVideo::offered(CallEntry& entry)
{
    // Only an offer that adds video waits for the user; without a camera the library declines it.
    const bool adds = carriesVideo(linphone_call_get_remote_params(entry.call))
        && !carriesVideo(linphone_call_get_current_params(entry.call));
    // Deferring comes last because it acts on the call: it is reached when the other conditions
    // hold, and from then on the library expects the answer from answerOffer.
    if (!adds || entry.record.state != CallRecord::Connected || !m_Core.hasCamera()
        || linphone_call_defer_update(entry.call) != 0)
        return;
    entry.videoOffered = true;
    entry.record.videoState = VideoOffered;
    m_Calls.emitRecord(entry);
    // The timer keeps the session number and looks the entry up again, since the call may have
    // ended by the time it fires.
    const int session = entry.record.session;
    QTimer::singleShot(VideoOfferWaitMs, this, [this, session] {
        CallEntry* waiting = m_Calls.find(session);
        if (waiting && waiting->videoOffered)
            answerOffer(false, *waiting);
    });
}

RequestError CallVideo::answerOffer(bool video, CallEntry& entry)
{
    // Cleared before the answer goes out, so that the timer finds nothing left to decline.
    entry.videoOffered = false;
    // The window is set before the offer is accepted, because accepting may start the streams.
    if (video)
        show(entry, false);
    LinphoneCallParams* params = linphone_core_create_call_params(m_Core.core(), entry.call);
    linphone_call_params_enable_video(params, video);
    const LinphoneStatus status = linphone_call_accept_update(entry.call, params);
    linphone_call_params_unref(params);
    if (!video) {
        entry.record.videoState = NoVideo;
        m_Calls.emitRecord(entry);
    }
    return status == 0 ? RequestError() : RequestError(RequestError::Refused, QStringLiteral("the offer is gone"));
}

void CallVideo::forget(int session)
{
    m_Display->forget(session);
}

} // namespace Vorn::Sip
