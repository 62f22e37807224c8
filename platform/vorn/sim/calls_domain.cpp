/*
 * Holds each account user's calls in a list and moves them through their states, as asked by the
 * client's requests, by timers and by the simulated other party. A call enters the list by being
 * placed or by ringing in, is altered through change(), which also tells the user's connections,
 * and leaves through finish(), which writes the call log. Timers are not cancelled when a call
 * moves on; their steps look the call up again by session and check its state. Requests are judged
 * on a copy of the call taken before anything changes.
 */
#include "vorn/sim/calls_domain.h"

#include "vorn/backend/call_log.h"
#include "vorn/backend/call_record.h"
#include "vorn/backend/history/record.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/communications_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/history_domain.h"
#include "vorn/sim/share_domain.h"

#include <QRegularExpression>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

using Call = Backend::CallRecord;

const QString SessionKey = QStringLiteral("session");

// The engine is fixed when the call is created and selects the set of debug statistics, which
// compares against the text "webrtc" exactly.
QString engineOf(int type)
{
    return type == Call::VideoCall || type == Call::ConferenceVideoCall ? QStringLiteral("webrtc")
                                                                        : QStringLiteral("spirit");
}

// A call still ringing in either direction is not live, whereas one on hold at either end is.
bool isLive(int state)
{
    return state == Call::Connected || state == Call::Held || state == Call::OnHoldByPeer;
}

// The call-log entry of a call that ended now.
History::Record logEntry(const CallRecord& call)
{
    // The end time is read from the clock here, so the entry has to be made at the moment the call
    // ends.
    const bool video = call.type == Call::VideoCall || call.type == Call::ConferenceVideoCall;
    return Backend::callLogEntry(call, video, QDateTime::currentDateTimeUtc());
}

} // namespace

// CalledParties only stores these references during construction and calls nothing on them, which
// matters because this object is not complete yet.
CallsDomain::CallsDomain(DomainHost& host)
    : Domain(host)
    , m_CalledParties(*this, m_Settings, host)
    , m_Context(std::make_unique<QObject>())
{
}

CallsDomain::~CallsDomain() = default;

QList<Request::Kind> CallsDomain::kinds() const
{
    // A new request kind has to be listed here as well as handled below; handle() passes kinds
    // that are absent from this list to the base class.
    return {Request::AnswerCall, Request::EndCall, Request::HoldCall, Request::MuteCall, Request::SendDtmf,
        Request::ConfigureMedia, Request::RecordCall, Request::ParkCall, Request::SetCallVideo, Request::MergeCalls,
        Request::TransferToExecutive, Request::SetCallClassification, Request::FetchCallDebugInfo,
        Request::SetCallDebugValue, Request::PlayFileIntoCall};
}

bool CallsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    // Reading an account again replaces its list with an empty one. The name is used as the key
    // unchanged, while the lookups elsewhere go through accountUser().
    m_Calls.insert(user, {});
    return m_Settings.readAccount(user, account, error);
}

void CallsDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.calls = calls(user);
    const CallsSettings::Account account = m_Settings.of(accountUser(user));
    result.retrieveCallParkCode = account.parkRetrieveCode;
    result.callPullCode = account.pullCode;
    result.callClassifications = account.classifications;
}

int CallsDomain::indexOf(const QString& name, int session) const
{
    // Using value() keeps a lookup for an unknown name from creating an entry. The index returned
    // holds only until the list next changes.
    const QList<CallRecord> list = m_Calls.value(name);
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).session == session)
            return i;
    }
    return -1;
}

std::optional<CallRecord> CallsDomain::call(const QString& user, int session) const
{
    const QString name = accountUser(user);
    const int index = indexOf(name, session);
    if (index < 0)
        return std::nullopt;
    // The caller gets a copy. Altering it has no effect on the call held here, which is what
    // change() is for.
    return m_Calls.value(name).at(index);
}

