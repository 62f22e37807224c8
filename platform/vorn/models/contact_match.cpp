/*
 * Looks for a text in a contact's values and returns the first value that contains it. Callers
 * must test the result with isNull(), since isEmpty() would also take the match of an empty text
 * for a miss.
 */
#include "vorn/models/contact_match.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/icontact.h"

namespace Vorn {
namespace Models {

QString ContactMatch::hit(const Contacts::IContact* contact, const QString& text, Qt::CaseSensitivity cs)
{
    if (!contact)
        return QString();
    if (text.isEmpty())
        return QStringLiteral("");
    // The order decides which value is returned: a text found in both name and number gives the
    // name.
    QStringList values {contact->getUiName()};
    for (int key : {Contacts::Properties::FirstName, Contacts::Properties::LastName, Contacts::Properties::ImAddress,
             Contacts::Properties::Email})
        values.append(contact->getPropertyValue(key).toString());
    for (int key : Contacts::Properties::phoneKeys())
        values.append(contact->getPropertyValue(key).toString());
    for (const QString& value : qAsConst(values)) {
        if (value.contains(text, cs))
            return value;
    }
    return QString();
}

} // namespace Models
} // namespace Vorn
