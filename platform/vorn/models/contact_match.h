#pragma once

#include <QString>

namespace Vorn {
namespace Contacts {
class IContact;
}

namespace Models {

// How the search field finds a contact: the text is looked for as typed, never as a pattern, in
// the contact's name, first and last name, IM address, e-mail address and telephone numbers.
class ContactMatch
{
public:
    // The first of those values that holds the text; a null string when none does. An empty text
    // is found in every contact (an empty, not null, result).
    static QString hit(const Vorn::Contacts::IContact* contact, const QString& text, Qt::CaseSensitivity cs);
};

} // namespace Models
} // namespace Vorn
