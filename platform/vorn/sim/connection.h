#pragma once

#include "vorn/backend/connection.h"
#include "vorn/sim/backend_names.h"

#include <QPointer>

namespace Vorn {
namespace Sim {

class Connection;

// The service's side of its connections (Service implements it), so that a connection depends on
// the request path, not on the facade over every domain.
class ConnectionHost
{
public:
    // Logs the request and handles it, now or when released; its id.
    virtual int receive(Connection* connection, Request::Kind kind, const QVariantMap& payload, const QString& secret)
        = 0;
    // The connection is gone: nothing meant for it arrives any more.
    virtual void forget(Connection* connection) = 0;

protected:
    ~ConnectionHost() = default;
};

// One client's connection to the simulated service. Made by Service::connectTo; every answer
// arrives later, from the event loop, as a signal. The owner deletes it; the service then
// forgets it, and nothing meant for it arrives any more.
class Connection : public Vorn::Backend::Connection
{
    Q_OBJECT
public:
    ~Connection() override;

    void signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection) override;
    void signOut() override;
    int send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) override;
    int sendWithSecret(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;

private:
    friend class Service;
    // alive is the host as an object: the connection talks to the host while it exists.
    Connection(ConnectionHost* host, QObject* alive, const QString& address, QObject* parent);

    ConnectionHost* host() const { return m_Alive ? m_Host : nullptr; }

    ConnectionHost* m_Host;
    QPointer<QObject> m_Alive;
};

} // namespace Sim
} // namespace Vorn
