#include "vorn/sip/calls.h"

#include "vorn/backend/call_log.h"
#include "vorn/backend/call_record.h"
#include "vorn/sip/core.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>
#include <QRegularExpression>

#include <utility>

#include <bctoolbox/port.h>
#include <linphone/core.h>

namespace Vorn::Sip {

using Backend::CallRecord;
using Backend::Request;
using Backend::RequestError;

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

const QString SessionKey = QStringLiteral("session");

QString takeString(char* text)
{
    const QString result = QString::fromUtf8(text);
    bctbx_free(text);
    return result;
}

// "bob@example.org" for "sip:bob@example.org": the address as the user reads and dials it.
QString shownAddress(const LinphoneAddress* address)
{
    QString uri = takeString(linphone_address_as_string_uri_only(address));
    if (uri.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        uri = uri.mid(4);
    return uri;
}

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
{
    connect(&m_Core, &Core::callStateChanged, this, &Calls::onStateChanged);
    connect(&m_Core, &Core::transferStateChanged, this, &Calls::onTransferStateChanged);
}

Calls::~Calls()
{
    for (const Entry& entry : qAsConst(m_Calls))
        linphone_call_unref(entry.call);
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
    for (const Entry& entry : qAsConst(m_Calls))
        linphone_call_terminate(entry.call);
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
    Entry* entry = find(payload.value(SessionKey).toInt());
    const RequestError error
        = entry ? act(kind, payload, *entry) : RequestError(RequestError::NotFound, QStringLiteral("no such call"));
    const QVariant result = error.isError() ? QVariant() : payload.value(SessionKey);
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
    if (addresses.size() != 1 || (!media.isEmpty() && media != QLatin1String("audio"))) {
        answer({}, RequestError(RequestError::Refused, QStringLiteral("one party, audio only")));
        return;
    }
    LinphoneCore* core = m_Core.core();
    LinphoneAddress* target = linphone_core_interpret_url(core, addresses.first().trimmed().toUtf8().constData());
    if (!target) {
        answer({}, RequestError(RequestError::Refused, QStringLiteral("not an address")));
        return;
    }
    LinphoneCallParams* params = linphone_core_create_call_params(core, nullptr);
    linphone_call_params_enable_video(params, FALSE);
    LinphoneCall* call = linphone_core_invite_address_with_params(core, target, params);
    linphone_call_params_unref(params);
    linphone_address_unref(target);
    if (!call) {
        answer({}, RequestError(RequestError::Refused, QStringLiteral("the call could not be placed")));
        return;
    }
    Entry& entry = add(call, false);
    entry.record.address = addresses.first().trimmed();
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
    if (!isLive(entry->record.state) || entry->transferDone) {
        answer(refused);
        return;
    }
    LinphoneStatus status = -1;
    const int toSession = payload.value(QStringLiteral("toSession")).toInt();
    if (toSession > 0) {
        // Attended: the other party takes the place of the user's call with the target (REFER with
        // Replaces), which the target then ends itself.
        const Entry* target = find(toSession);
        if (!target || target == entry || !isLive(target->record.state)) {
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
        LinphoneCallParams* params = linphone_core_create_call_params(m_Core.core(), call);
        linphone_call_params_enable_video(params, FALSE);
        const LinphoneStatus status = linphone_call_accept_with_params(call, params);
        linphone_call_params_unref(params);
        return status == 0 ? RequestError() : refused;
    }
    case Request::EndCall:
        if (state == Incoming)
            return linphone_call_decline(call, LinphoneReasonDeclined) == 0 ? RequestError() : refused;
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
        const CallRecord record = entry.record;
        QMetaObject::invokeMethod(
            this, [this, record] { emit callChanged(record); }, Qt::QueuedConnection);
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
    }
    return *m_Calls.insert(entry.record.session, entry);
}

void Calls::onStateChanged(LinphoneCall* call, int state)
{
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
        if (Entry* entry = find(call))
            update(*entry, Connected);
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
    // The other party calls the target now: the user's part is done.
    ZU_LOG_INFO << "SIP: call " << session << " handed over";
    entry->transferred = true;
    linphone_call_terminate(call);
    QMetaObject::invokeMethod(
        this, [done, session] { done(session, RequestError()); }, Qt::QueuedConnection);
}

void Calls::update(Entry& entry, int state)
{
    if (entry.record.state == state)
        return;
    entry.record.state = state;
    if (state == Connected && entry.record.connectedAt == 0)
        entry.record.connectedAt = QDateTime::currentMSecsSinceEpoch();
    const CallRecord record = entry.record;
    QMetaObject::invokeMethod(
        this, [this, record] { emit callChanged(record); }, Qt::QueuedConnection);
}

void Calls::finish(LinphoneCall* call)
{
    Entry* entry = find(call);
    if (!entry)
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
    const History::Record logEntry = m_History.add(
        Backend::callLogEntry(entry->record, false, QDateTime::currentDateTimeUtc()), QStringLiteral("sc"));
    linphone_call_unref(entry->call);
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

} // namespace Vorn::Sip
