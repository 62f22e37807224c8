#pragma once

#include "vorn/backend/connection.h"
#include "vorn/backend/connection_times.h"

#include <QObject>

#include <memory>

namespace Vorn {
namespace Backend {

// A back end: the service a session signs in to. Each sign-in and each reconnection gets a new
// connection to the login address.
class Service : public QObject
{
    Q_OBJECT
public:
    // Registers the types the connections' signals carry, for queued connections and tests.
    explicit Service(QObject* parent = nullptr);

    // A new connection to address, owned by parent; it reports connected() or failed() later.
    virtual Vorn::Backend::Connection* connectTo(const QString& address, QObject* parent) = 0;
    // The session that signed in with ticket (SignInResult::ticket) has ended: whatever the back
    // end keeps to sign it in again goes.
    virtual void forgetTicket(const QString& ticket) { Q_UNUSED(ticket) }

    // Where the client keeps when an account was last connected; null when it keeps nothing.
    void setConnectionTimes(std::unique_ptr<ConnectionTimes> times) { m_ConnectionTimes = std::move(times); }
    ConnectionTimes* connectionTimes() const { return m_ConnectionTimes.get(); }

private:
    std::unique_ptr<ConnectionTimes> m_ConnectionTimes;
};

} // namespace Backend
} // namespace Vorn
