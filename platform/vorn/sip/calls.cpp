/*
 * Keeps the user's SIP calls as entries by session and translates between the program's requests
 * and the library's calls. Requests enter through handle and act on the library, whose state
 * changes come back through onStateChanged, update the records and finally close them. Record
 * changes and the answers given here go through the event loop, so nobody is called back from
 * inside a request or a library callback. Conference, video and transferred calls are left to
 * helpers that share the entries or are asked before them. An entry with a call owns one reference
 * to it.
 */
#include "vorn/sip/calls.h"

#include "vorn/backend/call_log.h"
#include "vorn/backend/call_record.h"
#include "vorn/sip/admission.h"
#include "vorn/sip/call_facts.h"
#include "vorn/sip/call_video.h"
#include "vorn/sip/conference_call.h"
#include "vorn/sip/core.h"
#include "vorn/sip/handed_calls.h"
#include "vorn/sip/refer_screen.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>
#include <QRegularExpression>

#include <utility>

#include <linphone/core.h>

namespace Vorn::Sip {

using Backend::CallRecord;
using Backend::Request;
using Backend::RequestError;
using CallFacts::carriesVideo;
using CallFacts::shownAddress;
using CallFacts::shownName;
using CallFacts::stillUnderWay;

namespace {

// The call states and type SIP calls take, by the back ends' numbers.
enum CallState {
    // record.state is compared with these and set from them, so they must stay the numbers the
    // rest of the program reads in a CallRecord.
    Calling = Backend::CallRecord::Calling,
    Incoming = Backend::CallRecord::Incoming,
    Connected = Backend::CallRecord::Connected,
    Held = Backend::CallRecord::Held,
    HeldByPeer = Backend::CallRecord::OnHoldByPeer,
};
constexpr int AudioCall = Backend::CallRecord::AudioCall;
constexpr int VideoCall = Backend::CallRecord::VideoCall;
constexpr int NoVideo = Backend::CallRecord::NoCall;

const QString SessionKey = QStringLiteral("session");

} // namespace

Calls::Calls(Core& core, Backend::RunHistory& history, std::function<int()> nextSession, QObject* parent)
    : QObject(parent)
    , m_Core(core)
    , m_History(history)
    , m_NextSession(std::move(nextSession))
    , m_Conference(new ConferenceCall(core, *this, this))
    , m_Handed(new HandedCalls(history, this))
    , m_Video(new CallVideo(core, *this, this))
{
    connect(m_Video, &CallVideo::frame, this, &Calls::videoFrame);
    connect(m_Video, &CallVideo::failed, this, &Calls::videoFailed);
    connect(m_Handed, &HandedCalls::logged, this, &Calls::logged);
    connect(m_Conference, &ConferenceCall::joinFailed, this, &Calls::conferenceJoinFailed);
    connect(&m_Core, &Core::callStateChanged, this, &Calls::onStateChanged);
    connect(&m_Core, &Core::transferStateChanged, this, &Calls::onTransferStateChanged);
    if (m_Core.core()) {
        // The screen finds the call a REFER belongs to by its Call-ID. With no match it returns a
        // default Call.
        m_Core.admission().setReferScreen(ReferScreen(m_Core, [this](const QByteArray& callId) {
            ReferScreen::Call found;
            for (const Entry& entry : qAsConst(m_Calls)) {
                if (entry.call && CallFacts::callIdOf(entry.call) == callId) {
                    found.session = entry.record.session;
                    // A call counts as established for a further transfer when it is connected or
                    // held, the user has no transfer of it pending, and it did not itself come
                    // from a transfer whose first call is still kept.
                    found.established = entry.isLive() && !entry.transferDone && !m_Handed->of(entry.record.session);
                }
            }
            return found;
        }));
    }
}

Calls::~Calls()
{
    // The screen captures this object, while the admission belongs to the core, so it has to be
    // taken out before the entries go.
    if (m_Core.core())
        m_Core.admission().setReferScreen({});
    for (const Entry& entry : qAsConst(m_Calls)) {
        if (entry.call)
            linphone_call_unref(entry.call);
    }
}

// The kinds listed here are the ones handle spreads over startCall, transfer, the conference and
// act. A kind added here without a branch there ends in act's default and is refused.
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

// Copies of the records, the conference's own entry included, which has no call.
QList<CallRecord> Calls::records() const
{
    QList<CallRecord> result;
    for (const Entry& entry : m_Calls)
        result.append(entry.record);
    return result;
}

void Calls::endAll()
{
    // The conference goes first, as its calls are its own and are not found through the entries
    // below.
    m_Conference->end();
    // Not over m_Calls itself: a call the library ends at once leaves it.
    QList<LinphoneCall*> calls;
    for (const Entry& entry : qAsConst(m_Calls)) {
        if (entry.call)
            calls.append(entry.call);
    }
    // Calls kept behind a transfer are in no entry any more, so without this line they would
    // outlive the ones that replaced them.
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
        m_Conference->start(payload, done);
        return;
    }
    // merge may write another session here, and whatever stands in it at the end is the result of
    // a successful request.
    int session = payload.value(SessionKey).toInt();
    RequestError error;
    if (kind == Request::MergeCalls) {
        error = m_Conference->merge(payload, &session);
    } else if (kind == Request::AddParticipants) {
        error = m_Conference->addParty(payload);
    } else {
        Entry* entry = find(session);
        // An entry without a call is the conference, so its requests go there; act may therefore
        // rely on entry.call being set.
        error = !entry    ? RequestError(RequestError::NotFound, QStringLiteral("no such call"))
            : entry->call ? act(kind, payload, *entry)
                          : m_Conference->act(kind, payload, *entry);
    }
    const QVariant result = error.isError() ? QVariant() : QVariant(session);
    // Queued together with copies of the result, so that done runs after handle has returned even
    // when the request failed at once.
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
    // An empty media is taken as audio. Two addresses, none, or another word for the media are
    // refused before the library is asked.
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
    // The parameters and the address are released above on both outcomes; a call that was not
    // placed leaves no entry behind.
    if (!call) {
        answer({}, RequestError(RequestError::Refused, QStringLiteral("the call could not be placed")));
        return;
    }
    Entry& entry = add(call, false);
    // Keeps the address as the user gave it, trimmed, where an incoming call's entry takes the one
    // the library reports.
    entry.record.address = addresses.first().trimmed();
    if (withVideo)
        m_Video->show(entry, true);
    else if (video)
        m_Video->noCamera(entry.record.session);
    // A call placed to consult someone before handing another call to them.
    const int consulted = payload.value(QStringLiteral("consultFor")).toInt();
    // Linked if the named session is still among the calls at this moment; otherwise the new call
    // stands alone.
    if (find(consulted))
        entry.record.associatedWith = consulted;
    // The record is copied with all the changes made above. Its signal is queued before the
    // answer, so listeners know the call by the time its session number arrives as the result.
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
    // transferDone doubles as the sign of a pending transfer, so a second one is refused until the
    // first is settled. The conference is turned away too, having no call to transfer.
    if (!entry->isLive() || entry->transferDone || !entry->call) {
        answer(refused);
        return;
    }
    // Stays a failure unless one of the two branches below gets a status from the library.
    LinphoneStatus status = -1;
    const int toSession = payload.value(QStringLiteral("toSession")).toInt();
    if (toSession > 0) {
        // Attended: the other party takes the place of the user's call with the target (REFER with
        // Replaces), which the target then ends itself.
        const Entry* target = find(toSession);
        // A call cannot be handed over to itself, nor to one that is still ringing, nor to the
        // conference.
        if (!target || target == entry || !target->call || !target->isLive()) {
            answer(RequestError(RequestError::Refused, QStringLiteral("no call to hand over to")));
            return;
        }
        status = linphone_call_transfer_to_another(entry->call, target->call);
    } else {
        // Blind: the other party is sent to an address. An empty one is not given to the library
        // but refused like an unreadable one.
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
    // No answer yet: done is kept until onTransferStateChanged hears how the other party took it,
    // or finish sees the call end first. For a blind transfer the target is 0.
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
        // Video needs both the user's wish and the other party's offer; an answer with video to an
        // audio call is an audio answer.
        const bool video = payload.value(QStringLiteral("media")).toString() == QLatin1String("video")
            && carriesVideo(linphone_call_get_remote_params(call));
        const bool withVideo = video && m_Core.hasCamera();
        // The pictures' way is set before the answer, which may start the streams at once.
        if (withVideo)
            m_Video->show(entry, false);
        LinphoneCallParams* params = linphone_core_create_call_params(m_Core.core(), call);
        linphone_call_params_enable_video(params, withVideo);
        const LinphoneStatus status = linphone_call_accept_with_params(call, params);
        linphone_call_params_unref(params);
        if (status != 0)
            return refused;
        // Told after the answer went through, so that a refused answer does not also report a
        // missing camera.
        if (video && !withVideo)
            m_Video->noCamera(entry.record.session);
        return {};
    }
    case Request::SetCallVideo:
        return m_Video->change(payload.value(QStringLiteral("video")).toBool(), entry);
    case Request::EndCall:
        if (state == Incoming)
            return linphone_call_decline(call, LinphoneReasonDeclined) == 0 ? RequestError() : refused;
        // The call a transfer made and the transferred one it would fall back to.
        if (LinphoneCall* handed = m_Handed->of(entry.record.session))
            linphone_call_terminate(handed);
        // The kept call is ended before this one, because the end of an unanswered call reaches
        // takeBackHanded, which would put a kept call back into the entry.
        return linphone_call_terminate(call) == 0 ? RequestError() : refused;
    case Request::HoldCall: {
        const bool hold = payload.value(QStringLiteral("hold")).toBool();
        // Holding needs Connected and resuming needs Held. A call held by the other party matches
        // neither, so both are refused for it.
        if (state != (hold ? Connected : Held))
            return refused;
        return (hold ? linphone_call_pause(call) : linphone_call_resume(call)) == 0 ? RequestError() : refused;
    }
    case Request::MuteCall: {
        if (!entry.isLive())
            return refused;
        const bool muted = payload.value(QStringLiteral("muted")).toBool();
        linphone_call_set_microphone_muted(call, muted);
        // Written and told here, since muting is local and no call state change would bring the
        // record up to date.
        entry.record.muted = muted;
        emitRecord(entry);
        return {};
    }
    case Request::SendDtmf: {
        static const QRegularExpression tones(QStringLiteral("^[0-9*#,]+$"));
        QString digits = payload.value(QStringLiteral("digits")).toString();
        if (state != Connected || !tones.match(digits).hasMatch())
            return refused;
        // Commas are accepted but not sent: 12,3# goes out as 123#. A lone comma leaves nothing to
        // send and still succeeds, while an empty text has already been refused by the pattern.
        digits.remove(QLatin1Char(','));
        if (!digits.isEmpty() && linphone_call_send_dtmfs(call, digits.toLatin1().constData()) != 0)
            return RequestError(RequestError::Refused, QStringLiteral("tones are still being sent"));
        return {};
    }
    default:
        return RequestError(RequestError::Refused, QStringLiteral("not carried over SIP"));
    }
}

