#pragma once

#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/account.h"

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Sim {

class Service;

// One client's connection to the simulated service. Made by Service::connectTo; every answer
// arrives later, from the event loop, as a signal. The owner deletes it; the service then
// forgets it.
class Connection : public QObject
{
    Q_OBJECT
public:
    enum Phase {
        Connecting = 0,
        Open = 1, // connected, not signed in
        SignedIn = 2,
        Closed = 3, // refused, dropped, closed by the service or signed out
    };
    Q_ENUM(Phase)

    // Why the service ended a signed-in connection.
    enum CloseReason {
        ForcedLogout = 0, // the user signed in from another client
        CredentialsChanged = 1, // the user's password changed on the service
    };
    Q_ENUM(CloseReason)

    ~Connection() override;

    QString address() const { return m_Address; }
    Phase phase() const { return m_Phase; }
    // The account signed in on this connection; empty before.
    QString user() const { return m_User; }

    // Answered with signedIn or failed. Only in phase Open.
    void signIn(const QString& user, const QString& password, const QString& configName, bool reconnection);
    // Answered with signedOut. Only in phase SignedIn.
    void signOut();

signals:
    void connected();
    void signedIn(const Vorn::Sim::Account& account);
    // Connecting or signing in failed; the connection is closed.
    void failed(Vorn::Sessions::SessionManagerBase::Error error);
    // The network went away under an open connection.
    void dropped();
    void closedByService(Vorn::Sim::Connection::CloseReason reason);
    void signedOut();
    // The signed-in user's list changed on the service.
    void contactUpdated(const Vorn::Contacts::ContactRecord& contact);
    void contactRemoved(int id);
    void groupAdded(const QString& name);
    void groupRemoved(const QString& name);

private:
    friend class Service;
    Connection(Service* service, const QString& address, QObject* parent);

    QPointer<Service> m_Service;
    QString m_Address;
    QString m_User;
    Phase m_Phase = Connecting;
};

} // namespace Sim
} // namespace Vorn
