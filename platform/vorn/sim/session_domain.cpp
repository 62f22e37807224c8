#include "vorn/sim/session_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sim/service.h"

#include <QRandomGenerator>

#include <algorithm>

namespace Vorn {
namespace Sim {

SessionDomain::SessionDomain(Service& service)
    : Domain(service)
{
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
    result.subSessionsDown = m_Down.value(account->user).values();
    std::sort(result.subSessionsDown.begin(), result.subSessionsDown.end());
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
    const bool known = account
        && (reconnection ? !secret.isEmpty() && m_Tickets.value(secret) == account->user : account->password == secret);
    if (!known || !account->isServedAt(address))
        return RequestError(RequestError::AuthenticationFailed);
    const QString configName = request.payload.value(QStringLiteral("configName")).toString();
    if (!account->config.isEmpty() && account->config != configName)
        return RequestError(RequestError::ConfigurationError);
    return RequestError();
}

QString SessionDomain::ticketFor(const Request& request, const QString& secret)
{
    if (request.payload.value(QStringLiteral("reconnection")).toBool())
        return secret;
    QByteArray random(16, '\0');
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
            revokeTickets(account.user);
            service().closeSignedIn(account.user, Connection::CredentialsChanged);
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
            account.password = newPassword;
            return true;
        }
    }
    return false;
}

bool SessionDomain::setSubSessionUp(const QString& user, int type, bool up)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || type < Sessions::SubSession::SIP || type > Sessions::SubSession::IVQ)
        return false;
    QSet<int>& down = m_Down[name];
    if (up ? !down.remove(type) : down.contains(type))
        return true;
    if (!up)
        down.insert(type);
    tell(name, [type, up](Connection* connection) { emit connection->subSessionChanged(type, up); });
    return true;
}

bool SessionDomain::isSubSessionUp(const QString& user, int type) const
{
    return !m_Down.value(accountUser(user)).contains(type);
}

} // namespace Sim
} // namespace Vorn
