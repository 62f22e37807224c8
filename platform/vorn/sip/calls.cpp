#include "vorn/sip/calls.h"

#include "vorn/backend/call_log.h"
#include "vorn/backend/call_record.h"
#include "vorn/sip/admission.h"
#include "vorn/sip/call_facts.h"
#include "vorn/sip/conference.h"
#include "vorn/sip/core.h"
#include "vorn/sip/handed_calls.h"
#include "vorn/sip/refer_screen.h"
#include "vorn/sip/video_display.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <utility>

#include <linphone/core.h>

namespace Vorn::Sip {

using Backend::CallRecord;
using Backend::Request;
using Backend::RequestError;
using CallFacts::carriesVideo;
using CallFacts::shownAddress;
using CallFacts::stillUnderWay;

namespace {

// The call states and type SIP calls take, by the back ends' numbers.
enum CallState {
    Calling = Backend::CallRecord::Calling,
    Incoming = Backend::CallRecord::Incoming,
    Connected = Backend::CallRecord::Connected,
    Held = Backend::CallRecord::Held,
    HeldByPeer = Backend::CallRecord::OnHoldByPeer,
};
constexpr int AudioCall = Backend::CallRecord::AudioCall;
constexpr int VideoCall = Backend::CallRecord::VideoCall;
// Video states take the call states' numbers.
constexpr int NoVideo = Backend::CallRecord::NoCall;
constexpr int VideoAsked = Backend::CallRecord::Calling;
constexpr int VideoOffered = Backend::CallRecord::Incoming;
// How long the other party's offer to add video waits for the user before it is declined, well
// within the other side's patience for an answer to its re-INVITE.
constexpr int VideoOfferWaitMs = 20000;
constexpr int VideoFlowing = Backend::CallRecord::Connected;
constexpr int AudioConference = Backend::CallRecord::AudioConference;
// A party the conference could not take in without a SIP status of its own.
constexpr int PartyRefused = 403;

const QString SessionKey = QStringLiteral("session");

bool isLive(int state)
{
    return state == Connected || state == Held || state == HeldByPeer;
}

} // namespace

Calls::Calls(Core& core, Backend::RunHistory& history, std::function<int()> nextSession, QObject* parent)
    : QObject(parent)
    , m_Core(core)
    , m_History(history)
    , m_NextSession(std::move(nextSession))
    , m_Conference(new Conference(core, this))
    , m_Handed(new HandedCalls(history, this))
    , m_Display(new VideoDisplay(this))
{
    connect(m_Display, &VideoDisplay::frame, this, &Calls::videoFrame);
    connect(m_Handed, &HandedCalls::logged, this, &Calls::logged);
    connect(m_Conference, &Conference::partiesChanged, this, &Calls::onConferenceChanged);
    connect(m_Conference, &Conference::ended, this, &Calls::onConferenceEnded);
    connect(m_Conference, &Conference::partyFailed, this, [this](const QString& party, int code) {
        const int session = m_ConferenceSession;
        QMetaObject::invokeMethod(
            this,
            [this, session, party, code] { emit conferenceJoinFailed(session, code > 0 ? code : PartyRefused, party); },
            Qt::QueuedConnection);
    });
    connect(&m_Core, &Core::callStateChanged, this, &Calls::onStateChanged);
    connect(&m_Core, &Core::transferStateChanged, this, &Calls::onTransferStateChanged);
    if (m_Core.core()) {
        m_Core.admission().setReferScreen(ReferScreen(m_Core, [this](const QByteArray& callId) {
            ReferScreen::Call found;
            for (const Entry& entry : qAsConst(m_Calls)) {
                if (entry.call && CallFacts::callIdOf(entry.call) == callId) {
                    found.session = entry.record.session;
                    found.established
                        = isLive(entry.record.state) && !entry.transferDone && !m_Handed->of(entry.record.session);
                }
            }
            return found;
        }));
    }
}

Calls::~Calls()
{
    if (m_Core.core())
        m_Core.admission().setReferScreen({});
    for (const Entry& entry : qAsConst(m_Calls)) {
        if (entry.call)
            linphone_call_unref(entry.call);
    }
}

bool Calls::carries(Request::Kind kind)
{
    switch (kind) {
    case Request::StartCall:
    case Request::AnswerCall:
    case Request::EndCall:
    case Request::HoldCall:
    case Request::MuteCall:
    case Request::SendDtmf:
    case Request::TransferCall:
    case Request::MergeCalls:
    case Request::AddParticipants:
    case Request::StartConference:
    case Request::SetCallVideo:
        return true;
    default:
        return false;
    }
}

QList<CallRecord> Calls::records() const
{
    QList<CallRecord> result;
    for (const Entry& entry : m_Calls)
        result.append(entry.record);
    return result;
}

void Calls::endAll()
{
    m_Conference->end();
    // Not over m_Calls itself: a call the library ends at once leaves it.
    QList<LinphoneCall*> calls;
    for (const Entry& entry : qAsConst(m_Calls)) {
        if (entry.call)
            calls.append(entry.call);
    }
    calls += m_Handed->calls();
    Core::terminate(calls);
}

void Calls::handle(Request::Kind kind, const QVariantMap& payload, const Result& done)
{
    if (kind == Request::StartCall) {
        startCall(payload, done);
        return;
    }
    if (kind == Request::TransferCall) {
        transfer(payload, done);
        return;
    }
    if (kind == Request::StartConference) {
        startConference(payload, done);
        return;
    }
    int session = payload.value(SessionKey).toInt();
    RequestError error;
    if (kind == Request::MergeCalls) {
        error = merge(payload, &session);
    } else if (kind == Request::AddParticipants) {
        error = addParty(payload);
    } else {
        Entry* entry = find(session);
        error = !entry    ? RequestError(RequestError::NotFound, QStringLiteral("no such call"))
            : entry->call ? act(kind, payload, *entry)
                          : actOnConference(kind, payload, *entry);
    }
    const QVariant result = error.isError() ? QVariant() : QVariant(session);
    QMetaObject::invokeMethod(
        this, [done, result, error] { done(result, error); }, Qt::QueuedConnection);
}

void Calls::startCall(const QVariantMap& payload, const Result& done)
{
    const auto answer = [this, done](const QVariant& result, const RequestError& error) {
        QMetaObject::invokeMethod(
            this, [done, result, error] { done(result, error); }, Qt::QueuedConnection);
    };
    const QStringList addresses = payload.value(QStringLiteral("addresses")).toStringList();
    const QString media = payload.value(QStringLiteral("media")).toString();
    const bool video = media == QLatin1String("video");
    if (addresses.size() != 1 || (!media.isEmpty() && media != QLatin1String("audio") && !video)) {
        answer({}, RequestError(RequestError::Refused, QStringLiteral("one party, audio or video")));
        return;
    }
    LinphoneCore* core = m_Core.core();
    LinphoneAddress* target = linphone_core_interpret_url(core, addresses.first().trimmed().toUtf8().constData());
    if (!target) {
        answer({}, RequestError(RequestError::Refused, QStringLiteral("not an address")));
        return;
    }
    // Without a camera a video call goes on as an audio call.
    const bool withVideo = video && m_Core.hasCamera();
    LinphoneCallParams* params = linphone_core_create_call_params(core, nullptr);
    linphone_call_params_enable_video(params, withVideo);
    LinphoneCall* call = m_Core.invite(target, params);
    linphone_call_params_unref(params);
    linphone_address_unref(target);
    if (!call) {
        answer({}, RequestError(RequestError::Refused, QStringLiteral("the call could not be placed")));
        return;
    }
    Entry& entry = add(call, false);
    entry.record.address = addresses.first().trimmed();
    if (withVideo)
        showVideo(entry, true);
    else if (video)
        noCamera(entry.record.session);
    // A call placed to consult someone before handing another call to them.
    const int consulted = payload.value(QStringLiteral("consultFor")).toInt();
    if (find(consulted))
        entry.record.associatedWith = consulted;
    const CallRecord record = entry.record;
    QMetaObject::invokeMethod(
        this, [this, record] { emit callChanged(record); }, Qt::QueuedConnection);
    answer(record.session, RequestError());
}

void Calls::transfer(const QVariantMap& payload, const Result& done)
{
    const auto answer = [this, done](const RequestError& error) {
        QMetaObject::invokeMethod(
            this, [done, error] { done(QVariant(), error); }, Qt::QueuedConnection);
    };
    Entry* entry = find(payload.value(SessionKey).toInt());
    if (!entry) {
        answer(RequestError(RequestError::NotFound, QStringLiteral("no such call")));
        return;
    }
    const RequestError refused(RequestError::Refused, QStringLiteral("not in this state"));
    if (!isLive(entry->record.state) || entry->transferDone || !entry->call) {
        answer(refused);
        return;
    }
    LinphoneStatus status = -1;
    const int toSession = payload.value(QStringLiteral("toSession")).toInt();
    if (toSession > 0) {
        // Attended: the other party takes the place of the user's call with the target (REFER with
        // Replaces), which the target then ends itself.
        const Entry* target = find(toSession);
        if (!target || target == entry || !target->call || !isLive(target->record.state)) {
            answer(RequestError(RequestError::Refused, QStringLiteral("no call to hand over to")));
            return;
        }
        status = linphone_call_transfer_to_another(entry->call, target->call);
    } else {
        const QString to = payload.value(QStringLiteral("address")).toString().trimmed();
        LinphoneAddress* address
            = to.isEmpty() ? nullptr : linphone_core_interpret_url(m_Core.core(), to.toUtf8().constData());
        if (!address) {
            answer(RequestError(RequestError::Refused, QStringLiteral("not an address")));
            return;
        }
        status = linphone_call_transfer_to(entry->call, address);
        linphone_address_unref(address);
    }
    if (status != 0) {
        answer(refused);
        return;
    }
    entry->transferTarget = toSession;
    entry->transferDone = done;
}

RequestError Calls::act(Request::Kind kind, const QVariantMap& payload, Entry& entry)
{
    const RequestError refused(RequestError::Refused, QStringLiteral("not in this state"));
    const int state = entry.record.state;
    LinphoneCall* call = entry.call;
    switch (kind) {
    case Request::AnswerCall: {
        if (state != Incoming)
            return refused;
        const bool video = payload.value(QStringLiteral("media")).toString() == QLatin1String("video")
            && carriesVideo(linphone_call_get_remote_params(call));
        const bool withVideo = video && m_Core.hasCamera();
        // The pictures' way is set before the answer, which may start the streams at once.
        if (withVideo)
            showVideo(entry, false);
        LinphoneCallParams* params = linphone_core_create_call_params(m_Core.core(), call);
        linphone_call_params_enable_video(params, withVideo);
        const LinphoneStatus status = linphone_call_accept_with_params(call, params);
        linphone_call_params_unref(params);
        if (status != 0)
            return refused;
        if (video && !withVideo)
            noCamera(entry.record.session);
        return {};
    }
    case Request::SetCallVideo:
        return changeVideo(payload.value(QStringLiteral("video")).toBool(), entry);
    case Request::EndCall:
        if (state == Incoming)
            return linphone_call_decline(call, LinphoneReasonDeclined) == 0 ? RequestError() : refused;
        // The call a transfer made and the transferred one it would fall back to.
        if (LinphoneCall* handed = m_Handed->of(entry.record.session))
            linphone_call_terminate(handed);
        return linphone_call_terminate(call) == 0 ? RequestError() : refused;
    case Request::HoldCall: {
        const bool hold = payload.value(QStringLiteral("hold")).toBool();
        if (state != (hold ? Connected : Held))
            return refused;
        return (hold ? linphone_call_pause(call) : linphone_call_resume(call)) == 0 ? RequestError() : refused;
    }
    case Request::MuteCall: {
        if (!isLive(state))
            return refused;
        const bool muted = payload.value(QStringLiteral("muted")).toBool();
        linphone_call_set_microphone_muted(call, muted);
        entry.record.muted = muted;
        emitRecord(entry);
        return {};
    }
    case Request::SendDtmf: {
        static const QRegularExpression tones(QStringLiteral("^[0-9*#,]+$"));
        QString digits = payload.value(QStringLiteral("digits")).toString();
        if (state != Connected || !tones.match(digits).hasMatch())
            return refused;
        digits.remove(QLatin1Char(','));
        if (!digits.isEmpty() && linphone_call_send_dtmfs(call, digits.toLatin1().constData()) != 0)
            return RequestError(RequestError::Refused, QStringLiteral("tones are still being sent"));
        return {};
    }
    default:
        return RequestError(RequestError::Refused, QStringLiteral("not carried over SIP"));
    }
}

Calls::Entry* Calls::find(LinphoneCall* call)
{
    for (Entry& entry : m_Calls) {
        if (entry.call == call)
            return &entry;
    }
    return nullptr;
}

Calls::Entry* Calls::find(int session)
{
    const auto found = m_Calls.find(session);
    return found == m_Calls.end() ? nullptr : &*found;
}

Calls::Entry& Calls::add(LinphoneCall* call, bool incoming)
{
    Entry entry;
    entry.call = linphone_call_ref(call);
    entry.record.session = m_NextSession();
    entry.record.type = AudioCall;
    entry.record.incoming = incoming;
    entry.record.state = incoming ? Incoming : Calling;
    if (incoming) {
        const LinphoneAddress* remote = linphone_call_get_remote_address(call);
        entry.record.address = shownAddress(remote);
        entry.record.displayName = QString::fromUtf8(linphone_address_get_display_name(remote));
        // Offered with video: a video call until answered otherwise.
        if (carriesVideo(linphone_call_get_remote_params(call)))
            entry.record.type = VideoCall;
    }
    return *m_Calls.insert(entry.record.session, entry);
}

void Calls::onStateChanged(LinphoneCall* call, int state)
{
    if (m_Conference->holds(call)) {
        m_Conference->onCallState(call, state);
        return;
    }
    // A call the library placed itself, following a transfer of the other party's.
    if (!find(call) && linphone_call_get_transferer_call(call) && linphone_call_get_dir(call) == LinphoneCallOutgoing
        && stillUnderWay(call))
        adopt(call);
    switch (LinphoneCallState(state)) {
    case LinphoneCallStateIncomingReceived:
        if (!find(call)) {
            const CallRecord record = add(call, true).record;
            ZU_LOG_INFO << "SIP: call " << record.session << " rings in";
            QMetaObject::invokeMethod(
                this, [this, record] { emit callChanged(record); }, Qt::QueuedConnection);
        }
        return;
    case LinphoneCallStateConnected:
    case LinphoneCallStateStreamsRunning:
        if (Entry* entry = find(call)) {
            // A call answered here made its streams before the answer: their display is told again.
            if (entry->record.videoFrames)
                linphone_call_set_native_video_window_id(call, m_Display->windowFor(entry->record.session));
            const bool videoChanged = takeVideo(*entry);
            if (!update(*entry, Connected) && videoChanged)
                emitRecord(*entry);
            // The transfer is done: the transferred call goes, once the library has told its other party.
            if (m_Handed->of(entry->record.session)) {
                const int session = entry->record.session;
                QMetaObject::invokeMethod(
                    this, [this, session] { m_Handed->close(session); }, Qt::QueuedConnection);
            }
        }
        return;
    case LinphoneCallStateUpdatedByRemote:
        if (Entry* entry = find(call))
            askAboutVideo(*entry);
        return;
    case LinphoneCallStatePaused:
        if (Entry* entry = find(call))
            update(*entry, Held);
        return;
    case LinphoneCallStatePausedByRemote:
        if (Entry* entry = find(call))
            update(*entry, HeldByPeer);
        return;
    case LinphoneCallStateError:
    case LinphoneCallStateEnd:
        finish(call);
        return;
    default:
        return;
    }
}

void Calls::onTransferStateChanged(LinphoneCall* call, int state)
{
    Entry* entry = find(call);
    if (!entry || !entry->transferDone)
        return;
    const Result done = std::exchange(entry->transferDone, Result());
    const int session = entry->record.session;
    if (state == LinphoneCallStateError) {
        entry->transferTarget = 0;
        ZU_LOG_INFO << "SIP: the other party of call " << session << " did not take the transfer";
        QMetaObject::invokeMethod(
            this,
            [done] { done(QVariant(), RequestError(RequestError::Refused, QStringLiteral("transfer not taken"))); },
            Qt::QueuedConnection);
        return;
    }
    // The other party calls the target now: the user's part is done. An attended transfer's second call
    // is handed over too, whichever of the two ends first.
    ZU_LOG_INFO << "SIP: call " << session << " handed over";
    entry->transferred = true;
    if (Entry* target = entry->transferTarget ? find(entry->transferTarget) : nullptr)
        target->transferred = true;
    linphone_call_terminate(call);
    QMetaObject::invokeMethod(
        this, [done, session] { done(session, RequestError()); }, Qt::QueuedConnection);
}

bool Calls::update(Entry& entry, int state)
{
    if (entry.record.state == state)
        return false;
    entry.record.state = state;
    if (state == Connected && entry.record.connectedAt == 0)
        entry.record.connectedAt = QDateTime::currentMSecsSinceEpoch();
    emitRecord(entry);
    return true;
}

bool Calls::takeVideo(Entry& entry)
{
    const bool flowing = carriesVideo(linphone_call_get_current_params(entry.call));
    const int videoState = flowing ? VideoFlowing : NoVideo;
    const int type = flowing ? VideoCall : AudioCall;
    if (entry.record.videoState == videoState && entry.record.type == type)
        return false;
    entry.record.videoState = videoState;
    entry.record.type = type;
    return true;
}

void Calls::showVideo(Entry& entry, bool asking)
{
    entry.record.type = VideoCall;
    if (asking)
        entry.record.videoState = VideoAsked;
    entry.record.videoFrames = true;
    linphone_call_set_native_video_window_id(entry.call, m_Display->windowFor(entry.record.session));
}

void Calls::askAboutVideo(Entry& entry)
{
    // Only an offer that adds video waits for the user; without a camera the library declines it.
    const bool adds = carriesVideo(linphone_call_get_remote_params(entry.call))
        && !carriesVideo(linphone_call_get_current_params(entry.call));
    if (!adds || entry.record.state != Connected || !m_Core.hasCamera() || linphone_call_defer_update(entry.call) != 0)
        return;
    entry.videoOffered = true;
    entry.record.videoState = VideoOffered;
    emitRecord(entry);
    const int session = entry.record.session;
    QTimer::singleShot(VideoOfferWaitMs, this, [this, session] {
        Entry* waiting = find(session);
        if (waiting && waiting->videoOffered)
            answerVideoOffer(false, *waiting);
    });
}

RequestError Calls::answerVideoOffer(bool video, Entry& entry)
{
    entry.videoOffered = false;
    if (video)
        showVideo(entry, false);
    LinphoneCallParams* params = linphone_core_create_call_params(m_Core.core(), entry.call);
    linphone_call_params_enable_video(params, video);
    const LinphoneStatus status = linphone_call_accept_update(entry.call, params);
    linphone_call_params_unref(params);
    if (!video) {
        entry.record.videoState = NoVideo;
        emitRecord(entry);
    }
    return status == 0 ? RequestError() : RequestError(RequestError::Refused, QStringLiteral("the offer is gone"));
}

RequestError Calls::changeVideo(bool video, Entry& entry)
{
    const RequestError refused(RequestError::Refused, QStringLiteral("not in this state"));
    if (entry.record.state != Connected)
        return refused;
    if (entry.videoOffered)
        return answerVideoOffer(video, entry);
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
        showVideo(entry, true);
        emitRecord(entry);
    }
    return {};
}

