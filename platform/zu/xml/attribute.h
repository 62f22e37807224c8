#pragma once

#include "zu/bytes.h"

namespace Zu {
namespace Xml {

// One attribute of an element: qualified name and value as written, in UTF-8.
class Attribute
{
public:
    // The null attribute: what an element answers for a name it does not have.
    Attribute() = default;
    Attribute(const Zu::Bytes& name, const Zu::Bytes& value);

    bool isNull() const { return m_Null; }
    Zu::Bytes name() const { return m_Name; }
    // Empty for the null attribute.
    Zu::Bytes value() const { return m_Value; }

private:
    Zu::Bytes m_Name;
    Zu::Bytes m_Value;
    bool m_Null = true;
};

} // namespace Xml
} // namespace Zu
