// What the user does with a call beyond answering, holding and hanging up: recording, parking,
// video, conferences, transfers, executives' calls, security classification and the media
// engine's statistics, sound files played into a call.
#include "vorn/backend/call_record.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/communications_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/share_domain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace Vorn {
namespace Sim {

namespace {

using Call = Backend::CallRecord;

// How long the other party takes to accept video the user switched on; answerFeature() uses it for
// its timer.
constexpr int VideoAfterMs = 500;
// SIP-like refusal of a party the conference could not reach.
constexpr int PartyRefused = 403;

// Connected, held by the user or held by the other party. A call still ringing is not live, so it
// cannot be parked, merged or transferred here.
bool isLive(int state)
{
    return state == Call::Connected || state == Call::Held || state == Call::OnHoldByPeer;
}

Domain::Answer refusal(const QString& text)
{
    return {QVariant(), RequestError(RequestError::Refused, text)};
}

// Maps a conference type to itself, so further parties can join without changing it again. Video
// and phone keep their kind; anything else, such as a plain audio call, becomes AudioConference.
int conferenceType(int type)
{
    return type == Call::VideoCall || type == Call::ConferenceVideoCall ? int(Call::ConferenceVideoCall)
        : type == Call::PhoneCall || type == Call::ConferencePhoneCall  ? int(Call::ConferencePhoneCall)
                                                                        : int(Call::AudioConference);
}

} // namespace

// Branches that depend on the call's state check it in current first, then go through change() or
// finish(), and answer with the session id. Kinds not listed here go to Domain::handle.
Domain::Answer CallsDomain::answerFeature(const QString& user, const Request& request, const CallRecord& current)
{
    const int session = current.session;
    const Answer done = {session, RequestError()};
    const QVariantMap& payload = request.payload;
    switch (request.kind) {
    case Request::RecordCall:
        return record(user, request, current);
    case Request::ParkCall:
        if (!isLive(current.state))
            return refusal(QStringLiteral("not in this state"));
        // Keyed by accountUser(), as parked() reads it. A request without an extension parks under
        // the empty string, and a second call parked at the same extension replaces the first
        // party.
        m_Parked[accountUser(user)].insert(payload.value(QStringLiteral("extension")).toString(), current.address);
        finish(user, session, false);
        return done;
    case Request::SetCallVideo: {
        if (current.state != Call::Connected)
            return refusal(QStringLiteral("not in this state"));
        // Switching off also turns down a video request still waiting, since Incoming becomes
        // NoCall too.
        if (!payload.value(QStringLiteral("video")).toBool()) {
            change(user, session, [](CallRecord& record) { record.videoState = Call::NoCall; });
            return done;
        }
        // Asked by the other party: on at once; else the other party takes it a little later.
        const bool asked = current.videoState == Call::Incoming;
        change(user, session, [asked](CallRecord& record) {
            record.videoState = asked ? Call::Connected : Call::Calling;
            record.engine = QStringLiteral("webrtc");
        });
        if (!asked) {
            const QString name = accountUser(user);
            later(VideoAfterMs, [this, name, session] {
                // Looked up again because within the 500 ms the call may have ended or its video
                // may have been switched off; nothing is changed then.
                const std::optional<CallRecord> now = call(name, session);
                if (now && now->videoState == Call::Calling)
                    change(name, session, [](CallRecord& record) { record.videoState = Call::Connected; });
            });
        }
        return done;
    }
    case Request::MergeCalls: {
        const int otherId = payload.value(QStringLiteral("withSession")).toInt();
        const std::optional<CallRecord> other = call(user, otherId);
        if (!other || otherId == session || !isLive(current.state) || !isLive(other->state))
            return refusal(QStringLiteral("no call to merge"));
        // other is a copy, so its address can still join the list after that call is gone. Merging
        // a call to A with one to B takes participants from empty to [A, B], and the surviving
        // call ends up Connected even if it was held.
        finish(user, otherId, false);
        change(user, session, [&current, &other](CallRecord& record) {
            if (record.participants.isEmpty())
                record.participants.append(current.address);
            record.participants.append(other->address);
            record.type = conferenceType(record.type);
            record.state = Call::Connected;
        });
        host().shares().openConferenceShare(user, session);
        return done;
    }
    case Request::TransferToExecutive: {
        if (current.executive.isEmpty() || !isLive(current.state))
            return refusal(QStringLiteral("not an executive's call"));
        finish(user, session, true);
        return done;
    }
    case Request::SetCallClassification: {
        const QString classification = payload.value(QStringLiteral("classification")).toString();
        if (!m_Settings.of(accountUser(user)).classifications.contains(classification))
            return refusal(QStringLiteral("no such classification"));
        change(user, session, [classification](CallRecord& record) { record.classification = classification; });
        return done;
    }
    case Request::FetchCallDebugInfo:
    case Request::SetCallDebugValue:
        return m_DebugValues.answer(request, current);
    default:
        return Domain::handle(user, request);
    }
}

Domain::Answer CallsDomain::playFile(const QString& user, const Request& request, const CallRecord& current)
{
    if (current.state != Call::Connected)
        return refusal(QStringLiteral("not connected"));
    const QString path = request.payload.value(QStringLiteral("path")).toString();
    QFile file(path);
    // isFile() also turns away folders, and the file is opened last, once the path has passed the
    // other checks.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such file"))};
    m_Played[accountUser(user)].append({current.session, QFileInfo(path).fileName(), file.readAll()});
    return {current.session, RequestError()};
}

// Picks the next recording state from action, mode and present state. Modes 3 to 5 can pause and
// resume; start and stop need 4 or 5. In mode 3 a running recording takes "pause" and becomes
// RecordingPaused, while "stop" matches no branch and is refused.
Domain::Answer CallsDomain::record(const QString& user, const Request& request, const CallRecord& current)
{
    const QString action = request.payload.value(QStringLiteral("action")).toString();
    const int mode = current.recordMode;
    const int state = current.recording;
    int next = -1;
    // Start is the one action here that looks at the call's state, so this method lets a recording
    // be paused or stopped while the call is on hold.
    if (action == QLatin1String("start") && (mode == 4 || mode == 5) && state == Call::NotRecording
        && current.state == Call::Connected)
        next = Call::Recording;
    else if (action == QLatin1String("pause") && mode >= 3 && mode <= 5 && state == Call::Recording)
        next = Call::RecordingPaused;
    else if (action == QLatin1String("resume") && mode >= 3 && mode <= 5 && state == Call::RecordingPaused)
        next = Call::Recording;
    else if (action == QLatin1String("stop") && (mode == 4 || mode == 5) && state != Call::NotRecording)
        next = Call::NotRecording;
    if (next < 0)
        return refusal(QStringLiteral("the account's recording does not allow it"));
    change(user, current.session, [next](CallRecord& record) { record.recording = next; });
    return {current.session, RequestError()};
}

// A toSession above 0 picks another call of the user as the target, and address is then ignored.
// The checks on either path come before the first finish(), so a refused transfer leaves the calls
// running.
RequestError CallsDomain::transferCall(const QString& user, int session, const QString& address, int toSession)
{
    const std::optional<CallRecord> current = call(user, session);
    if (!current)
        return RequestError(RequestError::NotFound, QStringLiteral("no such call"));
    if (!isLive(current->state))
        return RequestError(RequestError::Refused, QStringLiteral("not in this state"));
    if (toSession > 0) {
        const std::optional<CallRecord> target = call(user, toSession);
        if (!target || toSession == session || !isLive(target->state))
            return RequestError(RequestError::Refused, QStringLiteral("no call to hand over to"));
        // The two other parties are connected with each other; the user leaves both calls.
        finish(user, session, true);
        finish(user, toSession, true);
        return RequestError();
    }
    const QStringList unreachable = host().communications().unreachable(user);
    if (address.trimmed().isEmpty() || unreachable.contains(address.trimmed(), Qt::CaseInsensitive)
        || isEmergency(user, address))
        return RequestError(RequestError::Refused, QStringLiteral("unreachable party"));
    finish(user, session, true);
    return RequestError();
}

// Works party by party: one that cannot be reached is reported through conferenceJoinFailed with
// 403 and the loop goes on. With parties [B, C] and C unreachable, B joins, the client hears one
// failure for C, and the request itself still succeeds.
RequestError CallsDomain::addParticipants(const QString& user, int session, const QStringList& parties)
{
    const std::optional<CallRecord> current = call(user, session);
    if (!current)
        return RequestError(RequestError::NotFound, QStringLiteral("no such call"));
    if (!isLive(current->state))
        return RequestError(RequestError::Refused, QStringLiteral("not in this state"));
    const QString name = accountUser(user);
    const QStringList unreachable = host().communications().unreachable(user);
    for (const QString& party : parties) {
        if (unreachable.contains(party, Qt::CaseInsensitive) || isEmergency(user, party)) {
            tell(name, [session, party](Connection* connection) {
                emit connection->conferenceJoinFailed(session, PartyRefused, party);
            });
            continue;
        }
        participantJoins(user, session, party);
    }
    return RequestError();
}

bool CallsDomain::holdByPeer(const QString& user, int session, bool held)
{
    const std::optional<CallRecord> current = call(user, session);
    // The state the call must be in before the change. A call the user holds (Held) fits neither
    // case, so the other party's hold cannot overwrite the user's own.
    const int from = held ? Call::Connected : Call::OnHoldByPeer;
    if (!current || current->state != from)
        return false;
    return change(
        user, session, [held](CallRecord& record) { record.state = held ? Call::OnHoldByPeer : Call::Connected; });
}

bool CallsDomain::requestVideo(const QString& user, int session)
{
    const std::optional<CallRecord> current = call(user, session);
    // Fails while video is on, being set up or already requested. The Incoming set below is what
    // SetCallVideo later reads to connect the video without the delay.
    if (!current || current->state != Call::Connected || current->videoState != Call::NoCall)
        return false;
    return change(user, session, [](CallRecord& record) { record.videoState = Call::Incoming; });
}

// When participants is empty, the original party goes in first: a call to A that B joins gets [A,
// B], and C then makes it [A, B, C]. Blank names and parties already listed return false.
bool CallsDomain::participantJoins(const QString& user, int session, const QString& party)
{
    const std::optional<CallRecord> current = call(user, session);
    if (!current || party.trimmed().isEmpty() || current->participants.contains(party))
        return false;
    change(user, session, [party](CallRecord& record) {
        if (record.participants.isEmpty())
            record.participants.append(record.address);
        // Needed although participants was checked above: if party is the call's own address, the
        // step before has just added it.
        if (!record.participants.contains(party))
            record.participants.append(party);
        record.type = conferenceType(record.type);
    });
    host().shares().openConferenceShare(user, session);
    return true;
}

bool CallsDomain::participantLeaves(const QString& user, int session, const QString& party)
{
    const std::optional<CallRecord> current = call(user, session);
    // A plain call has no participants, so it returns false here. The type stays a conference type
    // as the list shrinks: [A, B] without B is still a conference with [A], and A leaving then
    // ends the call.
    if (!current || !current->participants.contains(party))
        return false;
    // The last party gone, nobody is left on the call.
    if (current->participants.size() == 1)
        return endCall(user, session);
    return change(user, session, [party](CallRecord& record) { record.participants.removeAll(party); });
}

bool CallsDomain::setLost(const QString& user, int session, bool lost)
{
    // Changes the flag and leaves the state alone, so isLive() still accepts a lost call.
    return change(user, session, [lost](CallRecord& record) { record.lost = lost; });
}

} // namespace Sim
} // namespace Vorn
