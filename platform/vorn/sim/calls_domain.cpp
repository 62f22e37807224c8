#include "vorn/sim/calls_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/history/record.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sim/communications_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/history_domain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

using Call = MediaEngine::CallBasePtr;

const QString SessionKey = QStringLiteral("session");
const QStringList DefaultEmergency = {QStringLiteral("112"), QStringLiteral("911"), QStringLiteral("999")};
const QStringList PartyAnswers
    = {QStringLiteral("busy"), QStringLiteral("never"), QStringLiteral("refuse"), QStringLiteral("accept")};
constexpr int BusyEndMs = 800;
constexpr int RefuseAfterMs = 2000;
constexpr int CallBackEndMs = 1500;
// Why a placed call ends unanswered, as SIP names it.
constexpr int BusyCode = 486;
constexpr int NoAnswerCode = 480;
constexpr int DeclinedCode = 603;

int typeOf(const QString& media)
{
    if (media == QLatin1String("video"))
        return Call::VideoCall;
    if (media == QLatin1String("deskphone"))
        return Call::PhoneCall;
    return Call::AudioCall;
}

QString engineOf(int type)
{
    return type == Call::VideoCall || type == Call::ConferenceVideoCall ? QStringLiteral("webrtc")
                                                                        : QStringLiteral("spirit");
}

bool isLive(int state)
{
    return state == Call::InACall || state == Call::OnHold || state == Call::OnHoldByPeer;
}

// Telephone numbers compare without their spacing.
QString plain(const QString& address)
{
    static const QRegularExpression separators(QStringLiteral("[\\s()./-]"));
    QString text = address.trimmed().toLower();
    if (!text.contains(QLatin1Char('@')))
        text.remove(separators);
    return text;
}

// The call-log entry of a call that ended now: placed or received, missed when it rang in and nobody
// answered, from when it connected (else now) and for the seconds it was connected.
History::Record logEntry(const CallRecord& call)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    History::Record entry;
    entry.type = History::Record::Call;
    entry.address = call.address;
    entry.name = call.displayName;
    entry.time = call.connectedAt > 0 ? QDateTime::fromMSecsSinceEpoch(call.connectedAt, Qt::UTC) : now;
    entry.incoming = call.incoming;
    entry.missed = call.incoming && call.connectedAt == 0;
    entry.unread = entry.missed;
    entry.video = call.type == Call::VideoCall || call.type == Call::ConferenceVideoCall;
    if (call.connectedAt > 0)
        entry.duration = int(qMax<qint64>(0, now.toMSecsSinceEpoch() - call.connectedAt) / 1000);
    return entry;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

CallsDomain::CallsDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> CallsDomain::kinds() const
{
    return {Request::AnswerCall, Request::EndCall, Request::HoldCall, Request::MuteCall, Request::SendDtmf,
        Request::ConfigureMedia, Request::RecordCall, Request::ParkCall, Request::SetCallVideo, Request::MergeCalls,
        Request::TransferToExecutive, Request::SetCallClassification, Request::FetchCallDebugInfo,
        Request::SetCallDebugValue};
}

