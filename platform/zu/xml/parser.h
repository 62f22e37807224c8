#pragma once

#include "zu/bytes.h"
#include "zu/xml/element.h"

#include <QString>

namespace Zu {
namespace Xml {

// Parses a whole XML document (QXmlStreamReader) into a tree of elements. Comments and
// processing instructions are skipped. Refused as malformed, besides what is not well-formed:
// a document type declaration (no entities of its own, no DTD) and elements nested deeper than
// MaxDepth.
class Parser
{
public:
    static constexpr int MaxDepth = 256;

    // Replaces the previous result. False for a malformed or empty document; root() is then
    // null and errorString() says why.
    bool parse(const Zu::Bytes& document);

    Element root() const { return m_Root; }
    QString errorString() const { return m_Error; }

private:
    Element m_Root;
    QString m_Error;
};

} // namespace Xml
} // namespace Zu