void Calls::noCamera(int session)
{
    ZU_LOG_WARNING << "SIP: no camera for the video of call " << session << "; it goes on with audio";
    QMetaObject::invokeMethod(
        this, [this, session] { emit videoFailed(session); }, Qt::QueuedConnection);
}

void Calls::finish(LinphoneCall* call)
{
    if (m_Handed->ended(call))
        return;
    Entry* entry = find(call);
    if (!entry || takeBackHanded(*entry))
        return;
    const int session = entry->record.session;
    // A placed call the other side did not take: why, in SIP's words.
    const int code = linphone_error_info_get_protocol_code(linphone_call_get_error_info(call));
    const bool failed = !entry->record.incoming && entry->record.connectedAt == 0 && code >= 400;
    ZU_LOG_INFO << "SIP: call " << session << " ended, status " << code;
    // An attended transfer's second call ends as the other party's new call replaces it, maybe before
    // the first call hears how its transfer went.
    bool transferred = entry->transferred;
    for (const Entry& other : qAsConst(m_Calls))
        transferred = transferred || other.transferTarget == session;
    if (entry->transferDone) {
        const Result done = entry->transferDone;
        QMetaObject::invokeMethod(
            this, [done] { done(QVariant(), RequestError(RequestError::Refused, QStringLiteral("the call ended"))); },
            Qt::QueuedConnection);
    }
    close(session, code, failed, transferred);
}

