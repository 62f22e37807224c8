/*
 * Writes the iq's one child element: the stored name and default namespace, then whatever the
 * writer function adds; without a function the element stays empty.
 */
#include "vorn/xmpp/element_iq.h"

#include <QXmlStreamWriter>

namespace Vorn {
namespace Xmpp {

ElementIq::ElementIq(QXmppIq::Type type, const QString& to, const QString& name, const QString& xmlns, Writer content)
    : QXmppIq(type)
    , m_Name(name)
    , m_Xmlns(xmlns)
    , m_Content(std::move(content))
{
    setTo(to);
}

void ElementIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writer->writeStartElement(m_Name);
    writer->writeDefaultNamespace(m_Xmlns);
    if (m_Content)
        m_Content(writer);
    writer->writeEndElement();
}

} // namespace Xmpp
} // namespace Vorn