bool CallsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    const QJsonValue section = account.value(QLatin1String("calls"));
    m_Calls.insert(user, {});
    Account settings;
    settings.emergency = DefaultEmergency;
    if (section.isUndefined()) {
        m_Accounts.insert(user, settings);
        return true;
    }
    const QJsonObject object = section.toObject();
    const QJsonValue incoming = object.value(QLatin1String("incoming"));
    if (!section.isObject() || (!incoming.isUndefined() && !incoming.isArray()))
        return fail(error, QStringLiteral("account %1: \"calls\" is not an object with a list").arg(user));
    if (object.contains(QLatin1String("answerAfterMs")))
        settings.answerAfterMs = qMax(0, object.value(QLatin1String("answerAfterMs")).toInt());
    settings.noAnswerMs = qMax(0, object.value(QLatin1String("noAnswerMs")).toInt(settings.noAnswerMs));
    settings.recordMode = object.value(QLatin1String("recordMode")).toInt();
    settings.parkRetrieveCode = object.value(QLatin1String("parkRetrieveCode")).toString();
    settings.pullCode = object.value(QLatin1String("pullCode")).toString();
    if (object.contains(QLatin1String("emergency")))
        settings.emergency = object.value(QLatin1String("emergency")).toVariant().toStringList();
    settings.classifications = object.value(QLatin1String("classifications")).toVariant().toStringList();
    const QJsonObject callBack = object.value(QLatin1String("callBack")).toObject();
    settings.callBack = callBack.value(QLatin1String("address")).toString().trimmed();
    settings.callBackFrom = callBack.value(QLatin1String("from")).toString().trimmed();
    settings.callBackAfterMs = qMax(0, callBack.value(QLatin1String("afterMs")).toInt(settings.callBackAfterMs));
    if (!settings.callBack.isEmpty() && settings.callBackFrom.isEmpty())
        return fail(error, QStringLiteral("account %1: a \"callBack\" without \"from\"").arg(user));
    if (!readParties(user, object, settings, error) || !readIncoming(user, object, settings, error))
        return false;
    m_Accounts.insert(user, settings);
    return true;
}

bool CallsDomain::readParties(const QString& user, const QJsonObject& section, Account& account, QString* error)
{
    const QJsonValue parties = section.value(QLatin1String("parties"));
    if (!parties.isUndefined() && !parties.isArray())
        return fail(error, QStringLiteral("account %1: \"parties\" is not a list").arg(user));
    for (const QJsonValue& value : parties.toArray()) {
        const QJsonObject entry = value.toObject();
        const QString address = entry.value(QLatin1String("address")).toString().trimmed();
        Party party {entry.value(QLatin1String("answer")).toString(), entry.value(QLatin1String("afterMs")).toInt(-1)};
        if (address.isEmpty() || !PartyAnswers.contains(party.answer))
            return fail(error, QStringLiteral("account %1: a party needs an \"address\" and an \"answer\"").arg(user));
        account.parties.insert(plain(address), party);
    }
    return true;
}

bool CallsDomain::readIncoming(const QString& user, const QJsonObject& section, Account& account, QString* error)
{
    for (const QJsonValue& value : section.value(QLatin1String("incoming")).toArray()) {
        const QJsonObject entry = value.toObject();
        CallRecord record;
        record.address = entry.value(QLatin1String("address")).toString().trimmed();
        if (record.address.isEmpty())
            return fail(error, QStringLiteral("account %1: an incoming call without an \"address\"").arg(user));
        record.type = typeOf(entry.value(QLatin1String("media")).toString(QStringLiteral("audio")));
        record.displayName = entry.value(QLatin1String("name")).toString();
        record.executive = entry.value(QLatin1String("executive")).toString();
        record.silent = entry.value(QLatin1String("silent")).toBool();
        account.incoming.append(record);
        account.incomingAfterMs.append(qMax(0, entry.value(QLatin1String("afterMs")).toInt()));
    }
    return true;
}

void CallsDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.calls = calls(user);
    const Account account = m_Accounts.value(accountUser(user));
    result.retrieveCallParkCode = account.parkRetrieveCode;
    result.callPullCode = account.pullCode;
}

int CallsDomain::indexOf(const QString& name, int session) const
{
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
    return m_Calls.value(name).at(index);
}

bool CallsDomain::change(const QString& user, int session, const std::function<void(CallRecord&)>& apply)
{
    const QString name = accountUser(user);
    const int index = indexOf(name, session);
    if (index < 0)
        return false;
    CallRecord& record = m_Calls[name][index];
    apply(record);
    const CallRecord told = record;
    tell(name, [told](Connection* connection) { emit connection->callChanged(told); });
    return true;
}

void CallsDomain::later(int ms, const std::function<void()>& step)
{
    QTimer::singleShot(ms, host().timerContext(), step);
}

