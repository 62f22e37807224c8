#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantMap>

namespace Vorn {
namespace Ldap {

// One attribute of a directory entry as the server sent it: its name and its values, in order.
// Values may hold any byte, NUL included.
struct Attribute
{
    QByteArray name;
    QList<QByteArray> values;
};

// The directory record an entry's attributes make (Backend::DirectorySearch::answered). An
// attribute's name, in any letter case, picks the record's member (cn the display name, givenName the
// first name, sn the last name, telephoneNumber the phone, uid, and mail, title, ou or
// departmentNumber, l, st, postalCode, street, c, mobile, homePhone, pager and labeledURI under their
// record names); its first value, read as UTF-8, is that member's text as it is. The first attribute
// to name a member wins; other attributes are left out.
QVariantMap entryRecord(const QList<Attribute>& attributes);

} // namespace Ldap
} // namespace Vorn
