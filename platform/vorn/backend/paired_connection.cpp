#include "vorn/backend/paired_connection.h"

#include "vorn/backend/paired_service.h"
#include "vorn/backend/sub_session_type.h"
#include "vorn/contacts/properties.h"
#include "zu/core/logging/logging.h"

#include <QMetaMethod>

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

} // namespace

PairedConnection::PairedConnection(Connection* chat, Connection* calls, const QString& address, QObject* parent)
    : Connection(address, parent)
    , m_Chat(chat)
    , m_Calls(calls)
{
    for (Connection* connection : {chat, calls}) {
        connection->setParent(nullptr);
        connect(connection, &Connection::connected, this, &PairedConnection::onOpened);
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
    connect(chat, &Connection::failed, this, &PairedConnection::fail);
    connect(calls, &Connection::failed, this, &PairedConnection::onCallsFailed);
    connect(chat, &Connection::signedIn, this, [this](const SignInResult& result) {
        m_ChatResult = result;
        finishSignIn();
    });
    connect(calls, &Connection::signedIn, this, [this](const SignInResult& result) {
        m_CallsResult = result;
        finishSignIn();
    });
}

PairedConnection::~PairedConnection() = default;

void PairedConnection::relayEvents(Connection* from)
{
    const QMetaObject* type = &Connection::staticMetaObject;
    for (int index = QObject::staticMetaObject.methodCount(); index < type->methodCount(); ++index) {
        const QMetaMethod method = type->method(index);
        if (method.methodType() == QMetaMethod::Signal && !isOwnSignal(method))
            connect(from, method, this, method);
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
    if (!reconnection) {
        m_Chat->signIn(user, secret, configName, false);
        m_Calls->signIn(user, secret, configName, false);
        return;
    }
    const QStringList tickets = PairedService::splitTicket(secret);
    m_Chat->signIn(user, tickets.value(0), configName, true);
    // Calls were down at the sign-in before: there is nothing to sign in with.
    if (tickets.value(1).isEmpty())
        onCallsFailed(RequestError::ServerConnectionFailed);
    else
        m_Calls->signIn(user, tickets.value(1), configName, true);
}

void PairedConnection::onCallsFailed(RequestError::Code code)
{
    if (m_Phase == Connecting || code == RequestError::AuthenticationFailed
        || code == RequestError::CertificateNotTrusted) {
        fail(code);
        return;
    }
    if (m_Phase != Open)
        return;
    ZU_LOG_WARNING << "Calls are down for this connection: their sign-in failed with " << int(code);
    m_CallsDown = true;
    finishSignIn();
}

void PairedConnection::finishSignIn()
{
    if (m_Phase != Open || !m_ChatResult || (!m_CallsResult && !m_CallsDown))
        return;
    SignInResult result = *m_ChatResult;
    QString callsTicket;
    if (m_CallsResult) {
        const SignInResult& calls = *m_CallsResult;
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
        callsTicket = calls.ticket;
    } else {
        // Calls belong to the session all the same, down, as the banner says.
        if (!result.hasService(QStringLiteral("sip")))
            result.services.append(QStringLiteral("sip"));
        result.subSessionsDown.append(SubSessionType::Sip);
    }
    result.ticket = PairedService::joinTickets(m_ChatResult->ticket, callsTicket);
    m_ChatResult.reset();
    m_CallsResult.reset();
    m_User = result.user;
    m_Phase = SignedIn;
    emit signedIn(result);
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

QObject* PairedConnection::protocolClient() const
{
    return m_Chat->protocolClient();
}

} // namespace Backend
} // namespace Vorn