void Calls::close(int session, int code, bool failed, bool transferred)
{
    const Entry& entry = m_Calls[session];
    m_Handed->close(session);
    const History::Record logEntry = m_History.add(
        Backend::callLogEntry(entry.record, false, QDateTime::currentDateTimeUtc()), QStringLiteral("sc"));
    if (entry.call)
        linphone_call_unref(entry.call);
    m_Display->forget(session);
    m_Calls.remove(session);
    QMetaObject::invokeMethod(
        this,
        [this, session, code, failed, transferred, logEntry] {
            if (failed)
                emit callFailed(session, code);
            if (transferred)
                emit callTransferred(session);
            emit callEnded(session);
            emit logged(logEntry);
        },
        Qt::QueuedConnection);
}

void Calls::adopt(LinphoneCall* call)
{
    const LinphoneAddress* remote = linphone_call_get_remote_address(call);
    Entry* entry = find(linphone_call_get_transferer_call(call));
    if (!entry || m_Handed->of(entry->record.session)) {
        // Not one the program let through: still the user's call, in a session of its own.
        Entry& own = add(call, false);
        own.record.address = shownAddress(remote);
        ZU_LOG_INFO << "SIP: call " << own.record.session << " placed by the library";
        emitRecord(own);
        return;
    }
    // The new call takes the place of the transferred one, held meanwhile, in the user's window.
    m_Handed->keep(entry->record.session, entry->call, entry->record);
    linphone_call_unref(std::exchange(entry->call, linphone_call_ref(call)));
    CallRecord& record = entry->record;
    record.transferredFrom = record.address;
    record.address = shownAddress(remote);
    record.displayName = QString::fromUtf8(linphone_address_get_display_name(remote));
    record.incoming = false;
    record.state = Calling;
    record.connectedAt = 0;
    record.muted = false;
    record.type = AudioCall;
    record.videoState = NoVideo;
    record.videoFrames = false;
    record.associatedWith = 0;
    m_Display->forget(record.session);
    ZU_LOG_INFO << "SIP: call " << record.session << " goes on with the party it was transferred to";
    emitRecord(*entry);
}

