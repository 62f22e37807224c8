/*
 * Turns typed text into a dialable number in one pass, or hands it back trimmed when a character
 * does not fit, and checks numbers already in that form.
 */
#include "vorn/utils/phone_number_parser.h"

namespace Vorn {
namespace Utils {

namespace {

constexpr int MaxDialledLength = 32;

bool isDialChar(QChar c)
{
    return c.isDigit() || c == QLatin1Char('*') || c == QLatin1Char('#');
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')
        || c == QLatin1Char('(') || c == QLatin1Char(')');
}

} // namespace

QString PhoneNumberParser::normalizePhoneNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString number;
    bool digit = false;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // A plus sign counts only as the first character; a later one is neither dial character
        // nor separator, so the whole text is returned trimmed. "+49 (89) 12-3" becomes
        // "+4989123".
        if (c == QLatin1Char('+') && i == 0)
            number.append(c);
        else if (isDialChar(c)) {
            number.append(c);
            digit = digit || c.isDigit();
        } else if (!isSeparator(c))
            return trimmed;
    }
    // Without a digit, text such as "*#" or "( )" stays as typed.
    return digit ? number : trimmed;
}

bool PhoneNumberParser::isValidPhoneNumber(const QString& number)
{
    // The plus sign is left out of the length, so "+" alone has length 0 and fails.
    const int start = number.startsWith(QLatin1Char('+')) ? 1 : 0;
    const int length = number.size() - start;
    if (length < 1 || length > MaxDialledLength)
        return false;
    bool digit = false;
    for (int i = start; i < number.size(); ++i) {
        if (!isDialChar(number.at(i)))
            return false;
        digit = digit || number.at(i).isDigit();
    }
    return digit;
}

QString PhoneNumberParser::getCallableAddress(const QString& text)
{
    return normalizePhoneNumber(text);
}

} // namespace Utils
} // namespace Vorn