// Compares pointers. A null would match the conference's entry, so callers must pass a call that
// exists. Once adopt has exchanged an entry's call, the old one is no longer found here.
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

// Makes the entry for a call of the library and takes a reference to it, which close or the
// destructor gives back. It tells nobody: callers finish the record first and then emit it.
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
        entry.record.displayName = shownName(remote);
        // Offered with video: a video call until answered otherwise.
        if (carriesVideo(linphone_call_get_remote_params(call)))
            entry.record.type = VideoCall;
    }
    return *m_Calls.insert(entry.record.session, entry);
}

void Calls::onStateChanged(LinphoneCall* call, int state)
{
    // Asked first, so that a call belonging to the conference never gets or changes an entry of
    // its own here.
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
        // An entry that is already there is left as it is, so a call is announced as ringing in
        // once.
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
            const bool videoChanged = m_Video->settle(*entry);
            // update tells the record itself, with the video settled above already in it. A
            // separate signal is needed when the call state stayed the same and the video did not.
            if (!update(*entry, Connected) && videoChanged)
                emitRecord(*entry);
            // The transfer is done: the transferred call goes, once the library has told its other party.
            if (m_Handed->of(entry->record.session)) {
                // Closed from the event loop, by session number, so that the kept call is not
                // ended from within this callback.
                const int session = entry->record.session;
                QMetaObject::invokeMethod(
                    this, [this, session] { m_Handed->close(session); }, Qt::QueuedConnection);
            }
        }
        return;
    // The other party sent a new offer within the call; the call state stays as it is and
    // CallVideo decides whether the user is asked.
    case LinphoneCallStateUpdatedByRemote:
        if (Entry* entry = find(call))
            m_Video->offered(*entry);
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
        // finish takes the entry away, so a second end or error told for the same call finds
        // nothing and does no harm.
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
    // Taken out before anything else happens: a later state of the same transfer is then ignored,
    // and the end of the call, caused below, does not make finish answer the request a second time
    // with a refusal.
    const Result done = std::exchange(entry->transferDone, Result());
    const int session = entry->record.session;
    if (state == LinphoneCallStateError) {
        // The call stays and may be transferred again. The target is cleared so that its own end
        // is not taken for a handover by finish.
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
    // Both marks are set before the call is terminated, because finish reads them to tell
    // callTransferred.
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
    // Set at the first connection and then kept: a call connected, held and resumed still counts
    // from when it was first answered. The value 0 elsewhere means not yet answered.
    if (state == Connected && entry.record.connectedAt == 0)
        entry.record.connectedAt = QDateTime::currentMSecsSinceEpoch();
    emitRecord(entry);
    return true;
}

