#include "vorn/xmpp/stream_management_off.h"

#include <QDomElement>

namespace Vorn {
namespace Xmpp {

namespace {

const char* const StreamNamespace = "http://etherx.jabber.org/streams";

} // namespace

bool StreamManagementOff::handleStanza(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("features") || element.namespaceURI() != QLatin1String(StreamNamespace))
        return false;
    // The element is shared with the stream, which reads it after the extensions.
    QDomElement features = element;
    QDomElement offer = features.firstChildElement(QStringLiteral("sm"));
    while (!offer.isNull()) {
        const QDomElement next = offer.nextSiblingElement(QStringLiteral("sm"));
        if (offer.namespaceURI().startsWith(QLatin1String("urn:xmpp:sm:")))
            features.removeChild(offer);
        offer = next;
    }
    return false;
}

} // namespace Xmpp
} // namespace Vorn