bool Calls::takeBackHanded(Entry& entry)
{
    CallRecord handed;
    LinphoneCall* call = entry.record.connectedAt == 0 ? m_Handed->takeBack(entry.record.session, &handed) : nullptr;
    if (!call)
        return false;
    // The attempt stays in history as a call that was not answered.
    const History::Record logEntry = m_History.add(
        Backend::callLogEntry(entry.record, false, QDateTime::currentDateTimeUtc()), QStringLiteral("sc"));
    linphone_call_unref(std::exchange(entry.call, call));
    entry.record = handed;
    // Held by the library for the transfer, or by the other party meanwhile.
    const LinphoneCallState now = linphone_call_get_state(call);
    if (now == LinphoneCallStatePaused || now == LinphoneCallStatePausedByRemote)
        entry.record.state = now == LinphoneCallStatePaused ? Held : HeldByPeer;
    ZU_LOG_INFO << "SIP: the transfer of call " << entry.record.session << " failed; the call stays";
    emitRecord(entry);
    QMetaObject::invokeMethod(
        this, [this, logEntry] { emit logged(logEntry); }, Qt::QueuedConnection);
    return true;
}

RequestError Calls::merge(const QVariantMap& payload, int* session)
{
    Entry* entry = find(*session);
    Entry* other = find(payload.value(QStringLiteral("withSession")).toInt());
    if (!entry || !other)
        return RequestError(RequestError::NotFound, QStringLiteral("no such call"));
    if (entry == other || !isLive(entry->record.state) || !isLive(other->record.state) || entry->transferDone
        || other->transferDone)
        return RequestError(RequestError::Refused, QStringLiteral("no call to merge"));
    // A call joins the conference under way, whichever of the two names it; the conference stays.
    if (!entry->call)
        std::swap(entry, other);
    bool merged = false;
    if (!other->call)
        merged = m_Conference->join(entry->call, entry->record.address);
    else if (!m_Conference->isRunning())
        merged = m_Conference->start(entry->call, entry->record.address, other->call, other->record.address);
    else
        return RequestError(RequestError::Refused, QStringLiteral("one conference at a time"));
    if (!merged)
        return RequestError(RequestError::Refused, QStringLiteral("the calls could not be merged"));
    Entry& conference = other->call ? *entry : *other;
    Entry& joined = other->call ? *other : *entry;
    if (conference.call)
        becomeConference(conference);
    conference.record.participants = m_Conference->parties();
    conference.record.state = Connected;
    emitRecord(conference);
    *session = conference.record.session;
    ZU_LOG_INFO << "SIP: call " << joined.record.session << " joined the conference of call " << *session;
    close(joined.record.session, 0, false, false);
    return {};
}

