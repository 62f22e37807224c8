/*
 * Finds and strips invisible direction controls one UTF-16 unit at a time, which is enough because
 * the characters tested for all lie below U+10000.
 */
#include "vorn/backend/utils/text_direction.h"

#include <algorithm>

namespace Vorn {
namespace Utils {

bool isReorderingControl(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isDirectionMark(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C;
}

QString withoutReordering(const QString& text)
{
    // The usual text has none and goes back as an implicitly shared copy, without a new buffer.
    if (std::none_of(text.cbegin(), text.cend(), isReorderingControl))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isReorderingControl(c))
            kept.append(c);
    }
    return kept;
}

} // namespace Utils
} // namespace Vorn
