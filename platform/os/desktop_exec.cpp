/*
 * Builds the quoted argument in one pass over the input, so a backslash or '%' it adds is not
 * escaped a second time: 50%$x becomes "50%%\$x", and an empty argument becomes "".
 */
#include "os/desktop_exec.h"

namespace Os {

QString quoteExecArgument(const QString& argument)
{
    QString result;
    result.reserve(argument.size() + 2);
    result += QLatin1Char('"');
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            result += QLatin1Char('\\');
            result += c;
            break;
        case '%':
            result += QLatin1String("%%");
            break;
        default:
            result += c;
        }
    }
    result += QLatin1Char('"');
    return result;
}

} // namespace Os
