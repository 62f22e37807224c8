#pragma once

#include "vorn/controllers/search/contact_search_data.h"

#include <QByteArray>
#include <QList>

namespace Vorn {
namespace Controllers {
namespace Search {

// One attribute of a directory entry as the server sent it: its name and its values, in order.
// Values may hold any byte, NUL included.
struct LdapAttribute
{
    QByteArray name;
    QList<QByteArray> values;
};

// The search result an entry's attributes make. An attribute's name, in any letter case, picks the
// result's member (cn the display name, givenName the first name, sn the last name,
// telephoneNumber the phone, uid, and mail, title, ou or departmentNumber, l, st, postalCode,
// street, c, mobile, homePhone, pager and labeledURI as additional data); its first value, read as
// UTF-8, is that member's text as it is. The first attribute to name a member wins; other
// attributes are left out.
ContactSearchResult ldapEntryResult(const QList<LdapAttribute>& attributes);

} // namespace Search
} // namespace Controllers
} // namespace Vorn
