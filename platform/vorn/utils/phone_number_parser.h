#pragma once

#include <QString>

namespace Vorn {
namespace Utils {

// Typed or dialled text as calls use it. A telephone number may be written with blanks, dashes,
// dots, slashes and brackets; its callable form keeps a leading "+", the digits and the dial pad's
// "*" and "#". Anything else (an address, a name) is not a number.
class PhoneNumberParser
{
public:
    // The callable form of a number, or the text trimmed when it is no number.
    static QString normalizePhoneNumber(const QString& text);
    // A number in callable form: an optional leading "+", then 1 to 32 digits, "*" or "#", with
    // at least one digit.
    static bool isValidPhoneNumber(const QString& number);
    // What a call to the typed text dials: a number in callable form, else the trimmed text.
    static QString getCallableAddress(const QString& text);

private:
    PhoneNumberParser() = delete;
};

} // namespace Utils
} // namespace Vorn