bool CallsDomain::change(const QString& user, int session, const std::function<void(CallRecord&)>& apply)
{
    const QString name = accountUser(user);
    const int index = indexOf(name, session);
    if (index < 0)
        return false;
    // This reference points into the list, so apply must not add or remove calls.
    CallRecord& record = m_Calls[name][index];
    apply(record);
    // The copy gives the connections the state as of this change, whatever happens to the list
    // afterwards.
    const CallRecord told = record;
    tell(name, [told](Connection* connection) { emit connection->callChanged(told); });
    return true;
}

void CallsDomain::later(int ms, const std::function<void()>& step)
{
    QTimer::singleShot(host().realMs(ms), m_Context.get(), step);
}

bool CallsDomain::ringsAtParty(const QString& name, int session) const
{
    const std::optional<CallRecord> now = call(name, session);
    // A call that has ended is no longer in the list and gives false, as does one that was
    // answered. This is what stops the other party's pending steps.
    return now && now->state == Call::Calling;
}

bool CallsDomain::isEmergency(const QString& user, const QString& address) const
{
    return m_Settings.isEmergency(accountUser(user), address);
}

void CallsDomain::placeCall(const QString& user, int session, const QString& address, const QString& media,
    const QString& onBehalfOf, int consultFor)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return;
    const CallsSettings::Account account = m_Settings.of(name);
    CallRecord record;
    record.session = session;
    record.state = Call::Calling;
    record.type = CallsSettings::callType(media);
    record.address = address;
    record.executive = onBehalfOf;
    record.associatedWith = consultFor;
    record.engine = engineOf(record.type);
    record.recordMode = account.recordMode;
    record.classificationSubscribed = true;
    const QString parkedParty = m_Parked.value(name).value(QString());
    // The code retrieves a call only when the account has one, the dialled address matches it and
    // a call is parked. Otherwise the code is treated like any other dialled address.
    if (!account.parkRetrieveCode.isEmpty() && CallsSettings::sameAddress(address, account.parkRetrieveCode)
        && !parkedParty.isEmpty()) {
        // The parked call comes back at once.
        m_Parked[name].remove(QString());
        // The call shows the parked party and not the code that was dialled.
        record.address = parkedParty;
        // The call has to be in the list before connectCall(), which finds it by session. Clients
        // therefore see it twice, first as calling and then as connected.
        m_Calls[name].append(record);
        tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
        connectCall(name, session);
        return;
    }
    // The call is listed before the other party learns of it, because the party's steps look it up
    // by session and do nothing when it is missing.
    m_Calls[name].append(record);
    tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
    m_CalledParties.called(name, record);
}

void CallsDomain::userSignedIn(const QString& user)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || m_Started.contains(name))
        return;
    // Scripted calls are scheduled at the first sign-in only; signing in again does not replay
    // them.
    m_Started.insert(name);
    const CallsSettings::Account account = m_Settings.of(name);
    // The two lists run in parallel: the call at index 1 rings after the delay at index 1, so they
    // must be equally long.
    for (int i = 0; i < account.incoming.size(); ++i) {
        const CallRecord record = account.incoming.at(i);
        later(account.incomingAfterMs.at(i), [this, name, record] { ringIn(name, record); });
    }
    for (const CallsSettings::AddinCall& call : account.addinCalls)
        later(call.afterMs, [this, name, call] { requestCallFromAddin(name, call.addin, call.address); });
}

bool CallsDomain::requestCallFromAddin(const QString& user, const QString& addin, const QString& address)
{
    const QString name = accountUser(user);
    // An address of blanks alone is refused, but an accepted one is passed on untrimmed. No call
    // is created here: true means that the client was asked to place it.
    if (name.isEmpty() || address.trimmed().isEmpty())
        return false;
    tell(name, [addin, address](Connection* connection) { emit connection->addinCallRequested(addin, address); });
    return true;
}

