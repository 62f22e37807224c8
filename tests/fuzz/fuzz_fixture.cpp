// The simulated service's fixture files: a fixture that does not load changes nothing of what the
// service held; one that loads gives accounts with a user name each, and its first account's sign-in
// is either accepted or refused, through the event loop, never left hanging.
#include "fuzz_support.h"
#include "support/sim_fixtures.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

using Vorn::Sessions::SessionManager;

namespace {

const QByteArray Held = SimFixtures::oneAccount("\"displayName\": \"Held\"");

QStringList users(const Vorn::Sim::Service& service)
{
    QStringList names;
    for (const Vorn::Sim::Account& account : service.accounts())
        names << account.user + QLatin1Char('/') + account.displayName;
    return names;
}

// Whether the service answers the sign-in: accepted (authenticated) or refused (failed).
bool signInAnswered(Vorn::Sim::Service& service, const Vorn::Sim::Account& account)
{
    // The fixture's latency may be anything; the answer is what counts here.
    service.setLatency(0);
    const auto config = SimFixtures::config(account.config.isEmpty() ? QStringLiteral("A") : account.config);
    SessionManager::Options options;
    options.reconnectAttempts = 0;
    auto session = std::make_unique<SessionManager>(&service, SimFixtures::credentials(account.user, account.password),
        config.get(), account.loginUrl, nullptr, options, nullptr);
    bool answered = false;
    QEventLoop loop;
    QObject::connect(session.get(), &SessionManager::authenticated, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QObject::connect(session.get(), &SessionManager::failed, &loop, [&] {
        answered = true;
        loop.quit();
    });
    // Only a bound for a hang: the answer comes from the next turns of the event loop.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    session->start();
    loop.exec();
    session.reset();
    return answered;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    FuzzSupport::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = FuzzSupport::bytes(data, size);
    Vorn::Sim::Service service;
    QString error;
    FUZZ_CHECK(service.loadJson(Held, &error), error);
    const QStringList before = users(service);

    if (!service.loadJson(json, &error)) {
        FUZZ_CHECK(!error.isEmpty(), QString());
        FUZZ_CHECK(users(service) == before, users(service).join(QLatin1Char(',')));
        return 0;
    }
    const QVector<Vorn::Sim::Account> accounts = service.accounts();
    for (const Vorn::Sim::Account& account : accounts)
        FUZZ_CHECK(!account.user.isEmpty(), QString());
    if (!accounts.isEmpty())
        FUZZ_CHECK(signInAnswered(service, accounts.first()), accounts.first().user);
    return 0;
}
