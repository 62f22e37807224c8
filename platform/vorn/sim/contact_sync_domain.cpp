#include "vorn/sim/contact_sync_domain.h"

#include "vorn/contacts/properties.h"
#include "vorn/sim/fixture_records.h"

#include <QJsonArray>

namespace Vorn {
namespace Sim {

using Contacts::ContactRecord;
using Contacts::Properties;

namespace {

// How two values of a key are the same.
QString comparable(int key, const QVariant& value)
{
    const QString text = value.toString().trimmed();
    if (key == Properties::ImAddress)
        return Contacts::bareAddress(text);
    if (!Properties::phoneKeys().contains(key))
        return text.toLower();
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() || (c == QLatin1Char('+') && digits.isEmpty()))
            digits.append(c);
    }
    return digits;
}

bool matches(const ContactRecord& entry, const QMap<int, QString>& wanted)
{
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (comparable(it.key(), entry.properties.value(it.key())) == it.value())
            return true;
    }
    return false;
}

} // namespace

ContactSyncDomain::ContactSyncDomain(Service& service)
    : Domain(service)
{
}

QList<Request::Kind> ContactSyncDomain::kinds() const
{
    return {Request::SyncContact};
}

QList<int> ContactSyncDomain::matchKeys()
{
    return {Properties::ImAddress, Properties::Email, Properties::WorkPhone, Properties::Extension,
        Properties::MobilePhone, Properties::PersonalPhone};
}

bool ContactSyncDomain::readAccount(const QString& user, const QJsonObject& account, QString*)
{
    QList<ContactRecord> entries;
    int nextId = 1;
    for (const QJsonValue& value : account.value(QLatin1String("directory")).toArray()) {
        if (std::optional<ContactRecord> entry = contactFromJson(value.toObject(), nextId, nullptr)) {
            entries.append(*entry);
            nextId = qMax(nextId, entry->id + 1);
        }
    }
    m_Entries.insert(user, entries);
    return true;
}

Domain::Answer ContactSyncDomain::handle(const QString& user, const Request& request)
{
    if (request.kind != Request::SyncContact)
        return Domain::handle(user, request);
    const int key = request.payload.value(QStringLiteral("key")).toInt();
    const QMap<int, QVariant> properties
        = Contacts::propertiesFromVariantMap(request.payload.value(QStringLiteral("properties")).toMap());
    QMap<int, QString> wanted;
    for (int candidate : matchKeys()) {
        if (key != 0 && candidate != key)
            continue;
        const QString value = comparable(candidate, properties.value(candidate));
        if (!value.isEmpty())
            wanted.insert(candidate, value);
    }
    if (wanted.isEmpty())
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("nothing to match on"))};
    QList<ContactRecord> found;
    for (const ContactRecord& entry : m_Entries.value(accountUser(user))) {
        if (matches(entry, wanted))
            found.append(entry);
    }
    if (found.isEmpty())
        return {QVariant(), RequestError(RequestError::NotFound)};
    const QVariantMap result {{QStringLiteral("matches"), found.size()},
        {QStringLiteral("properties"), Contacts::propertiesToVariantMap(found.first().properties)}};
    return {result, RequestError()};
}

void ContactSyncDomain::fillSignIn(const QString&, SignInResult&) const { }

QList<ContactRecord> ContactSyncDomain::entries(const QString& user) const
{
    return m_Entries.value(accountUser(user));
}

void ContactSyncDomain::setEntries(const QString& user, const QList<ContactRecord>& entries)
{
    m_Entries.insert(accountUser(user), entries);
}

} // namespace Sim
} // namespace Vorn
