#pragma once

#include "vorn/backend/connection.h"
#include "vorn/sim/backend_names.h"

#include <QPointer>

namespace Vorn {
namespace Sim {

class Service;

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
    Connection(Service* service, const QString& address, QObject* parent);

    QPointer<Service> m_Service;
};

} // namespace Sim
} // namespace Vorn
