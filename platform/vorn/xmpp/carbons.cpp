/*
 * Recognises a carbon copy in a raw stanza and unpacks the message inside: read() finds the
 * wrapper, checks the sender, then parses the forwarded message.
 */
#include "vorn/xmpp/carbons.h"

namespace Vorn {
namespace Xmpp {
namespace Carbons {

const char* const Namespace = "urn:xmpp:carbons:2";

namespace {

const QString ForwardNs = QStringLiteral("urn:xmpp:forward:0");

// Looks at direct children only, skipping those of the same name in another namespace. A null
// parent gives a null result, so lookups can be chained.
QDomElement child(const QDomElement& parent, const QString& name, const QString& xmlns)
{
    for (QDomElement element = parent.firstChildElement(name); !element.isNull();
         element = element.nextSiblingElement(name)) {
        if (element.namespaceURI() == xmlns)
            return element;
    }
    return QDomElement();
}

} // namespace

Copy read(const QDomElement& stanza, const QString& ownBareJid)
{
    Copy copy;
    if (stanza.tagName() != QLatin1String("message"))
        return copy;
    const QString xmlns = QLatin1String(Namespace);
    QDomElement wrapper = child(stanza, QStringLiteral("sent"), xmlns);
    const bool sent = !wrapper.isNull();
    if (!sent)
        wrapper = child(stanza, QStringLiteral("received"), xmlns);
    if (wrapper.isNull())
        return copy;
    // The server sends copies from the account's bare JID; a resource or another account did not.
    if (stanza.attribute(QStringLiteral("from")).trimmed().toLower() != ownBareJid) {
        // Decided before unwrapping, so the inner message is not parsed. Only the stanza's side is
        // lowered, hence ownBareJid must already be in lower case.
        copy.kind = Copy::Forged;
        return copy;
    }
    const QDomElement message
        = child(wrapper, QStringLiteral("forwarded"), ForwardNs).firstChildElement(QStringLiteral("message"));
    // A wrapper without a forwarded message counts as no copy: kind is still None.
    if (message.isNull())
        return copy;
    copy.kind = sent ? Copy::Sent : Copy::Received;
    copy.message.parse(message);
    return copy;
}

} // namespace Carbons
} // namespace Xmpp
} // namespace Vorn
