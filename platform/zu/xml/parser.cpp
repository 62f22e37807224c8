/*
 * Turns the reader's token stream into an element tree, using a stack of the elements still open.
 * A start tag links the new element to its parent and pushes it, character data goes to the top of
 * the stack, and an end tag finishes and pops that element. The root is published only after the
 * loop ends without an error, so a failed parse leaves no partial tree.
 */
#include "zu/xml/parser.h"

#include <QByteArray>
#include <QVector>
#include <QXmlStreamReader>

namespace Zu {
namespace Xml {

bool Parser::parse(const Zu::Bytes& document)
{
    m_Root = Element();
    m_Error.clear();

    // The reader keeps a pointer into this array while it runs; the bytes are not copied.
    const QByteArray data = QByteArray::fromRawData(document.data(), int(document.size()));
    QXmlStreamReader reader(data);
    Element root;
    QVector<Element> open;

    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            reader.raiseError(QStringLiteral("Document type declarations are not accepted"));
            break;
        case QXmlStreamReader::StartElement: {
            // With 256 elements open, the next start tag is refused; raising the error also ends
            // the loop.
            if (open.size() >= MaxDepth) {
                reader.raiseError(QStringLiteral("Elements nested too deeply"));
                break;
            }
            Element element(QSTB(reader.qualifiedName().toString()));
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.addAttribute(
                    Attribute(QSTB(attribute.qualifiedName().toString()), QSTB(attribute.value().toString())));
            // Linking before the content is read works because handles share one Data: what the
            // copy in open gains later shows in the parent's child too.
            if (open.isEmpty())
                root = element;
            else
                open.last().appendChild(element);
            open.append(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.last().finish();
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                open.last().appendText(reader.text().toString());
            break;
        default:
            break;
        }
    }

    if (reader.hasError()) {
        m_Error = QStringLiteral("%1 (line %2, column %3)")
                      .arg(reader.errorString())
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber());
        return false;
    }
    m_Root = root;
    return true;
}

} // namespace Xml
} // namespace Zu
