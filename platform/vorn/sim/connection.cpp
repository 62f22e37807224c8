/*
 * Passes a client's requests to the service through host(), which is null once the service object
 * is gone. In that case signIn and signOut still report an outcome by a queued signal, while send
 * and sendWithSecret return 0. Signing in needs the phase Open, signing out the phase SignedIn.
 */
#include "vorn/sim/connection.h"

#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Sim {

Connection::Connection(ConnectionHost* host, QObject* alive, const QString& address, QObject* parent)
    : Backend::Connection(address, parent)
    , m_Host(host)
    , m_Alive(alive)
{
}

Connection::~Connection()
{
    if (ConnectionHost* service = host())
        service->forget(this);
}

void Connection::signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection)
{
    ZU_ASSERT_RETURN(m_Phase == Open);
    ConnectionHost* service = host();
    if (!service) {
        m_Phase = Closed;
        // Queued, so the caller gets the signal from the event loop after signIn has returned, and
        // not at all if the connection is deleted first.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(Backend::RequestError::NetworkUnreachable); }, Qt::QueuedConnection);
        return;
    }
    const QVariantMap payload {{QStringLiteral("user"), user}, {QStringLiteral("loginAddress"), m_Address},
        {QStringLiteral("configName"), configName}, {QStringLiteral("reconnection"), reconnection}};
    service->receive(this, Request::SignIn, payload, secret);
}

void Connection::signOut()
{
    ZU_ASSERT_RETURN(m_Phase == SignedIn);
    // Closed before the service hears of it, so a second signOut stops at the assertion.
    m_Phase = Closed;
    if (ConnectionHost* service = host())
        service->receive(this, Request::SignOut, QVariantMap(), QString());
    else
        QMetaObject::invokeMethod(this, &Connection::signedOut, Qt::QueuedConnection);
}

int Connection::send(Request::Kind kind, const QVariantMap& payload)
{
    ConnectionHost* service = host();
    return service ? service->receive(this, kind, payload, QString()) : 0;
}

int Connection::sendWithSecret(Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    ConnectionHost* service = host();
    return service ? service->receive(this, kind, payload, secret) : 0;
}

} // namespace Sim
} // namespace Vorn
