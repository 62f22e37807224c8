/*
 * Keeps an element's content behind a shared handle: the parser fills it through m_Data, and the
 * readers test that pointer first, so a null element answers with empty values.
 */
#include "zu/xml/element.h"

#include <QVector>

namespace Zu {
namespace Xml {

struct Element::Data
{
    Zu::Bytes name;
    Zu::Bytes text;
    QString pendingText;
    QVector<Attribute> attributes;
    Zu::Container::List<Element> children;
};

Element::Element(const Zu::Bytes& name)
    : m_Data(std::make_shared<Data>())
{
    m_Data->name = name;
}

Zu::Bytes Element::name() const
{
    return m_Data ? m_Data->name : Zu::Bytes();
}

Zu::Bytes Element::text() const
{
    return m_Data ? m_Data->text : Zu::Bytes();
}

Zu::Container::List<Element> Element::Children() const
{
    return m_Data ? m_Data->children : Zu::Container::List<Element>();
}

Attribute Element::attribute(const Zu::Bytes& name) const
{
    if (m_Data) {
        for (const Attribute& attribute : m_Data->attributes)
            if (attribute.name() == name)
                return attribute;
    }
    return Attribute();
}

// Needs a non-null element, as do the other methods that add content: m_Data is not tested.
void Element::addAttribute(const Attribute& attribute)
{
    m_Data->attributes.append(attribute);
}

void Element::appendText(const QString& text)
{
    m_Data->pendingText += text;
}

void Element::appendChild(const Element& child)
{
    m_Data->children.append(child);
}

// Character data may arrive in several pieces, so it is converted once here; until then text()
// stays empty.
void Element::finish()
{
    m_Data->text = QSTB(m_Data->pendingText);
    m_Data->pendingText.clear();
}

} // namespace Xml
} // namespace Zu
