#pragma once

#include "vorn/sim/backend_names.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>

#include <functional>

namespace Vorn {
namespace Backend {
struct SignInResult;
}
namespace Sim {

class Connection;
class DomainHost;
using Backend::SignInResult;

// One feature of the simulated service (presence, contacts, history, ...), behind the Service
// facade. A domain keeps its users' data, reads its members of each fixture account, answers its
// request kinds, adds its part to the sign-in result, tells the user's signed-in connections of
// changes, and offers tests its own controls.
//
// Adding a domain:
// 1. a Domain subclass here in sim/, with its fixture members documented in its header;
// 2. its request kinds in Request::Kind, answered by handle();
// 3. its events as Connection signals, sent with tell();
// 4. a member of Service::Domains, listed in its all(), and an accessor in Service (and in
//    DomainHost when other domains call it);
// 5. on the client side an endpoint that sends its requests through the session's
//    Requests::RequestChannel and applies its events (see Contacts::ContactsEndpoint).
class Domain
{
public:
    // A request's answer: a result, or an error when error.isError().
    struct Answer
    {
        QVariant result;
        RequestError error;
    };

    explicit Domain(DomainHost& host)
        : m_Host(host)
    {
    }
    virtual ~Domain() = default;
    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    // The request kinds the domain answers.
    virtual QList<Request::Kind> kinds() const { return {}; }
    // Reads the domain's members of one fixture account of that user; false with the reason in
    // error when one is broken.
    virtual bool readAccount(const QString& user, const QJsonObject& account, QString* error) = 0;
    // Answers a request of the signed-in user, when the facade lets it through.
    virtual Answer handle(const QString& user, const Request& request);
    // The same for a request that carries a secret beside its payload (never logged); the
    // domains that take none answer it as handle() does.
    virtual Answer handleWithSecret(const QString& user, const Request& request, const QString& secret);
    // Adds the domain's part of the user's sign-in result.
    virtual void fillSignIn(const QString& user, SignInResult& result) const = 0;

protected:
    DomainHost& host() const { return m_Host; }
    // The user name as the fixture spells it; empty for an unknown user.
    QString accountUser(const QString& user) const;
    // Each of the user's signed-in connections hears the event after the latency.
    void tell(const QString& user, const std::function<void(Connection*)>& event) const;

private:
    DomainHost& m_Host;
};

} // namespace Sim
} // namespace Vorn
