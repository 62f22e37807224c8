/*
 * Makes the one running conference look like one of the user's calls. An entry whose call is null
 * stands for it, and m_Session names that entry's session. merge, addParty and start set the
 * conference up or add parties to it, and act carries out hold, mute and hang-up on it. Call
 * states go down to Conference, whose signals come back through onChanged and onEnded to bring the
 * entry up to date or remove it.
 */
#include "vorn/sip/conference_call.h"

#include "vorn/sip/call_entry.h"
#include "vorn/sip/conference.h"
#include "vorn/sip/core.h"
#include "zu/core/logging/logging.h"

#include <utility>

#include <linphone/core.h>

namespace Vorn::Sip {

using Backend::CallRecord;
using Backend::Request;
using Backend::RequestError;

namespace {

// A party the conference could not take in without a SIP status of its own.
constexpr int PartyRefused = 403;

} // namespace

ConferenceCall::ConferenceCall(Core& core, CallEntries& calls, QObject* parent)
    : QObject(parent)
    , m_Core(core)
    , m_Calls(calls)
    , m_Conference(new Conference(core, this))
{
    // These two run directly inside Conference's own methods: a join that succeeds has been
    // through onChanged before merge continues.
    connect(m_Conference, &Conference::partiesChanged, this, &ConferenceCall::onChanged);
    connect(m_Conference, &Conference::ended, this, &ConferenceCall::onEnded);
    // The session is taken now because onEnded may set m_Session to 0 before the queued signal
    // goes out. A status such as 486 is passed on, while 0, a party that failed without one,
    // becomes 403.
    connect(m_Conference, &Conference::partyFailed, this, [this](const QString& party, int code) {
        const int session = m_Session;
        QMetaObject::invokeMethod(
            this, [this, session, party, code] { emit joinFailed(session, code > 0 ? code : PartyRefused, party); },
            Qt::QueuedConnection);
    });
}

bool ConferenceCall::holds(LinphoneCall* call) const
{
    return m_Conference->holds(call);
}

// The end of the last party's call finishes the conference in here, so onEnded may have removed
// the entry by the time this returns.
void ConferenceCall::onCallState(LinphoneCall* call, int state)
{
    m_Conference->onCallState(call, state);
}

void ConferenceCall::end()
{
    m_Conference->end();
}

// session names one of the two calls on entry and, on success, the conference's session on return.
RequestError ConferenceCall::merge(const QVariantMap& payload, int* session)
{
    CallEntry* entry = m_Calls.find(*session);
    CallEntry* other = m_Calls.find(payload.value(QStringLiteral("withSession")).toInt());
    if (!entry || !other)
        return RequestError(RequestError::NotFound, QStringLiteral("no such call"));
    if (entry == other || !entry->isLive() || !other->isLive() || entry->transferDone || other->transferDone)
        return RequestError(RequestError::Refused, QStringLiteral("no call to merge"));
    // A call joins the conference under way, whichever of the two names it; the conference stays.
    if (!entry->call)
        std::swap(entry, other);
    // entry is now an ordinary call; other without a call is the conference. With conference 7 and
    // call 4, both merge(7, 4) and merge(4, 7) join call 4 and return 7.
    bool merged = false;
    if (!other->call)
        merged = m_Conference->join(entry->call, entry->record.address);
    else if (!m_Conference->isRunning())
        merged = m_Conference->start(entry->call, entry->record.address, other->call, other->record.address);
    else
        return RequestError(RequestError::Refused, QStringLiteral("one conference at a time"));
    if (!merged)
        return RequestError(RequestError::Refused, QStringLiteral("the calls could not be merged"));
    // Of two ordinary calls, the one named by session becomes the conference and keeps its
    // session.
    CallEntry& conference = other->call ? *entry : *other;
    CallEntry& joined = other->call ? *other : *entry;
    if (conference.call)
        become(conference);
    conference.record.participants = m_Conference->parties();
    conference.record.state = CallRecord::Connected;
    m_Calls.emitRecord(conference);
    *session = conference.record.session;
    ZU_LOG_INFO << "SIP: call " << joined.record.session << " joined the conference of call " << *session;
    // Last, since joined refers to the entry that goes here.
    m_Calls.remove(joined.record.session);
    return {};
}

RequestError ConferenceCall::addParty(const QVariantMap& payload)
{
    CallEntry* entry = m_Calls.find(payload.value(QStringLiteral("session")).toInt());
    if (!entry)
        return RequestError(RequestError::NotFound, QStringLiteral("no such call"));
    // The contacts the user picks are the program's; the registrar knows none of them.
    const QString party = payload.value(QStringLiteral("uri")).toString().trimmed();
    if (party.isEmpty())
        return RequestError(RequestError::Refused, QStringLiteral("no party's address"));
    // An ordinary call cannot start a second conference, but the entry of the running one passes
    // and goes straight to invite.
    if (!entry->isLive() || entry->transferDone || (entry->call && m_Conference->isRunning()))
        return RequestError(RequestError::Refused, QStringLiteral("not in this state"));
    if (entry->call) {
        if (!m_Conference->start(entry->call, entry->record.address, nullptr, QString()))
            return RequestError(RequestError::Refused, QStringLiteral("no conference"));
        // Conference::start does not emit partiesChanged, so the record is filled in and told
        // here. If the invite below is refused, the entry stays a conference with its one party.
        become(*entry);
        entry->record.participants = m_Conference->parties();
        entry->record.state = CallRecord::Connected;
        m_Calls.emitRecord(*entry);
    }
    if (!m_Conference->invite(party))
        return RequestError(RequestError::Refused, QStringLiteral("the party could not be called"));
    return {};
}

void ConferenceCall::start(const QVariantMap& payload, const Result& done)
{
    const auto answer = [this, done](const QVariant& result, const RequestError& error) {
        QMetaObject::invokeMethod(
            this, [done, result, error] { done(result, error); }, Qt::QueuedConnection);
    };
    // Blanks and repeats are dropped, ignoring case: " Bob ", "bob" and "" leave one party, "Bob".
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
    // A party queued behind the one being called counts as reached; if its call cannot be placed
    // later, partyFailed tells.
    QStringList unreached;
    for (const QString& party : qAsConst(parties)) {
        if (!m_Conference->invite(party))
            unreached.append(party);
    }
    if (unreached.size() == parties.size()) {
        // With nobody in, called or queued, the conference finishes at once and the next one can
        // start.
        m_Conference->end();
        answer({}, RequestError(RequestError::Refused, QStringLiteral("nobody could be called")));
        return;
    }
    // The conference rings out until its first party answers.
    CallEntry& entry = m_Calls.open();
    entry.record.type = CallRecord::AudioConference;
    entry.record.state = CallRecord::Calling;
    entry.record.address = parties.first();
    const int session = entry.record.session;
    m_Session = session;
    m_Calls.emitRecord(entry);
    for (const QString& party : qAsConst(unreached)) {
        QMetaObject::invokeMethod(
            this, [this, session, party] { emit joinFailed(session, PartyRefused, party); }, Qt::QueuedConnection);
    }
    answer(session, RequestError());
}

// Only the entry's own reference is released: the conference took another when it added the call,
// which therefore lives on.
void ConferenceCall::become(CallEntry& entry)
{
    linphone_call_unref(std::exchange(entry.call, nullptr));
    entry.record.type = CallRecord::AudioConference;
    entry.record.associatedWith = 0;
    m_Session = entry.record.session;
}

RequestError ConferenceCall::act(Request::Kind kind, const QVariantMap& payload, CallEntry& entry)
{
    const RequestError refused(RequestError::Refused, QStringLiteral("not in this state"));
    switch (kind) {
    case Request::EndCall:
        // The entry may be removed before end returns, so it must not be used afterwards.
        m_Conference->end();
        return {};
    case Request::HoldCall: {
        const bool hold = payload.value(QStringLiteral("hold")).toBool();
        // Holding needs Connected and resuming needs Held, so a conference still ringing out can
        // do neither. The library is asked only once the state fits.
        if (entry.record.state != (hold ? CallRecord::Connected : CallRecord::Held) || !m_Conference->hold(hold))
            return refused;
        m_Calls.update(entry, hold ? CallRecord::Held : CallRecord::Connected);
        return {};
    }
    case Request::MuteCall: {
        // The mix takes the core's microphone: muting it is muting the user's voice in the conference.
        const bool muted = payload.value(QStringLiteral("muted")).toBool();
        linphone_core_enable_mic(m_Core.core(), !muted);
        entry.record.muted = muted;
        m_Calls.emitRecord(entry);
        return {};
    }
    default:
        return RequestError(RequestError::Refused, QStringLiteral("not carried by a conference"));
    }
}

void ConferenceCall::onChanged()
{
    CallEntry* entry = m_Calls.find(m_Session);
    if (!entry)
        return;
    entry->record.participants = m_Conference->parties();
    // The first party to answer connects a conference that was ringing out; later changes leave
    // the state as it is, held included.
    if (entry->record.state == CallRecord::Calling && !entry->record.participants.isEmpty())
        m_Calls.update(*entry, CallRecord::Connected);
    else
        m_Calls.emitRecord(*entry);
}

void ConferenceCall::onEnded()
{
    // Cleared first, so that nothing later takes the ended session for the current conference.
    const int session = std::exchange(m_Session, 0);
    CallEntry* entry = m_Calls.find(session);
    if (!entry)
        return;
    // The next call is heard again.
    if (entry->record.muted)
        linphone_core_enable_mic(m_Core.core(), TRUE);
    ZU_LOG_INFO << "SIP: conference " << session << " ended";
    m_Calls.remove(session);
}

} // namespace Vorn::Sip