bool CallsDomain::isEmergency(const QString& user, const QString& address) const
{
    const QString number = plain(address);
    const QStringList numbers = m_Accounts.value(accountUser(user)).emergency;
    return std::any_of(
        numbers.cbegin(), numbers.cend(), [&number](const QString& emergency) { return plain(emergency) == number; });
}

void CallsDomain::placeCall(const QString& user, int session, const QString& address, const QString& media,
    const QString& onBehalfOf, int consultFor)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return;
    const Account account = m_Accounts.value(name);
    CallRecord record;
    record.session = session;
    record.state = Call::WaitingForThem;
    record.type = typeOf(media);
    record.address = address;
    record.executive = onBehalfOf;
    record.associatedWith = consultFor;
    record.engine = engineOf(record.type);
    record.recordMode = account.recordMode;
    record.classificationSubscribed = true;
    const QString parkedParty = m_Parked.value(name).value(QString());
    if (!account.parkRetrieveCode.isEmpty() && plain(address) == plain(account.parkRetrieveCode)
        && !parkedParty.isEmpty()) {
        // The parked call comes back at once.
        m_Parked[name].remove(QString());
        record.address = parkedParty;
        m_Calls[name].append(record);
        tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
        connectCall(name, session);
        return;
    }
    m_Calls[name].append(record);
    tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
    if (!account.callBack.isEmpty() && plain(address) == plain(account.callBack)) {
        // The call-back service hangs up and calls the user back.
        later(CallBackEndMs, [this, name, session] { endCall(name, session); });
        const QString from = account.callBackFrom;
        later(CallBackEndMs + account.callBackAfterMs, [this, name, from] { ringIn(name, from); });
        return;
    }
    scheduleAnswer(name, record);
}

void CallsDomain::scheduleAnswer(const QString& name, const CallRecord& record)
{
    const Account account = m_Accounts.value(name);
    const Party party = account.parties.value(plain(record.address), Party {QStringLiteral("accept"), -1});
    const int session = record.session;
    // Each step happens only while the call still rings at the other party.
    const auto whileRinging = [this, name, session](const std::function<void()>& step) {
        return [this, name, session, step] {
            const std::optional<CallRecord> now = call(name, session);
            if (now && now->state == Call::WaitingForThem)
                step();
        };
    };
    // The call ends unanswered: the user hears why first.
    const auto hangUp = [this, name, session](int code) {
        return [this, name, session, code] {
            tell(name, [session, code](Connection* connection) { emit connection->callFailed(session, code); });
            endCall(name, session);
        };
    };
    if (party.answer == QLatin1String("busy")) {
        later(BusyEndMs, whileRinging(hangUp(BusyCode)));
    } else if (party.answer == QLatin1String("never")) {
        later(account.noAnswerMs, whileRinging(hangUp(NoAnswerCode)));
    } else if (party.answer == QLatin1String("refuse")) {
        later(party.afterMs >= 0 ? party.afterMs : RefuseAfterMs, whileRinging(hangUp(DeclinedCode)));
    } else {
        const int afterMs = party.afterMs >= 0 ? party.afterMs : account.answerAfterMs;
        if (afterMs >= 0)
            later(afterMs, whileRinging([this, name, session] { connectCall(name, session); }));
    }
}

void CallsDomain::userSignedIn(const QString& user)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || m_Started.contains(name))
        return;
    m_Started.insert(name);
    const Account account = m_Accounts.value(name);
    for (int i = 0; i < account.incoming.size(); ++i) {
        const CallRecord record = account.incoming.at(i);
        later(account.incomingAfterMs.at(i), [this, name, record] { ringIn(name, record); });
    }
}

int CallsDomain::ringIn(const QString& user, const QString& address, const QString& media)
{
    CallRecord record;
    record.address = address;
    record.type = typeOf(media);
    return ringIn(user, record);
}

