#pragma once

#include "vorn/backend/connection.h"
#include "vorn/sim/backend_names.h"

#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace Vorn {
namespace Sim {

struct Account;
class CallsDomain;
class ChatDomain;
class CommunicationsDomain;
class Connection;
class ContactsDomain;
class DirectoryDomain;
class HistoryDomain;
class PromptsDomain;
class SessionDomain;
class ShareDomain;

// What a domain reaches of the simulated service: the other domains it works with, the signed-in
// connections and the request path. The Service implements it; a domain includes only the headers
// of the domains it calls, so that no domain depends on the facade that lists them all.
class DomainHost
{
public:
    virtual ~DomainHost() = default;

    virtual SessionDomain& sessions() const = 0;
    virtual ContactsDomain& contacts() const = 0;
    virtual HistoryDomain& history() const = 0;
    virtual CommunicationsDomain& communications() const = 0;
    virtual CallsDomain& calls() const = 0;
    virtual ChatDomain& chat() const = 0;
    virtual DirectoryDomain& directory() const = 0;
    virtual PromptsDomain& prompts() const = 0;
    virtual ShareDomain& shares() const = 0;

    virtual std::optional<Account> account(const QString& user) const = 0;
    // A new session id, for a communication the service starts (CommunicationsDomain::nextSessionId).
    virtual int nextSessionId() = 0;
    // The user name as the fixture spells it; empty for an unknown user.
    virtual QString accountUser(const QString& user) const = 0;
    // Users with a signed-in connection now.
    virtual QStringList signedInUsers() const = 0;
    // Each of the user's signed-in connections hears the event after the latency, unless it is
    // closed or gone by then.
    virtual void tellSignedIn(const QString& user, const std::function<void(Connection*)>& event) = 0;
    // The user's signed-in connections are closed for that reason.
    virtual void closeSignedIn(const QString& user, Vorn::Backend::Connection::CloseReason reason) = 0;
    // Runs the handler for every request that arrives, until context is deleted.
    virtual void watchRequests(QObject* context, const std::function<void(const Request&)>& handler) = 0;
    // The object the domains' timers name: loading a fixture replaces the domains, not the host.
    virtual QObject* timerContext() = 0;
    // A delay of the service's clock as real milliseconds: the fixture's times run faster under a
    // test's time scale (see Service::setTimeScale).
    virtual int realMs(int ms) const = 0;
};

} // namespace Sim
} // namespace Vorn