void Calls::finish(LinphoneCall* call)
{
    // The order matters: a call kept behind a transfer has no entry and is dealt with by
    // HandedCalls, and an unanswered replacement may give its entry back to the call it came from.
    // What passes both has really ended.
    if (m_Handed->ended(call))
        return;
    Entry* entry = find(call);
    if (!entry || takeBackHanded(*entry))
        return;
    const int session = entry->record.session;
    // A placed call the other side did not take: why, in SIP's words.
    const int code = linphone_error_info_get_protocol_code(linphone_call_get_error_info(call));
    // A placed call turned away with 486 before it connected is told as failed with 486. An
    // incoming call, or one that had connected, ends without that signal whatever the code.
    const bool failed = !entry->record.incoming && entry->record.connectedAt == 0 && code >= 400;
    ZU_LOG_INFO << "SIP: call " << session << " ended, status " << code;
    // An attended transfer's second call ends as the other party's new call replaces it, maybe before
    // the first call hears how its transfer went.
    bool transferred = entry->transferred;
    // Covers the case where the first call's entry still names this session as its target but has
    // not yet marked it as transferred.
    for (const Entry& other : qAsConst(m_Calls))
        transferred = transferred || other.transferTarget == session;
    if (entry->transferDone) {
        // The user's transfer request is still waiting, so it is answered here; with the entry
        // gone nothing else would do it.
        const Result done = entry->transferDone;
        QMetaObject::invokeMethod(
            this, [done] { done(QVariant(), RequestError(RequestError::Refused, QStringLiteral("the call ended"))); },
            Qt::QueuedConnection);
    }
    close(session, code, failed, transferred);
}

