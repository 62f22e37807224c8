#include "vorn/sim/connection.h"

#include "vorn/sim/service.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Sim {

Connection::Connection(Service* service, const QString& address, QObject* parent)
    : Backend::Connection(address, parent)
    , m_Service(service)
{
}

Connection::~Connection()
{
    if (m_Service)
        m_Service->forget(this);
}

void Connection::signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection)
{
    ZU_ASSERT_RETURN(m_Phase == Open);
    if (!m_Service) {
        m_Phase = Closed;
        QMetaObject::invokeMethod(
            this, [this] { emit failed(Backend::RequestError::NetworkUnreachable); }, Qt::QueuedConnection);
        return;
    }
    const QVariantMap payload {{QStringLiteral("user"), user}, {QStringLiteral("loginAddress"), m_Address},
        {QStringLiteral("configName"), configName}, {QStringLiteral("reconnection"), reconnection}};
    m_Service->receive(this, Request::SignIn, payload, secret);
}

void Connection::signOut()
{
    ZU_ASSERT_RETURN(m_Phase == SignedIn);
    m_Phase = Closed;
    if (m_Service)
        m_Service->receive(this, Request::SignOut, QVariantMap(), QString());
    else
        QMetaObject::invokeMethod(this, &Connection::signedOut, Qt::QueuedConnection);
}

int Connection::send(Request::Kind kind, const QVariantMap& payload)
{
    return m_Service ? m_Service->receive(this, kind, payload, QString()) : 0;
}

int Connection::sendWithSecret(Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    return m_Service ? m_Service->receive(this, kind, payload, secret) : 0;
}

} // namespace Sim
} // namespace Vorn
