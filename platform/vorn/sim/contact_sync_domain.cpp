/*
 * Finds the directory people who match a contact and answers with their number and the first one's
 * properties. The handler reduces the contact's values to comparable texts by key, turns each
 * person into a contact record and keeps those with at least one equal text. Both sides go through
 * the same normalisation, so a change to it affects them alike. No account data is kept here,
 * which is why reading an account and filling the sign-in do nothing.
 */
#include "vorn/sim/contact_sync_domain.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/sim/directory_domain.h"
#include "vorn/sim/domain_host.h"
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
    // A plus counts only before the first digit: "+49 (30) 12" becomes "+493012", and "030/12+3"
    // becomes "030123". Prefixes are not converted, so "+4930" and "030" stay different.
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() || (c == QLatin1Char('+') && digits.isEmpty()))
            digits.append(c);
    }
    return digits;
}

// A person of the directory (see DirectoryDomain) as the contact that stands for them.
ContactRecord contactOf(const QVariantMap& person)
{
    static const QList<QPair<QLatin1String, int>> keys {{QLatin1String("displayName"), Properties::DisplayName},
        {QLatin1String("firstName"), Properties::FirstName}, {QLatin1String("lastName"), Properties::LastName},
        {QLatin1String("jid"), Properties::ImAddress}, {QLatin1String("mail"), Properties::Email},
        {QLatin1String("phone"), Properties::WorkPhone}, {QLatin1String("extension"), Properties::Extension},
        {QLatin1String("mobile"), Properties::MobilePhone}, {QLatin1String("title"), Properties::Title},
        {QLatin1String("department"), Properties::Department}, {QLatin1String("street"), Properties::Street},
        {QLatin1String("l"), Properties::City}, {QLatin1String("postalCode"), Properties::PostalCode},
        {QLatin1String("country"), Properties::Country}, {QLatin1String("web"), Properties::WebAddress}};
    ContactRecord record;
    for (const auto& key : keys) {
        const QString value = person.value(key.first).toString();
        // An empty member leaves its key out, so the answer carries no blank properties for the
        // client to take over.
        if (!value.isEmpty())
            record.properties.insert(key.second, value);
    }
    return record;
}

// One equal key is enough. The wanted texts are already comparable and not empty, so a key the
// entry lacks, which reads as empty, cannot match.
bool matches(const ContactRecord& entry, const QMap<int, QString>& wanted)
{
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (comparable(it.key(), entry.properties.value(it.key())) == it.value())
            return true;
    }
    return false;
}

} // namespace

ContactSyncDomain::ContactSyncDomain(DomainHost& host)
    : Domain(host)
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

bool ContactSyncDomain::readAccount(const QString&, const QJsonObject&, QString*)
{
    return true;
}

Domain::Answer ContactSyncDomain::handle(const QString& user, const Request& request)
{
    if (request.kind != Request::SyncContact)
        return Domain::handle(user, request);
    // A missing key reads as 0, which means matching on every key the contact has a value for.
    const int key = request.payload.value(QStringLiteral("key")).toInt();
    const QMap<int, QVariant> properties
        = Contacts::propertiesFromVariantMap(request.payload.value(QStringLiteral("properties")).toMap());
    QMap<int, QString> wanted;
    for (int candidate : matchKeys()) {
        // A key outside matchKeys() skips every candidate, leaves the map empty and so ends as
        // Refused.
        if (key != 0 && candidate != key)
            continue;
        const QString value = comparable(candidate, properties.value(candidate));
        if (!value.isEmpty())
            wanted.insert(candidate, value);
    }
    if (wanted.isEmpty())
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("nothing to match on"))};
    // The matches keep the directory's order, which decides whose properties are answered: with
    // three matches the client gets the number 3 and the properties of the first.
    QList<ContactRecord> found;
    for (const QVariantMap& person : host().directory().entries(user)) {
        const ContactRecord entry = contactOf(person);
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

} // namespace Sim
} // namespace Vorn
