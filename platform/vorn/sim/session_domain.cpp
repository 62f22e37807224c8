/*
 * Simulates the sign-in side of a server and the up or down state of each user's sub-sessions.
 * checkSignIn judges a password or ticket, ticketFor issues or reuses the ticket, and fillSignIn
 * describes the account and its sub-sessions. The down set, the stopped set and the tickets use
 * the account's own spelling of the user, so incoming names go through find or accountUser first.
 * Requests and test controls edit the two sets through changeSubSession, which tells connections
 * only when the combined state flips.
 */
#include "vorn/sim/session_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/backend/sub_session_type.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace Vorn {
namespace Sim {

SessionDomain::SessionDomain(DomainHost& host)
    : Domain(host)
{
}

namespace {

// Doubles as the validity check for a type: null means it is unknown, so callers with an outside
// number must test the result before making a string of it.
const char* serviceOf(int type)
{
    switch (type) {
    case Backend::SubSessionType::Sip:
        return "sip";
    case Backend::SubSessionType::Xmpp:
        return "xmpp";
    case Backend::SubSessionType::Ivq:
        return "ivq";
    default:
        return nullptr;
    }
}

// The login URL wins, then the part of the user name after the first '@', then localhost. With no
// login URL, user "ann@Lab" gives "lab", so Sip yields "sip.lab" and Ivq plain "lab".
QString hostOf(const Account& account, int type)
{
    QString host = QUrl(account.loginUrl).host();
    if (host.isEmpty())
        host = account.user.section(QLatin1Char('@'), 1).toLower();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    switch (type) {
    case Backend::SubSessionType::Sip:
        return QStringLiteral("sip.") + host;
    case Backend::SubSessionType::Xmpp:
        return QStringLiteral("xmpp.") + host;
    default:
        return host;
    }
}

} // namespace

QList<Request::Kind> SessionDomain::kinds() const
{
    return {Request::StopSubSession, Request::StartSubSession};
}

// The facade reads these members itself (Account::fromJson): they name the user first.
bool SessionDomain::readAccount(const QString&, const QJsonObject&, QString*)
{
    return true;
}

void SessionDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const Account* account = find(user);
    if (!account)
        return;
    result.user = account->user;
    result.displayName = account->displayName;
    result.services = account->services;
    const QSet<int> stopped = m_Stopped.value(account->user);
    // A stopped sub-session is reported as down too, so the client finds in subSessionsDown
    // whatever is not up, and in subSessionsStopped the part the user chose.
    result.subSessionsDown = (m_Down.value(account->user) + stopped).values();
    // QSet has no stable order; sorting makes the result the same on each run.
    std::sort(result.subSessionsDown.begin(), result.subSessionsDown.end());
    result.subSessionsStopped = stopped.values();
    std::sort(result.subSessionsStopped.begin(), result.subSessionsStopped.end());
    for (int type : {Backend::SubSessionType::Sip, Backend::SubSessionType::Xmpp, Backend::SubSessionType::Ivq}) {
        if (account->hasService(QString::fromLatin1(serviceOf(type))))
            result.subSessionHosts.insert(type, hostOf(*account, type));
    }
}

Domain::Answer SessionDomain::handle(const QString& user, const Request& request)
{
    const Account* account = find(user);
    bool known = false;
    // The flag tells a missing or non-numeric type from a real 0, which toInt alone would return
    // for both.
    const int type = request.payload.value(QStringLiteral("type")).toInt(&known);
    const char* service = known ? serviceOf(type) : nullptr;
    if (!account || !service || !account->hasService(QString::fromLatin1(service)))
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no such sub-session"))};
    const bool stop = request.kind == Request::StopSubSession;
    const QString name = account->user;
    // Capturing name by reference holds because changeSubSession runs the function before it
    // returns.
    changeSubSession(name, type, [this, &name, type, stop] {
        if (stop) {
            m_Stopped[name].insert(type);
        } else {
            // Starting clears both sets, so it also brings up a sub-session that a test took down.
            m_Stopped[name].remove(type);
            m_Down[name].remove(type);
        }
    });
    return {type, RequestError()};
}

const Account* SessionDomain::find(const QString& user) const
{
    for (const Account& account : m_Accounts) {
        if (account.isUser(user))
            return &account;
    }
    return nullptr;
}

QString SessionDomain::accountUser(const QString& user) const
{
    const Account* account = find(user);
    return account ? account->user : QString();
}

bool SessionDomain::isServed(const QString& address) const
{
    return std::any_of(m_Accounts.begin(), m_Accounts.end(),
        [&address](const Account& account) { return account.isServedAt(address); });
}