int CallsDomain::ringIn(const QString& user, const QString& address, const QString& media)
{
    CallRecord record;
    record.address = address;
    record.type = CallsSettings::callType(media);
    return ringIn(user, record);
}

// The record is taken by value and completed when the call rings, so a scripted call gets its
// session number then and not when it was scheduled. Its type and address are kept. The result is
// the new session, or 0 without an account user.
int CallsDomain::ringIn(const QString& user, CallRecord record)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return 0;
    record.session = host().communications().nextSessionId();
    record.state = Call::Incoming;
    record.incoming = true;
    record.engine = engineOf(record.type);
    record.recordMode = m_Settings.of(name).recordMode;
    m_Calls[name].append(record);
    tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
    // Nobody answers: after the ring time the caller gives up, and the call is a missed one.
    const int session = record.session;
    // The timer also fires for calls that were answered or ended. With a ring time of 20 seconds
    // and an answer after 5, it finds the call connected and leaves it.
    later(m_Settings.of(name).ringMs, [this, name, session] {
        const std::optional<CallRecord> now = call(name, session);
        if (now && now->state == Call::Incoming)
            endCall(name, session);
    });
    return record.session;
}

bool CallsDomain::connectCall(const QString& user, int session, const QDateTime& since)
{
    QString party;
    // Capturing party by reference works because change() runs this function before it returns.
    const bool changed = change(user, session, [since, &party](CallRecord& record) {
        record.state = Call::Connected;
        // The debug statistics count their seconds from this time.
        record.connectedAt = since.toMSecsSinceEpoch();
        if (record.type == Call::VideoCall)
            record.videoState = Call::Connected;
        // An account whose calls are always recorded records from the start.
        if (record.recordMode == 3 && record.recording == Call::NotRecording)
            record.recording = Call::Recording;
        party = record.address;
    });
    // The share domain hears of the connection after the clients do, and only if the call was
    // found.
    if (changed)
        host().shares().callConnected(user, session, party);
    return changed;
}

bool CallsDomain::finish(const QString& user, int session, bool transferred)
{
    const QString name = accountUser(user);
    const int index = indexOf(name, session);
    if (index < 0)
        return false;
    // The call leaves the list before anyone is told, so a lookup of this session during the
    // following steps finds nothing. The copy is kept for the log entry.
    const CallRecord ended = m_Calls[name].takeAt(index);
    m_DebugValues.forget(session);
    // A conference's share goes first, so that the communication never stands as a share alone.
    host().shares().endShare(name, session);
    // A consultation loses the call it consulted for.
    for (CallRecord& other : m_Calls[name]) {
        // Zero stands for no association; without this reset the consultation would point to a
        // session that is gone.
        if (other.associatedWith == session)
            other.associatedWith = 0;
    }
    tell(name, [session, transferred](Connection* connection) {
        // A transferred call sends both signals, the transfer first, so a client learns the reason
        // while it still knows the call.
        if (transferred)
            emit connection->callTransferred(session);
        emit connection->callEnded(session);
    });
    // Every call that ends joins the user's call log.
    host().history().addRecord(name, logEntry(ended));
    return true;
}

bool CallsDomain::endCall(const QString& user, int session)
{
    return finish(user, session, false);
}

void CallsDomain::endCalls(const QString& user)
{
    const QString name = accountUser(user);
    // Each ending takes an entry out of the stored list, so the loop runs over a copy.
    const QList<CallRecord> list = m_Calls.value(name);
    for (const CallRecord& record : list)
        endCall(name, record.session);
}

bool CallsDomain::setRecording(const QString& user, int session, bool recording)
{
    return change(user, session,
        [recording](CallRecord& record) { record.recording = recording ? Call::Recording : Call::NotRecording; });
}

