#include "vorn/backend/paired_connection.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/paired_service.h"
#include "vorn/backend/sub_session_type.h"
#include "zu/core/logging/logging.h"

#include <QMetaMethod>
#include <QPointer>

namespace Vorn {
namespace Backend {

namespace {

// The signals this connection answers itself; every other one is an event it passes on.
bool isOwnSignal(const QMetaMethod& method)
{
    static const QList<QByteArray> own = {"connected", "signedIn", "failed", "dropped", "closedByService", "signedOut",
        "answered", "refused", "destroyed", "objectNameChanged"};
    return own.contains(method.name());
}

// What the calls service's sign-in adds to a sign-in result: its services, host, the user's own
// address, calls and history, and the busy lamp (the chat service has none).
void addCallsPart(SignInResult& result, const SignInResult& calls)
{
    for (const QString& service : calls.services) {
        if (!result.services.contains(service))
            result.services.append(service);
    }
    for (auto host = calls.subSessionHosts.cbegin(); host != calls.subSessionHosts.cend(); ++host)
        result.subSessionHosts.insert(host.key(), host.value());
    const QVariant address = calls.own.properties.value(Contacts::Properties::Uri);
    if (address.isValid())
        result.own.properties.insert(Contacts::Properties::Uri, address);
    result.calls = calls.calls;
    result.history.append(calls.history);
    result.busyLamp = calls.busyLamp;
    result.busyLampLines = calls.busyLampLines;
}

} // namespace

PairedConnection::PairedConnection(
    PairedService& service, Connection* chat, const QString& callsAddress, const QString& address, QObject* parent)
    : Connection(address, parent)
    , m_Service(service)
    , m_CallsAddress(callsAddress)
    , m_Chat(chat)
    , m_CallsBackoff(service.callsRetry())
{
    m_CallsRetry.setSingleShot(true);
    // A coarse timer may end a wait early.
    m_CallsRetry.setTimerType(Qt::PreciseTimer);
    connect(&m_CallsRetry, &QTimer::timeout, this, &PairedConnection::retryCalls);
    attach(chat);
    connect(chat, &Connection::connected, this, &PairedConnection::onOpened);
    connect(chat, &Connection::failed, this, &PairedConnection::fail);
    connect(chat, &Connection::signedIn, this, [this](const SignInResult& result) {
        m_ChatResult = result;
        finishSignIn();
    });
    attachCalls(service.connectCalls(callsAddress));
}

PairedConnection::~PairedConnection() = default;

void PairedConnection::attach(Connection* connection)
{
    connection->setParent(nullptr);
    relayEvents(connection);
    relayAnswers(connection);
    // The other stays signed in: a sign-out would forget what the reconnection signs in with.
    connect(connection, &Connection::dropped, this, [this] {
        close();
        emit dropped();
    });
    connect(connection, &Connection::closedByService, this, [this](CloseReason reason) {
        close();
        emit closedByService(reason);
    });
    connect(connection, &Connection::signedOut, this, [this] {
        if (m_SigningOut > 0 && --m_SigningOut == 0)
            emit signedOut();
    });
}

void PairedConnection::attachCalls(Connection* calls)
{
    if (m_Calls) {
        m_Calls->disconnect(this);
        // It may be telling its failure right now.
        m_Calls.release()->deleteLater();
    }
    m_Calls.reset(calls);
    attach(calls);
    connect(calls, &Connection::connected, this, [this] {
        if (m_Phase == SignedIn)
            m_Calls->signIn(m_SignInUser, m_CallsPassword, m_ConfigName, false);
        else
            onOpened();
    });
    connect(calls, &Connection::failed, this, &PairedConnection::onCallsFailed);
    connect(calls, &Connection::signedIn, this, &PairedConnection::onCallsSignedIn);
}

void PairedConnection::relayEvents(Connection* from)
{
    const QMetaObject* type = &Connection::staticMetaObject;
    for (int index = QObject::staticMetaObject.methodCount(); index < type->methodCount(); ++index) {
        const QMetaMethod method = type->method(index);
        if (method.methodType() != QMetaMethod::Signal || isOwnSignal(method))
            continue;
        // Fails only for a sender whose class is not the program's Connection: one from a plugin that
        // carries a copy of the interface (tests/layers refuses such a plugin).
        if (!connect(from, method, this, method))
            ZU_LOG_WARNING << "Cannot pass on the event " << method.methodSignature().constData() << " of "
                           << from->metaObject()->className();
    }
}

void PairedConnection::relayAnswers(Connection* from)
{
    connect(from, &Connection::answered, this, [this, from](int requestId, const QVariant& result) {
        if (const int id = m_Requests.take({from, requestId}))
            emit answered(id, result);
    });
    connect(from, &Connection::refused, this, [this, from](int requestId, const RequestError& error) {
        if (const int id = m_Requests.take({from, requestId}))
            emit refused(id, error);
    });
}

void PairedConnection::onOpened()
{
    if (m_Phase == Connecting && m_Chat->phase() == Open && m_Calls->phase() == Open) {
        m_Phase = Open;
        emit connected();
    }
}

void PairedConnection::signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection)
{
    ZU_ASSERT_RETURN(m_Phase == Open);
    m_SignInUser = user;
    m_ConfigName = configName;
    if (!reconnection) {
        m_CallsPassword = secret;
        m_Chat->signIn(user, secret, configName, false);
        m_Calls->signIn(user, secret, configName, false);
        return;
    }
    const QStringList tickets = PairedService::splitTicket(secret);
    m_Chat->signIn(user, tickets.value(0), configName, true);
    const QString calls = tickets.value(1);
    if (PairedService::isWaitingTicket(calls)) {
        // Calls were down at the sign-in before: they sign in with the password kept for them.
        m_CallsTicket = calls;
        m_CallsPassword = m_Service.callsPassword(user, calls);
        if (!m_CallsPassword.isEmpty()) {
            m_Calls->signIn(user, m_CallsPassword, configName, false);
            return;
        }
    } else if (!calls.isEmpty()) {
        m_Calls->signIn(user, calls, configName, true);
        return;
    }
    // Nothing to sign in to calls with.
    onCallsFailed(RequestError::ServerConnectionFailed);
}

void PairedConnection::onCallsSignedIn(const SignInResult& result)
{
    if (m_Phase == Open) {
        m_CallsResult = result;
        finishSignIn();
        return;
    }
    if (m_Phase != SignedIn || !m_CallsDown)
        return;
    ZU_LOG_INFO << "Calls are up for this connection after " << m_CallsBackoff.tries() << " more tries";
    m_CallsDown = false;
    m_CallsPassword.clear();
    m_CallsBackoff.reset();
    // The session has from this sign-in what it would have had from the connection's.
    SignInResult details;
    addCallsPart(details, result);
    const QPointer<PairedConnection> alive(this);
    emit subSessionSignedIn(SubSessionType::Sip, details);
    if (alive && m_Phase == SignedIn)
        emit subSessionChanged(SubSessionType::Sip, true);
}

void PairedConnection::onCallsFailed(RequestError::Code code)
{
    const bool refused = code == RequestError::AuthenticationFailed || code == RequestError::CertificateNotTrusted;
    if (m_Phase == SignedIn) {
        if (!m_CallsDown)
            return;
        if (!refused) {
            retryCallsLater();
            return;
        }
        // Chat goes on; what the server refused is not tried again, nor at a reconnection.
        ZU_LOG_WARNING << "Calls stay down for this connection: their server refused the sign-in with " << int(code);
        m_CallsPassword.clear();
        if (PairedService::isWaitingTicket(m_CallsTicket))
            m_Service.forgetTicket(PairedService::joinTickets(QString(), m_CallsTicket));
        return;
    }
    if (m_Phase == Connecting || refused) {
        fail(code);
        return;
    }
    if (m_Phase != Open)
        return;
    ZU_LOG_WARNING << "Calls are down for this connection: their sign-in failed with " << int(code);
    m_CallsDown = true;
    finishSignIn();
}

void PairedConnection::retryCallsLater()
{
    if (m_CallsPassword.isEmpty())
        return;
    const int tries = m_CallsBackoff.tries();
    const int wait = m_CallsBackoff.nextDelay();
    // Once the waits stop growing the tries go unlogged, however long the server stays away.
    if (tries == 0 || m_CallsBackoff.baseDelay(tries - 1) < m_CallsBackoff.baseDelay(tries))
        ZU_LOG_INFO << "Calls: their server is tried again in " << wait << " ms";
    m_CallsRetry.start(wait);
}

void PairedConnection::retryCalls()
{
    if (m_Phase != SignedIn || !m_CallsDown)
        return;
    Connection* calls = m_Service.connectCalls(m_CallsAddress);
    if (!calls) {
        ZU_LOG_WARNING << "Calls stay down for this connection: their service is gone";
        return;
    }
    attachCalls(calls);
}

void PairedConnection::finishSignIn()
{
    if (m_Phase != Open || !m_ChatResult || (!m_CallsResult && !m_CallsDown))
        return;
    SignInResult result = *m_ChatResult;
    QString callsTicket;
    if (m_CallsResult) {
        addCallsPart(result, *m_CallsResult);
        callsTicket = m_CallsResult->ticket;
        m_CallsPassword.clear();
        // The password kept for them is no longer wanted.
        if (PairedService::isWaitingTicket(m_CallsTicket))
            m_Service.forgetTicket(PairedService::joinTickets(QString(), m_CallsTicket));
    } else {
        // Calls belong to the session all the same, down, as the banner says.
        if (!result.hasService(QStringLiteral("sip")))
            result.services.append(QStringLiteral("sip"));
        result.subSessionsDown.append(SubSessionType::Sip);
        if (m_CallsTicket.isEmpty() && !m_CallsPassword.isEmpty())
            m_CallsTicket = m_Service.keepCallsPassword(m_SignInUser, m_CallsPassword);
        callsTicket = m_CallsTicket;
    }
    result.ticket = PairedService::joinTickets(m_ChatResult->ticket, callsTicket);
    m_ChatResult.reset();
    m_CallsResult.reset();
    m_User = result.user;
    m_Phase = SignedIn;
    const QPointer<PairedConnection> alive(this);
    emit signedIn(result);
    if (alive && m_Phase == SignedIn && m_CallsDown) {
        // As a lost registration tells it, so that the banner shows calls unavailable.
        emit subSessionChanged(SubSessionType::Sip, false);
        retryCallsLater();
    }
}

void PairedConnection::fail(RequestError::Code code)
{
    if (m_Phase == Closed || m_Phase == SignedIn)
        return;
    end();
    emit failed(code);
}

void PairedConnection::close()
{
    m_Phase = Closed;
    m_CallsRetry.stop();
    m_CallsPassword.clear();
    m_Requests.clear();
}

void PairedConnection::end()
{
    close();
    // A refused sign-in: what either signed in to goes with it.
    for (Connection* connection : {m_Chat.get(), m_Calls.get()}) {
        if (connection->phase() == SignedIn)
            connection->signOut();
    }
}

void PairedConnection::signOut()
{
    ZU_ASSERT_RETURN(m_Phase == SignedIn);
    m_Phase = Closed;
    m_CallsRetry.stop();
    m_CallsPassword.clear();
    // A try under way for calls still to come goes with this connection, unheard.
    if (m_CallsDown)
        m_Calls->disconnect(this);
    for (Connection* connection : {m_Chat.get(), m_Calls.get()}) {
        if (connection->phase() == SignedIn) {
            ++m_SigningOut;
            connection->signOut();
        }
    }
    if (m_SigningOut == 0)
        QMetaObject::invokeMethod(this, &Connection::signedOut, Qt::QueuedConnection);
}

bool PairedConnection::carries(Request::Kind kind, const QVariantMap& payload) const
{
    return m_Calls->carries(kind, payload) || m_Chat->carries(kind, payload);
}

int PairedConnection::send(Request::Kind kind, const QVariantMap& payload)
{
    return sendWithSecret(kind, payload, QString());
}

int PairedConnection::sendWithSecret(Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    if (m_Phase != SignedIn)
        return 0;
    Connection* carrier = m_Calls->carries(kind, payload) ? m_Calls.get() : m_Chat.get();
    const int carried = carrier->sendWithSecret(kind, payload, secret);
    if (carried == 0)
        return 0;
    const int id = m_NextRequest++;
    m_Requests.insert({carrier, carried}, id);
    return id;
}

ConsoleStream* PairedConnection::consoleStream() const
{
    return m_Chat->consoleStream();
}

} // namespace Backend
} // namespace Vorn
