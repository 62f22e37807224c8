#pragma once

#include "zu/bytes.h"
#include "zu/container/list.h"
#include "zu/xml/attribute.h"

#include <memory>

namespace Zu {
namespace Xml {

class Parser;

// One element of a parsed document. A cheap handle: copies share the element, which never
// changes once the parser has handed it out. A default-constructed element is null and has no
// name, text, attributes or children.
class Element
{
public:
    Element() = default;

    bool isNull() const { return !m_Data; }
    // The qualified name as written, UTF-8.
    Zu::Bytes name() const;
    // The character data directly inside this element (not its children's), concatenated and
    // exactly as written: white space is kept, entities and CDATA sections resolved. UTF-8.
    Zu::Bytes text() const;
    // The child elements in document order.
    Zu::Container::List<Element> Children() const;
    // The attribute with this qualified name, or the null attribute.
    Attribute attribute(const Zu::Bytes& name) const;

private:
    friend class Parser;
    struct Data;

    explicit Element(const Zu::Bytes& name);
    void addAttribute(const Attribute& attribute);
    void appendText(const QString& text);
    void appendChild(const Element& child);
    void finish();

    std::shared_ptr<Data> m_Data;
};

} // namespace Xml
} // namespace Zu
