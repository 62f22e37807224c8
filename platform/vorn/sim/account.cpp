/*
 * Turns a fixture object into a checked account and answers questions about it. Reading stops at
 * the first bad member, so a caller gets either a complete account or none, with a reason. Login
 * addresses get the same clean-up when stored and when asked about, which lets isServedAt compare
 * them directly. The lookups work on the account's own members and change nothing.
 */
#include "vorn/sim/account.h"

#include "vorn/backend/contacts/properties.h"

#include <QJsonArray>

namespace Vorn {
namespace Sim {

namespace {

// Trimming comes first so that a blank after the last slash does not shield it: " host/login// "
// becomes "host/login". A lone "/" becomes empty, which isServedAt takes as any address.
QString normalisedAddress(const QString& address)
{
    QString result = address.trimmed();
    while (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

} // namespace

std::optional<Account> Account::fromJson(const QJsonObject& object, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    Account account;
    const QJsonValue user = object.value(QLatin1String("user"));
    const QJsonValue password = object.value(QLatin1String("password"));
    if (!user.isString() || user.toString().trimmed().isEmpty())
        return fail(QStringLiteral("an account without \"user\""));
    if (!password.isString())
        return fail(QStringLiteral("account %1 without \"password\"").arg(user.toString()));
    account.user = user.toString().trimmed();
    account.password = password.toString();

    // Absent members pass and read as empty text below, but a JSON null is refused because it is
    // neither undefined nor a string.
    for (const char* member : {"displayName", "loginUrl", "config"}) {
        const QJsonValue value = object.value(QLatin1String(member));
        if (!value.isUndefined() && !value.isString())
            return fail(QStringLiteral("account %1: \"%2\" is not a text").arg(account.user, QLatin1String(member)));
    }
    account.displayName = object.value(QLatin1String("displayName")).toString();
    account.loginUrl = normalisedAddress(object.value(QLatin1String("loginUrl")).toString());
    account.config = object.value(QLatin1String("config")).toString();

    const QJsonValue services = object.value(QLatin1String("services"));
    // A missing list means all three services, while an empty list means none.
    if (services.isUndefined()) {
        account.services = QStringList {QStringLiteral("sip"), QStringLiteral("xmpp"), QStringLiteral("ivq")};
    } else if (services.isArray()) {
        for (const QJsonValue& service : services.toArray())
            account.services.append(service.toString());
    } else {
        return fail(QStringLiteral("account %1: \"services\" is not a list").arg(account.user));
    }

    return account;
}

bool Account::isServedAt(const QString& address) const
{
    const QString wanted = normalisedAddress(address);
    return loginUrl.isEmpty() || wanted.isEmpty() || wanted.compare(loginUrl, Qt::CaseInsensitive) == 0;
}

Contacts::ContactRecord Account::ownContact() const
{
    Contacts::ContactRecord own;
    own.properties.insert(Contacts::Properties::DisplayName, displayName);
    own.properties.insert(Contacts::Properties::ImAddress, user);
    own.presenceState = presenceState;
    own.statusText = statusText;
    return own;
}

int Account::contactIndex(int id) const
{
    for (int i = 0; i < contacts.size(); ++i) {
        if (contacts.at(i).id == id)
            return i;
    }
    return -1;
}

bool Account::isUser(const QString& name) const
{
    // Only the argument needs trimming here, as fromJson has already trimmed the stored name.
    return user.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace Sim
} // namespace Vorn
