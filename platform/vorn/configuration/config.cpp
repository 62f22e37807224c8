/*
 * Turns deciphered XML into a name and a table from id to text, all within the constructor, so
 * later reads are plain lookups. The constructor returns early on bad input and leaves the name
 * empty, which ConfigContainer::readConfigFile takes as the sign of failure.
 */
#include "vorn/configuration/config.h"

#include "zu/xml/parser.h"

namespace Vorn {
namespace Configuration {

namespace {

// The id attribute as a number, or -1 when it is not a plain decimal number.
int valueId(const Zu::Xml::Element& element)
{
    const QString text = BTQS(element.attribute(QSTB(QStringLiteral("id"))).value());
    // toInt() alone would also take a sign or surrounding blanks, as in "+5". Empty text passes
    // this loop and fails in toInt(), as does a number too large for int.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const int id = text.toInt(&ok);
    return ok ? id : -1;
}

} // namespace

Config::Config(const Zu::Bytes& xml, const QString& path)
    : m_Path(path)
{
    Zu::Xml::Parser parser;
    if (!parser.parse(xml))
        return;
    const Zu::Xml::Element root = parser.root();
    if (BTQS(root.name()) != QLatin1String("configuration"))
        return;
    const QString name = BTQS(root.attribute(QSTB(QStringLiteral("name"))).value());
    if (name.isEmpty())
        return;

    const Zu::Container::List<Zu::Xml::Element> children = root.Children();
    for (const Zu::Xml::Element& child : children) {
        if (BTQS(child.name()) != QLatin1String("value"))
            continue;
        const int id = valueId(child);
        if (id >= 0 && !m_Values.contains(id))
            m_Values.insert(id, BTQS(child.text()));
    }
    m_Name = name;
}

QVariant Config::value(int id) const
{
    const auto found = m_Values.constFind(id);
    return found == m_Values.constEnd() ? QVariant() : QVariant(*found);
}

} // namespace Configuration
} // namespace Vorn