RequestError Calls::addParty(const QVariantMap& payload)
{
    Entry* entry = find(payload.value(SessionKey).toInt());
    if (!entry)
        return RequestError(RequestError::NotFound, QStringLiteral("no such call"));
    // The contacts the user picks are the program's; the registrar knows none of them.
    const QString party = payload.value(QStringLiteral("uri")).toString().trimmed();
    if (party.isEmpty())
        return RequestError(RequestError::Refused, QStringLiteral("no party's address"));
    if (!isLive(entry->record.state) || entry->transferDone || (entry->call && m_Conference->isRunning()))
        return RequestError(RequestError::Refused, QStringLiteral("not in this state"));
    if (entry->call) {
        if (!m_Conference->start(entry->call, entry->record.address, nullptr, QString()))
            return RequestError(RequestError::Refused, QStringLiteral("no conference"));
        becomeConference(*entry);
        entry->record.participants = m_Conference->parties();
        entry->record.state = Connected;
        emitRecord(*entry);
    }
    if (!m_Conference->invite(party))
        return RequestError(RequestError::Refused, QStringLiteral("the party could not be called"));
    return {};
}

void Calls::startConference(const QVariantMap& payload, const Result& done)
{
    const auto answer = [this, done](const QVariant& result, const RequestError& error) {
        QMetaObject::invokeMethod(
            this, [done, result, error] { done(result, error); }, Qt::QueuedConnection);
    };
    QStringList parties;
    for (const QString& address : payload.value(QStringLiteral("addresses")).toStringList()) {
        if (!address.trimmed().isEmpty() && !parties.contains(address.trimmed(), Qt::CaseInsensitive))
            parties.append(address.trimmed());
    }
    if (parties.isEmpty() || m_Conference->isRunning() || !m_Conference->start(nullptr, {}, nullptr, {})) {
        answer({},
            RequestError(RequestError::Refused,
                parties.isEmpty() ? QStringLiteral("no party") : QStringLiteral("no conference")));
        return;
    }
    QStringList unreached;
    for (const QString& party : qAsConst(parties)) {
        if (!m_Conference->invite(party))
            unreached.append(party);
    }
    if (unreached.size() == parties.size()) {
        m_Conference->end();
        answer({}, RequestError(RequestError::Refused, QStringLiteral("nobody could be called")));
        return;
    }
    // The conference rings out until its first party answers.
    Entry entry;
    entry.record.session = m_NextSession();
    entry.record.type = AudioConference;
    entry.record.state = Calling;
    entry.record.address = parties.first();
    const int session = entry.record.session;
    m_ConferenceSession = session;
    m_Calls.insert(session, entry);
    emitRecord(entry);
    for (const QString& party : qAsConst(unreached)) {
        QMetaObject::invokeMethod(
            this, [this, session, party] { emit conferenceJoinFailed(session, PartyRefused, party); },
            Qt::QueuedConnection);
    }
    answer(session, RequestError());
}