RequestError SessionDomain::checkSignIn(const Request& request, const QString& secret, const QString& address) const
{
    const Account* account = find(request.payload.value(QStringLiteral("user")).toString());
    const bool reconnection = request.payload.value(QStringLiteral("reconnection")).toBool();
    // A reconnection is matched against the tickets only, a first sign-in against the password
    // only; neither secret works in place of the other.
    const bool known = account
        && (reconnection ? !secret.isEmpty() && m_Tickets.value(secret) == account->user : account->password == secret);
    if (!known || !account->isServedAt(address))
        return RequestError(RequestError::AuthenticationFailed);
    const QString configName = request.payload.value(QStringLiteral("configName")).toString();
    // Checked after the secret and address, so a wrong configuration shows only to a client that
    // has otherwise passed. An account without a config accepts whatever name is sent.
    if (!account->config.isEmpty() && account->config != configName)
        return RequestError(RequestError::ConfigurationError);
    return RequestError();
}

// Call this only for a sign-in that checkSignIn accepted: on a reconnection the secret is returned
// as the ticket without another look at it.
QString SessionDomain::ticketFor(const Request& request, const QString& secret)
{
    if (request.payload.value(QStringLiteral("reconnection")).toBool())
        return secret;
    QByteArray random(16, '\0');
    // The 16 bytes are filled as four 32-bit words, and their hex form makes a ticket of 32
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    const QString ticket = QString::fromLatin1(random.toHex());
    m_Tickets.insert(ticket, accountUser(request.payload.value(QStringLiteral("user")).toString()));
    return ticket;
}

void SessionDomain::revokeTickets(const QString& user)
{
    const QString name = accountUser(user);
    for (auto it = m_Tickets.begin(); it != m_Tickets.end();)
        it = it.value() == name ? m_Tickets.erase(it) : std::next(it);
}

void SessionDomain::keepTickets(const SessionDomain& previous)
{
    for (auto it = previous.m_Tickets.begin(); it != previous.m_Tickets.end(); ++it) {
        // Resolving the name again follows a changed spelling in the new fixture and drops tickets
        // of users it no longer has.
        const QString name = accountUser(it.value());
        if (!name.isEmpty())
            m_Tickets.insert(it.key(), name);
    }
}

bool SessionDomain::changeCredentials(const QString& user, const QString& newPassword)
{
    for (Account& account : m_Accounts) {
        if (account.isUser(user)) {
            account.password = newPassword;
            // Password and tickets change before the connections are closed, so a client that
            // reconnects on the close finds its old ticket gone.
            revokeTickets(account.user);
            host().closeSignedIn(account.user, Connection::CredentialsChanged);
            return true;
        }
    }
    return false;
}

bool SessionDomain::isPassword(const QString& user, const QString& password) const
{
    const Account* account = find(user);
    return account && account->password == password;
}

bool SessionDomain::setPassword(const QString& user, const QString& newPassword)
{
    for (Account& account : m_Accounts) {
        if (account.isUser(user)) {
            // Tickets are compared by user, not by password, so those already issued still sign in
            // after this.
            account.password = newPassword;
            return true;
        }
    }
    return false;
}

bool SessionDomain::setSubSessionUp(const QString& user, int type, bool up)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || !serviceOf(type))
        return false;
    changeSubSession(name, type, [this, &name, type, up] {
        if (up) {
            m_Down[name].remove(type);
            m_Stopped[name].remove(type);
        } else {
            // Only the down set grows here; the stopped set is left to the user's own requests,
            // which keeps isSubSessionStopped apart from a test's outage.
            m_Down[name].insert(type);
        }
    });
    return true;
}

bool SessionDomain::isSubSessionUp(const QString& user, int type) const
{
    const QString name = accountUser(user);
    // A user without an entry counts as up, since value() gives an empty set and adds nothing to
    // the hash.
    return !m_Down.value(name).contains(type) && !m_Stopped.value(name).contains(type);
}

bool SessionDomain::isSubSessionStopped(const QString& user, int type) const
{
    return m_Stopped.value(accountUser(user)).contains(type);
}

// Compares the state before and after instead of trusting the request. If a test took Sip down and
// the user then stops it, it is down both times, so nothing is told, though the stopped set has
// changed.
void SessionDomain::changeSubSession(const QString& name, int type, const std::function<void()>& change)
{
    const bool wasUp = isSubSessionUp(name, type);
    change();
    const bool up = isSubSessionUp(name, type);
    if (up != wasUp)
        tell(name, [type, up](Connection* connection) { emit connection->subSessionChanged(type, up); });
}

} // namespace Sim
} // namespace Vorn
