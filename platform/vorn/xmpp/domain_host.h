#pragma once

#include "vorn/backend/connection.h"

class QXmppClient;

namespace Vorn {
namespace Xmpp {

class Account;
class IqRequests;
class ServiceDiscovery;

// The connection as its domains see it: where they answer requests, send IQs and emit the
// connection's events. Connection implements it; a domain depends on this, never on the connection
// that creates every domain.
class DomainHost : public Vorn::Backend::Connection
{
    Q_OBJECT
public:
    // The client that carries the connection.
    virtual QXmppClient* xmppClient() const = 0;
    virtual Account& account() const = 0;
    // The signed-in user's bare JID (also while signing in).
    virtual QString bareJid() const = 0;
    virtual void answer(int requestId, const QVariant& result) = 0;
    virtual void refuse(int requestId, const Vorn::Backend::RequestError& error) = 0;
    // Sends the domains' IQs and hands them the answers.
    virtual IqRequests& iqRequests() const = 0;
    // What the server and the account offer: their own answers once the domains hear
    // onFeaturesDiscovered, their services' once they hear onServicesDiscovered.
    virtual const ServiceDiscovery& discovery() const = 0;
    // A domain that was not ready (Domain::isReady) now is.
    virtual void domainReady() = 0;

protected:
    using Vorn::Backend::Connection::Connection;
};

} // namespace Xmpp
} // namespace Vorn
