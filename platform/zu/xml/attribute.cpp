/*
 * Builds non-null attributes; an empty name or value still counts as present.
 */
#include "zu/xml/attribute.h"

namespace Zu {
namespace Xml {

Attribute::Attribute(const Zu::Bytes& name, const Zu::Bytes& value)
    : m_Name(name)
    , m_Value(value)
    , m_Null(false)
{
}

} // namespace Xml
} // namespace Zu
