#include "vorn/sim/calls_domain.h"

#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/service.h"
#include "vorn/sim/sign_in_result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

using Call = MediaEngine::CallBasePtr;

const QString SessionKey = QStringLiteral("session");

int typeOf(const QString& media)
{
    if (media == QLatin1String("video"))
        return Call::VideoCall;
    if (media == QLatin1String("deskphone"))
        return Call::PhoneCall;
    return Call::AudioCall;
}

bool isLive(int state)
{
    return state == Call::InACall || state == Call::OnHold;
}

} // namespace

CallsDomain::CallsDomain(Service& service)
    : Domain(service)
{
}

QList<Request::Kind> CallsDomain::kinds() const
{
    return {Request::AnswerCall, Request::EndCall, Request::HoldCall, Request::MuteCall, Request::SendDtmf,
        Request::ConfigureMedia};
}

bool CallsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    const QJsonValue section = account.value(QLatin1String("calls"));
    m_Calls.insert(user, {});
    if (section.isUndefined())
        return true;
    const QJsonObject object = section.toObject();
    const QJsonValue incoming = object.value(QLatin1String("incoming"));
    if (!section.isObject() || (!incoming.isUndefined() && !incoming.isArray())) {
        if (error)
            *error = QStringLiteral("account %1: \"calls\" is not an object with a list").arg(user);
        return false;
    }
    if (object.contains(QLatin1String("answerAfterMs")))
        m_AnswerAfter.insert(user, qMax(0, object.value(QLatin1String("answerAfterMs")).toInt()));
    QList<IncomingCall> planned;
    for (const QJsonValue& value : incoming.toArray()) {
        const QJsonObject entry = value.toObject();
        const QString address = entry.value(QLatin1String("address")).toString().trimmed();
        if (address.isEmpty()) {
            if (error)
                *error = QStringLiteral("account %1: an incoming call without an \"address\"").arg(user);
            return false;
        }
        planned.append({address, entry.value(QLatin1String("media")).toString(QStringLiteral("audio")),
            qMax(0, entry.value(QLatin1String("afterMs")).toInt())});
    }
    m_Incoming.insert(user, planned);
    return true;
}

void CallsDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.calls = calls(user);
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

void CallsDomain::placeCall(const QString& user, int session, const QString& address, const QString& media)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return;
    CallRecord record;
    record.session = session;
    record.state = Call::WaitingForThem;
    record.type = typeOf(media);
    record.address = address;
    m_Calls[name].append(record);
    tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
    if (m_AnswerAfter.contains(name)) {
        // The other party picks up, unless the call is gone or answered by then.
        QTimer::singleShot(m_AnswerAfter.value(name), &service(), [this, name, session] {
            const std::optional<CallRecord> now = call(name, session);
            if (now && now->state == Call::WaitingForThem)
                connectCall(name, session);
        });
    }
}

void CallsDomain::userSignedIn(const QString& user)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || m_Started.contains(name))
        return;
    m_Started.insert(name);
    for (const IncomingCall& incoming : m_Incoming.value(name)) {
        QTimer::singleShot(
            incoming.afterMs, &service(), [this, name, incoming] { ringIn(name, incoming.address, incoming.media); });
    }
}

int CallsDomain::ringIn(const QString& user, const QString& address, const QString& media)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return 0;
    CallRecord record;
    record.session = service().communications().nextSessionId();
    record.state = Call::WaitingForUs;
    record.type = typeOf(media);
    record.address = address;
    record.incoming = true;
    m_Calls[name].append(record);
    tell(name, [record](Connection* connection) { emit connection->callChanged(record); });
    return record.session;
}

bool CallsDomain::connectCall(const QString& user, int session, const QDateTime& since)
{
    return change(user, session, [since](CallRecord& record) {
        record.state = Call::InACall;
        record.connectedAt = since.toMSecsSinceEpoch();
    });
}

bool CallsDomain::endCall(const QString& user, int session)
{
    const QString name = accountUser(user);
    const int index = indexOf(name, session);
    if (index < 0)
        return false;
    m_Calls[name].removeAt(index);
    tell(name, [session](Connection* connection) { emit connection->callEnded(session); });
    return true;
}

bool CallsDomain::setRecording(const QString& user, int session, bool recording)
{
    return change(user, session, [recording](CallRecord& record) { record.recording = recording; });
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
        connectCall(user, session);
        return done;
    case Request::EndCall:
        endCall(user, session);
        return done;
    case Request::HoldCall: {
        const bool hold = request.payload.value(QStringLiteral("hold")).toBool();
        if (state != (hold ? Call::InACall : Call::OnHold))
            return refused;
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
        return Domain::handle(user, request);
    }
}

} // namespace Sim
} // namespace Vorn