void Calls::becomeConference(Entry& entry)
{
    linphone_call_unref(std::exchange(entry.call, nullptr));
    entry.record.type = AudioConference;
    entry.record.associatedWith = 0;
    m_ConferenceSession = entry.record.session;
}

RequestError Calls::actOnConference(Request::Kind kind, const QVariantMap& payload, Entry& entry)
{
    const RequestError refused(RequestError::Refused, QStringLiteral("not in this state"));
    switch (kind) {
    case Request::EndCall:
        m_Conference->end();
        return {};
    case Request::HoldCall: {
        const bool hold = payload.value(QStringLiteral("hold")).toBool();
        if (entry.record.state != (hold ? Connected : Held) || !m_Conference->hold(hold))
            return refused;
        update(entry, hold ? Held : Connected);
        return {};
    }
    case Request::MuteCall: {
        // The mix takes the core's microphone: muting it is muting the user's voice in the conference.
        const bool muted = payload.value(QStringLiteral("muted")).toBool();
        linphone_core_enable_mic(m_Core.core(), !muted);
        entry.record.muted = muted;
        emitRecord(entry);
        return {};
    }
    default:
        return RequestError(RequestError::Refused, QStringLiteral("not carried by a conference"));
    }
}

void Calls::onConferenceChanged()
{
    Entry* entry = find(m_ConferenceSession);
    if (!entry)
        return;
    entry->record.participants = m_Conference->parties();
    if (entry->record.state == Calling && !entry->record.participants.isEmpty())
        update(*entry, Connected);
    else
        emitRecord(*entry);
}

void Calls::onConferenceEnded()
{
    const int session = std::exchange(m_ConferenceSession, 0);
    Entry* entry = find(session);
    if (!entry)
        return;
    // The next call is heard again.
    if (entry->record.muted)
        linphone_core_enable_mic(m_Core.core(), TRUE);
    ZU_LOG_INFO << "SIP: conference " << session << " ended";
    close(session, 0, false, false);
}

void Calls::emitRecord(const Entry& entry)
{
    const CallRecord record = entry.record;
    QMetaObject::invokeMethod(
        this, [this, record] { emit callChanged(record); }, Qt::QueuedConnection);
}

} // namespace Vorn::Sip