int CallsDomain::ringIn(const QString& user, CallRecord record)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return 0;
    record.session = host().communications().nextSessionId();
    record.state = Call::WaitingForUs;
    record.incoming = true;
    record.engine = engineOf(record.type);
    record.recordMode = m_Accounts.value(name).recordMode;
    m_Calls[name].append(record);
    tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
    return record.session;
}

bool CallsDomain::connectCall(const QString& user, int session, const QDateTime& since)
{
    return change(user, session, [since](CallRecord& record) {
        record.state = Call::InACall;
        record.connectedAt = since.toMSecsSinceEpoch();
        if (record.type == Call::VideoCall)
            record.videoState = Call::Connected;
        // An account whose calls are always recorded records from the start.
        if (record.recordMode == 3 && record.recording == Call::CRS_NONE)
            record.recording = Call::CRS_RECORDING;
    });
}

bool CallsDomain::finish(const QString& user, int session, bool transferred)
{
    const QString name = accountUser(user);
    const int index = indexOf(name, session);
    if (index < 0)
        return false;
    const CallRecord ended = m_Calls[name].takeAt(index);
    m_DebugValues.remove(session);
    // A consultation loses the call it consulted for.
    for (CallRecord& other : m_Calls[name]) {
        if (other.associatedWith == session)
            other.associatedWith = 0;
    }
    tell(name, [session, transferred](Connection* connection) {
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

bool CallsDomain::setRecording(const QString& user, int session, bool recording)
{
    return change(user, session,
        [recording](CallRecord& record) { record.recording = recording ? Call::CRS_RECORDING : Call::CRS_NONE; });
}

void CallsDomain::holdOthers(const QString& name, int session)
{
    const QList<CallRecord> list = m_Calls.value(name);
    for (const CallRecord& other : list) {
        if (other.session != session && other.state == Call::InACall)
            change(name, other.session, [](CallRecord& record) { record.state = Call::OnHold; });
    }
}

Domain::Answer CallsDomain::handle(const QString& user, const Request& request)
{
    if (!kinds().contains(request.kind))
        return Domain::handle(user, request);
    if (request.kind == Request::ConfigureMedia) {
        if (request.payload.value(QStringLiteral("profileLevel")).toInt() < 0)
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no such profile level"))};
        m_MediaSettings.insert(accountUser(user), request.payload);
        return {request.payload, RequestError()};
    }
    return answer(user, request);
}

Domain::Answer CallsDomain::answer(const QString& user, const Request& request)
{
    const int session = request.payload.value(SessionKey).toInt();
    const std::optional<CallRecord> current = call(user, session);
    if (!current)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such call"))};
    const Answer refused = {QVariant(), RequestError(RequestError::Refused, QStringLiteral("not in this state"))};
    const Answer done = {session, RequestError()};
    const int state = current->state;
    switch (request.kind) {
    case Request::AnswerCall:
        if (state != Call::WaitingForUs)
            return refused;
        // Call waiting: the call under way is held while the user takes this one.
        holdOthers(accountUser(user), session);
        connectCall(user, session);
        if (request.payload.value(QStringLiteral("media")).toString() != QLatin1String("video"))
            change(user, session, [](CallRecord& record) { record.videoState = Call::NoCall; });
        return done;
    case Request::EndCall:
        endCall(user, session);
        return done;
    case Request::HoldCall: {
        const bool hold = request.payload.value(QStringLiteral("hold")).toBool();
        if (state != (hold ? Call::InACall : Call::OnHold))
            return refused;
        if (!hold)
            holdOthers(accountUser(user), session);
        change(user, session, [hold](CallRecord& record) { record.state = hold ? Call::OnHold : Call::InACall; });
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
        static const QRegularExpression Tones(QStringLiteral("^[0-9*#,]+$"));
        if (state != Call::InACall
            || !Tones.match(request.payload.value(QStringLiteral("digits")).toString()).hasMatch())
            return refused;
        return done;
    }
    default:
        return answerFeature(user, request, *current);
    }
}

} // namespace Sim
} // namespace Vorn