void Calls::close(int session, int code, bool failed, bool transferred)
{
    // The session must be among the calls, as indexing would otherwise create an empty entry. The
    // reference is good until the removal below, so everything needed from it is read before that.
    const Entry& entry = m_Calls[session];
    m_Handed->close(session);
    const History::Record logEntry = m_History.add(
        Backend::callLogEntry(entry.record, false, QDateTime::currentDateTimeUtc()), QStringLiteral("sc"));
    if (entry.call)
        linphone_call_unref(entry.call);
    m_Video->forget(session);
    m_Calls.remove(session);
    // By the time these arrive the entry is gone, hence the copies. The reason for the end comes
    // before callEnded, so a listener can still match it to a call it knows, and the history entry
    // comes last.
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
    // Either the transferring call has no entry, or it already came from a transfer whose first
    // call is still kept, and just one can be kept per session.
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
    // The new call is referenced before the old one is exchanged and the entry's reference to that
    // released. keep above had to come first, while the entry still held the old call and its
    // record.
    linphone_call_unref(std::exchange(entry->call, linphone_call_ref(call)));
    CallRecord& record = entry->record;
    record.transferredFrom = record.address;
    record.address = shownAddress(remote);
    record.displayName = shownName(remote);
    record.incoming = false;
    record.state = Calling;
    // Back to 0 so that takeBackHanded can tell an unanswered attempt from an answered one, and so
    // that update sets a fresh time when the new party answers.
    record.connectedAt = 0;
    record.muted = false;
    record.type = AudioCall;
    record.videoState = NoVideo;
    record.videoFrames = false;
    record.associatedWith = 0;
    // The pictures belonged to the old call; the new one starts as audio in the same session.
    m_Video->forget(record.session);
    ZU_LOG_INFO << "SIP: call " << record.session << " goes on with the party it was transferred to";
    emitRecord(*entry);
}

// Puts the call kept by adopt back into its session when the party it was transferred to did not
// answer. Returns false when nothing was kept or the new call had connected, and finish then
// closes the entry as usual.
bool Calls::takeBackHanded(Entry& entry)
{
    CallRecord handed;
    LinphoneCall* call = entry.record.connectedAt == 0 ? m_Handed->takeBack(entry.record.session, &handed) : nullptr;
    if (!call)
        return false;
    // The attempt stays in history as a call that was not answered.
    const History::Record logEntry = m_History.add(
        Backend::callLogEntry(entry.record, false, QDateTime::currentDateTimeUtc()), QStringLiteral("sc"));
    // The entry takes over the reference that comes with the call from takeBack and releases its
    // own to the failed attempt. The history entry had to be made before this, while the record
    // still described the attempt.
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

// Makes an entry with a session number and no call, which is how handle recognises the conference.
// The caller fills in the record and emits it.
Calls::Entry& Calls::open()
{
    Entry entry;
    entry.record.session = m_NextSession();
    return *m_Calls.insert(entry.record.session, entry);
}

void Calls::remove(int session)
{
    // Code 0 and both marks false leave callEnded and the history entry as what is told.
    close(session, 0, false, false);
}

void Calls::emitRecord(const Entry& entry)
{
    // A copy, because the entry may change again or be removed before the event loop delivers the
    // signal. Several changes in a row arrive as separate records, in order.
    const CallRecord record = entry.record;
    QMetaObject::invokeMethod(
        this, [this, record] { emit callChanged(record); }, Qt::QueuedConnection);
}

} // namespace Vorn::Sip
