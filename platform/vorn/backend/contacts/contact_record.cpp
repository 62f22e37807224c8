/*
 * Turns contact properties into the text-keyed map a request payload carries and back, and reduces
 * IM addresses to one comparable form.
 */
#include "vorn/backend/contacts/contact_record.h"

#include "vorn/backend/contacts/properties.h"

namespace Vorn {
namespace Contacts {

QString ContactRecord::imAddress() const
{
    return properties.value(Properties::ImAddress).toString();
}

QVariantMap propertiesToVariantMap(const QMap<int, QVariant>& properties)
{
    QVariantMap map;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

QMap<int, QVariant> propertiesFromVariantMap(const QVariantMap& map)
{
    QMap<int, QVariant> properties;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool isNumber = false;
        const int key = it.key().toInt(&isNumber);
        // "20" becomes key 20; a name such as "phone" fails toInt and is dropped.
        if (isNumber)
            properties.insert(key, it.value());
    }
    return properties;
}

QString bareAddress(const QString& jid)
{
    // Cuts at the first slash, so "Ann@Host/Desk/2" gives "ann@host".
    return jid.section(QLatin1Char('/'), 0, 0).trimmed().toLower();
}

} // namespace Contacts
} // namespace Vorn
