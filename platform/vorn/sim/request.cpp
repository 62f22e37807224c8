/*
 * Finds a kind's name through Qt's meta-object; unlisted values give an empty string.
 */
#include "vorn/sim/request.h"

#include <QMetaEnum>

namespace Vorn {
namespace Sim {

QString Request::kindName(Kind kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(kind));
}

} // namespace Sim
} // namespace Vorn
