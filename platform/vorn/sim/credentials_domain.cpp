/*
 * Keeps the days until each user's password expires and carries out password changes, while the
 * password itself stays with the session domain. m_DaysLeft links the methods: readAccount and
 * setDaysLeft fill it, daysLeft reads it for the status request, and a successful change or
 * clearDaysLeft takes the entry out. A missing entry means that the password does not expire.
 */
#include "vorn/sim/credentials_domain.h"

#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/session_domain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

const QString DaysLeftKey = QStringLiteral("passwordDaysLeft");

} // namespace

CredentialsDomain::CredentialsDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> CredentialsDomain::kinds() const
{
    return {Request::FetchCredentialsStatus, Request::ChangePassword};
}

bool CredentialsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    // An absent member is accepted and stores nothing, but an explicit null is neither undefined
    // nor a number and fails the account.
    const QJsonValue days = account.value(DaysLeftKey);
    if (days.isUndefined())
        return true;
    if (!days.isDouble()) {
        if (error)
            *error = QStringLiteral("account %1: %2 is not a number").arg(user, DaysLeftKey);
        return false;
    }
    m_DaysLeft.insert(user, days.toInt());
    return true;
}

Domain::Answer CredentialsDomain::handle(const QString& user, const Request& request)
{
    if (request.kind == Request::FetchCredentialsStatus) {
        const std::optional<int> days = daysLeft(user);
        // An empty QVariant says "does not expire", which keeps it apart from 0, the last day.
        return {days ? QVariant(*days) : QVariant(), RequestError()};
    }
    if (request.kind == Request::ChangePassword)
        return changePassword(user, QString());
    return Domain::handle(user, request);
}

Domain::Answer CredentialsDomain::handleWithSecret(const QString& user, const Request& request, const QString& secret)
{
    if (request.kind == Request::ChangePassword)
        return changePassword(user, secret);
    return handle(user, request);
}

Domain::Answer CredentialsDomain::changePassword(const QString& user, const QString& secret)
{
    // The secret is a JSON list such as ["old", "new"]. Text that does not parse gives an empty
    // list, so the size check below refuses it too.
    const QJsonArray passwords = QJsonDocument::fromJson(secret.toUtf8()).array();
    if (passwords.size() != 2 || !passwords.at(0).isString() || !passwords.at(1).isString())
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("Malformed password change"))};
    const QString oldPassword = passwords.at(0).toString();
    const QString newPassword = passwords.at(1).toString();
    // Checked before the two are compared, so a wrong old password answers AuthenticationFailed
    // even when the new one equals it.
    if (!host().sessions().isPassword(user, oldPassword))
        return {QVariant(), RequestError(RequestError::AuthenticationFailed, QStringLiteral("Wrong password"))};
    if (newPassword == oldPassword) {
        return {QVariant(),
            RequestError(RequestError::Refused, QStringLiteral("The new password must differ from the old one"))};
    }
    host().sessions().setPassword(user, newPassword);
    m_DaysLeft.remove(accountUser(user));
    return {QVariant(), RequestError()};
}

void CredentialsDomain::fillSignIn(const QString& /*user*/, SignInResult& /*result*/) const { }

std::optional<int> CredentialsDomain::daysLeft(const QString& user) const
{
    const auto found = m_DaysLeft.constFind(accountUser(user));
    return found == m_DaysLeft.cend() ? std::nullopt : std::optional<int>(*found);
}

bool CredentialsDomain::setDaysLeft(const QString& user, int days)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    m_DaysLeft.insert(name, days);
    // Sent under the account's spelling of the name; days is captured by value because the event
    // runs later.
    tell(name, [days](Connection* connection) { emit connection->credentialsDaysLeft(days); });
    return true;
}

bool CredentialsDomain::clearDaysLeft(const QString& user)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    m_DaysLeft.remove(name);
    return true;
}

} // namespace Sim
} // namespace Vorn
