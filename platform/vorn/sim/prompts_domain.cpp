/*
 * Schedules up to three timed prompts when an account signs in, and records what the client
 * reports back. readAccount turns the fixture into a plan, and fillSignIn starts a timer per
 * planned part the first time the account signs in. When a timer fires, the code polls until the
 * user is signed in, then calls a prompt method through the host, which emits a signal on the
 * user's connections. Answers and connectivity reports take a separate path through handle into
 * maps that the two lookup methods read.
 */
#include "vorn/sim/prompts_domain.h"

#include "vorn/backend/utils/web_address.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("prompts");
// Together these bound the wait: one check at once, then up to 100 more at 50 ms steps, so about
// 5000 ms before realMs converts the delays. After that the prompt is dropped.
constexpr int SignInWaitMs = 50;
constexpr int SignInWaitTries = 100;

// The user argument must already be an account name, because the other side of the comparison is
// mapped through accountUser and this side isn't.
bool isSignedIn(const DomainHost& host, const QString& user)
{
    const QStringList users = host.signedInUsers();
    for (const QString& signedIn : users) {
        if (host.accountUser(signedIn) == user)
            return true;
    }
    return false;
}

// The host outlives the domains; alive says whether it is still there.
struct HostGuard
{
    DomainHost* host;
    QPointer<QObject> alive;
};

// The sign-in that scheduled the prompt is answered after the service's latency: wait for it.
void tellWhenSignedIn(const HostGuard& guard, const QString& user, const std::function<void()>& event, int triesLeft)
{
    // Tested before guard.host is touched, since the raw pointer can't tell that the host is gone.
    if (!guard.alive)
        return;
    if (isSignedIn(*guard.host, user)) {
        event();
        return;
    }
    // A retry runs as a fresh timer with one try less, so the event loop stays free between
    // checks.
    if (triesLeft > 0)
        QTimer::singleShot(guard.host->realMs(SignInWaitMs), guard.alive,
            [guard, user, event, triesLeft] { tellWhenSignedIn(guard, user, event, triesLeft - 1); });
}

void schedule(DomainHost* host, const QString& user, int afterMs, const std::function<void()>& event)
{
    // A part left out of the fixture still has the -1 of Timed and starts no timer.
    if (afterMs < 0)
        return;
    const HostGuard guard {host, host->timerContext()};
    QTimer::singleShot(host->realMs(afterMs), guard.alive,
        [guard, user, event] { tellWhenSignedIn(guard, user, event, SignInWaitTries); });
}

} // namespace

PromptsDomain::PromptsDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> PromptsDomain::kinds() const
{
    return {Request::AnswerDisclaimer, Request::ReportConnectivity};
}

bool PromptsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    if (!account.contains(Section))
        return true;
    const QJsonObject section = account.value(Section).toObject();
    Plan plan;
    const struct
    {
        const char* name;
        Timed* timed;
        bool needsUrl;
    } parts[] = {{"disclaimer", &plan.disclaimer, false}, {"newVersion", &plan.newVersion, true},
        {"connectivityTest", &plan.connectivityTest, true}};
    for (const auto& part : parts) {
        const QString name = QString::fromLatin1(part.name);
        if (!section.contains(name))
            continue;
        const QJsonObject object = section.value(name).toObject();
        // Clamping keeps a listed part apart from an absent one: a fixture value of -5 becomes 0
        // and fires without delay, where a negative value would switch the part off.
        part.timed->afterMs = qMax(0, object.value(QStringLiteral("afterMs")).toInt());
        part.timed->url = object.value(QStringLiteral("url")).toString();
        part.timed->mandatory = object.value(QStringLiteral("mandatory")).toBool();
        if (part.needsUrl && !Vorn::Utils::isWebAddress(QUrl(part.timed->url, QUrl::StrictMode))) {
            if (error)
                *error = QStringLiteral("account %1, %2.%3: url must be http or https").arg(user, Section, name);
            return false;
        }
    }
    // One bad url returns before this line, so no partly read plan is stored.
    m_Plans.insert(user, plan);
    return true;
}

Domain::Answer PromptsDomain::handle(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    if (request.kind == Request::AnswerDisclaimer) {
        const bool accepted = request.payload.value(QStringLiteral("accepted")).toBool();
        m_DisclaimerAnswers.insert(name, accepted);
        return {accepted, RequestError()};
    }
    if (request.kind == Request::ReportConnectivity) {
        Connectivity report;
        report.url = request.payload.value(QStringLiteral("url")).toString();
        report.ok = request.payload.value(QStringLiteral("ok")).toBool();
        report.proxy = request.payload.value(QStringLiteral("proxy")).toBool();
        m_Connectivity.insert(name, report);
        return {report.ok, RequestError()};
    }
    return Domain::handle(user, request);
}

void PromptsDomain::fillSignIn(const QString& user, SignInResult& /*result*/) const
{
    const QString name = accountUser(user);
    if (!m_Plans.contains(name) || m_Scheduled.contains(name))
        return;
    // Marked before the timers start, so a second sign-in doesn't repeat the prompts. The set is
    // mutable because this method is const.
    m_Scheduled.insert(name);
    const Plan plan = m_Plans.value(name);
    // The timers name the service, not this domain: loading a fixture replaces the domains.
    DomainHost* owner = &host();
    schedule(owner, name, plan.disclaimer.afterMs, [owner, name] { owner->prompts().requireDisclaimer(name); });
    schedule(owner, name, plan.newVersion.afterMs, [owner, name, plan] {
        owner->prompts().offerNewVersion(name, plan.newVersion.mandatory, plan.newVersion.url);
    });
    schedule(owner, name, plan.connectivityTest.afterMs,
        [owner, name, plan] { owner->prompts().requestConnectivityTest(name, plan.connectivityTest.url); });
}

void PromptsDomain::requireDisclaimer(const QString& user) const
{
    tell(user, [](Connection* connection) { emit connection->disclaimerRequired(); });
}

void PromptsDomain::offerNewVersion(const QString& user, bool mandatory, const QString& url) const
{
    tell(user, [mandatory, url](Connection* connection) { emit connection->newVersionAvailable(mandatory, url); });
}

void PromptsDomain::requestConnectivityTest(const QString& user, const QString& url) const
{
    tell(user, [url](Connection* connection) { emit connection->connectivityTestRequested(url); });
}

std::optional<bool> PromptsDomain::disclaimerAnswer(const QString& user) const
{
    const auto found = m_DisclaimerAnswers.constFind(accountUser(user));
    // An empty result means no answer yet, which a plain false would confuse with a refusal.
    if (found == m_DisclaimerAnswers.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<PromptsDomain::Connectivity> PromptsDomain::lastConnectivity(const QString& user) const
{
    const auto found = m_Connectivity.constFind(accountUser(user));
    if (found == m_Connectivity.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace Sim
} // namespace Vorn
