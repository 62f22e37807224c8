/*
 * Turns the attributes of one directory entry into a record by looking up each name in a fixed
 * table and keeping the first usable value for each member.
 */
#include "vorn/ldap/entry.h"

#include <QHash>

namespace Vorn {
namespace Ldap {

namespace {

// LDAP attributes and the record names they become.
const QHash<QByteArray, QString>& attributeNames()
{
    // Keys are lower case because entryRecord() lowers a name before the lookup; a key with a
    // capital would never be found.
    static const QHash<QByteArray, QString> names {
        {"cn", QStringLiteral("displayName")},
        {"givenname", QStringLiteral("firstName")},
        {"sn", QStringLiteral("lastName")},
        {"telephonenumber", QStringLiteral("phone")},
        {"uid", QStringLiteral("uid")},
        {"mail", QStringLiteral("mail")},
        {"title", QStringLiteral("title")},
        {"ou", QStringLiteral("department")},
        {"departmentnumber", QStringLiteral("department")},
        {"l", QStringLiteral("l")},
        {"st", QStringLiteral("st")},
        {"postalcode", QStringLiteral("postalcode")},
        {"street", QStringLiteral("streetaddress")},
        {"c", QStringLiteral("country")},
        {"mobile", QStringLiteral("mobile")},
        {"homephone", QStringLiteral("homephone")},
        {"pager", QStringLiteral("pager")},
        {"labeleduri", QStringLiteral("web")},
    };
    return names;
}

} // namespace

QVariantMap entryRecord(const QList<Attribute>& attributes)
{
    QVariantMap record;
    for (const Attribute& attribute : attributes) {
        const QString name = attributeNames().value(attribute.name.toLower());
        // An unknown name looks up as an empty string. An attribute without values does not claim
        // its member: an empty ou followed by departmentNumber "42" gives department "42", while
        // two filled ones leave the first.
        if (name.isEmpty() || attribute.values.isEmpty() || record.contains(name))
            continue;
        // Sized: a value's NUL is text like any other character.
        const QByteArray& value = attribute.values.first();
        record.insert(name, QString::fromUtf8(value.constData(), value.size()));
    }
    return record;
}

} // namespace Ldap
} // namespace Vorn