void CallsDomain::holdOthers(const QString& name, int session)
{
    // The loop takes a copy and sends one callChanged for each call it holds. Calls that are
    // ringing, already held or held by the peer keep their state.
    const QList<CallRecord> list = m_Calls.value(name);
    for (const CallRecord& other : list) {
        if (other.session != session && other.state == Call::Connected)
            change(name, other.session, [](CallRecord& record) { record.state = Call::Held; });
    }
}

Domain::Answer CallsDomain::handle(const QString& user, const Request& request)
{
    if (!kinds().contains(request.kind))
        return Domain::handle(user, request);
    // Media settings belong to the user and not to a call, so they are handled before the session
    // lookup that would answer NotFound.
    if (request.kind == Request::ConfigureMedia) {
        // A missing level reads as 0 and is accepted. The payload is stored whole and replaces the
        // previous one, so settings it leaves out are not carried over.
        if (request.payload.value(QStringLiteral("profileLevel")).toInt() < 0)
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no such profile level"))};
        m_MediaSettings.insert(accountUser(user), request.payload);
        return {request.payload, RequestError()};
    }
    return answer(user, request);
}

Domain::Answer CallsDomain::answer(const QString& user, const Request& request)
{
    // A missing or unreadable session reads as 0, which normally matches no call.
    const int session = request.payload.value(SessionKey).toInt();
    const std::optional<CallRecord> current = call(user, session);
    if (!current)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such call"))};
    const Answer refused = {QVariant(), RequestError(RequestError::Refused, QStringLiteral("not in this state"))};
    const Answer done = {session, RequestError()};
    // The state is the one before this request, as current is a copy and does not follow the
    // changes made below.
    const int state = current->state;
    switch (request.kind) {
    case Request::AnswerCall:
        if (state != Call::Incoming)
            return refused;
        // Call waiting: the call under way is held while the user takes this one.
        holdOthers(accountUser(user), session);
        // The others are held first, so that clients are not shown two connected calls at once.
        connectCall(user, session);
        // This must follow connectCall(), which switches the video of a video call on. Answering
        // such a call with any media but "video" switches it off again, while the call keeps its
        // type.
        if (request.payload.value(QStringLiteral("media")).toString() != QLatin1String("video"))
            change(user, session, [](CallRecord& record) { record.videoState = Call::NoCall; });
        return done;
    case Request::EndCall:
        // Ending has no state condition: it declines a call ringing in, gives up one being placed
        // and hangs up one under way.
        endCall(user, session);
        return done;
    case Request::HoldCall: {
        const bool hold = request.payload.value(QStringLiteral("hold")).toBool();
        // Holding needs a connected call and resuming needs one the user held. A call held by the
        // peer is refused both ways, and a missing "hold" reads as a resume.
        if (state != (hold ? Call::Connected : Call::Held))
            return refused;
        // Resuming also puts any other connected call on hold before this one becomes connected.
        if (!hold)
            holdOthers(accountUser(user), session);
        change(user, session, [hold](CallRecord& record) { record.state = hold ? Call::Held : Call::Connected; });
        return done;
    }
    case Request::MuteCall: {
        if (!isLive(state))
            return refused;
        const bool muted = request.payload.value(QStringLiteral("muted")).toBool();
        change(user, session, [muted](CallRecord& record) { record.muted = muted; });
        return done;
    }
    case Request::SendDtmf: {
        // At least one tone is needed: "12#," passes, while an empty text or "12a" is refused.
        // Tones are checked and confirmed but change nothing in the call, and a held call takes
        // none.
        static const QRegularExpression Tones(QStringLiteral("^[0-9*#,]+$"));
        if (state != Call::Connected
            || !Tones.match(request.payload.value(QStringLiteral("digits")).toString()).hasMatch())
            return refused;
        return done;
    }
    case Request::PlayFileIntoCall:
        return playFile(user, request, *current);
    default:
        // The remaining kinds arrive here with the call already found; their state checks are not
        // made in this switch.
        return answerFeature(user, request, *current);
    }
}

} // namespace Sim
} // namespace Vorn
