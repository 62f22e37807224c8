#include "vorn/xmpp/unread_payload.h"

#include "vorn/xmpp/stanza_scanner.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QXmppElement.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>

namespace Vorn {
namespace Xmpp {

namespace {

// Every namespace QXmpp 1.4 knows, and those the program's own handlers read.
const QSet<QString>& readNamespaces()
{
    static const QSet<QString> read = {
        // QXmpp 1.4
        QStringLiteral("eu.siacs.conversations.axolotl"),
        QStringLiteral("http://jabber.org/features/compress"),
        QStringLiteral("http://jabber.org/features/iq-auth"),
        QStringLiteral("http://jabber.org/features/iq-register"),
        QStringLiteral("http://jabber.org/protocol/activity"),
        QStringLiteral("http://jabber.org/protocol/address"),
        QStringLiteral("http://jabber.org/protocol/bytestreams"),
        QStringLiteral("http://jabber.org/protocol/caps"),
        QStringLiteral("http://jabber.org/protocol/chatstates"),
        QStringLiteral("http://jabber.org/protocol/compress"),
        QStringLiteral("http://jabber.org/protocol/disco#info"),
        QStringLiteral("http://jabber.org/protocol/disco#items"),
        QStringLiteral("http://jabber.org/protocol/feature-neg"),
        QStringLiteral("http://jabber.org/protocol/ibb"),
        QStringLiteral("http://jabber.org/protocol/muc"),
        QStringLiteral("http://jabber.org/protocol/muc#admin"),
        QStringLiteral("http://jabber.org/protocol/muc#owner"),
        QStringLiteral("http://jabber.org/protocol/muc#user"),
        QStringLiteral("http://jabber.org/protocol/pubsub"),
        QStringLiteral("http://jabber.org/protocol/rsm"),
        QStringLiteral("http://jabber.org/protocol/si"),
        QStringLiteral("http://jabber.org/protocol/si/profile/file-transfer"),
        QStringLiteral("http://jabber.org/protocol/xhtml-im"),
        QStringLiteral("http://www.w3.org/1999/xhtml"),
        QStringLiteral("jabber:client"),
        QStringLiteral("jabber:iq:auth"),
        QStringLiteral("jabber:iq:private"),
        QStringLiteral("jabber:iq:register"),
        QStringLiteral("jabber:iq:roster"),
        QStringLiteral("jabber:iq:rpc"),
        QStringLiteral("jabber:iq:version"),
        QStringLiteral("jabber:x:conference"),
        QStringLiteral("jabber:x:data"),
        QStringLiteral("jabber:x:delay"),
        QStringLiteral("jabber:x:encrypted"),
        QStringLiteral("jabber:x:oob"),
        QStringLiteral("storage:bookmarks"),
        QStringLiteral("storage:rosternotes"),
        QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas"),
        QStringLiteral("urn:xmpp:archive"),
        QStringLiteral("urn:xmpp:attention:0"),
        QStringLiteral("urn:xmpp:bob"),
        QStringLiteral("urn:xmpp:captcha"),
        QStringLiteral("urn:xmpp:carbons:2"),
        QStringLiteral("urn:xmpp:chat-markers:0"),
        QStringLiteral("urn:xmpp:delay"),
        QStringLiteral("urn:xmpp:eme:0"),
        QStringLiteral("urn:xmpp:fallback:0"),
        QStringLiteral("urn:xmpp:forward:0"),
        QStringLiteral("urn:xmpp:hints"),
        QStringLiteral("urn:xmpp:http:upload:0"),
        QStringLiteral("urn:xmpp:idle:1"),
        QStringLiteral("urn:xmpp:jingle:1"),
        QStringLiteral("urn:xmpp:mam:2"),
        QStringLiteral("urn:xmpp:media-element"),
        QStringLiteral("urn:xmpp:message-attaching:1"),
        QStringLiteral("urn:xmpp:message-correct:0"),
        QStringLiteral("urn:xmpp:mix:core:1"),
        QStringLiteral("urn:xmpp:mix:misc:0"),
        QStringLiteral("urn:xmpp:mix:pam:1"),
        QStringLiteral("urn:xmpp:mix:roster:0"),
        QStringLiteral("urn:xmpp:openpgp:0"),
        QStringLiteral("urn:xmpp:otr:0"),
        QStringLiteral("urn:xmpp:ping"),
        QStringLiteral("urn:xmpp:push:0"),
        QStringLiteral("urn:xmpp:receipts"),
        QStringLiteral("urn:xmpp:sid:0"),
        QStringLiteral("urn:xmpp:spoiler:0"),
        QStringLiteral("urn:xmpp:time"),
        QStringLiteral("vcard-temp"),
        QStringLiteral("vcard-temp:x:update"),
        // The program's own readers
        QStringLiteral("http://jabber.org/protocol/geoloc"),
        QStringLiteral("http://jabber.org/protocol/muc#roomconfig"),
        QStringLiteral("http://jabber.org/protocol/nick"),
        QStringLiteral("http://jabber.org/protocol/pubsub#event"),
        QStringLiteral("http://jabber.org/protocol/url-data"),
        QStringLiteral("urn:xmpp:blocking"),
        QStringLiteral("urn:xmpp:file:metadata:0"),
        QStringLiteral("urn:xmpp:sfs:0"),
        QStringLiteral("urn:zarn:contact-list:0"),
    };
    return read;
}

bool isStanzaWithPayload(const QDomElement& element)
{
    const QString name = element.localName();
    return (name == QLatin1String("message") || name == QLatin1String("presence"))
        && element.namespaceURI() == QLatin1String("jabber:client");
}

void dropFrom(QDomElement element)
{
    const bool stanza = isStanzaWithPayload(element);
    QDomElement child = element.firstChildElement();
    while (!child.isNull()) {
        QDomElement next = child.nextSiblingElement();
        if (stanza && !UnreadPayload::isRead(child.namespaceURI()))
            element.removeChild(child);
        else
            dropFrom(child);
        child = next;
    }
}

// The elements the program reads from what QXmpp keeps of a message or presence.
bool isReadWhole(const QDomElement& stanza, const QDomElement& child)
{
    const QString name = child.localName();
    const QString ns = child.namespaceURI();
    if (stanza.localName() == QLatin1String("message"))
        return name == QLatin1String("file-sharing") && ns == QLatin1String("urn:xmpp:sfs:0");
    return name == QLatin1String("nick") && ns == QLatin1String("http://jabber.org/protocol/nick");
}

QString keyOf(const QString& name, const QString& ns)
{
    return name + QLatin1Char(' ') + (ns.isEmpty() ? QStringLiteral("jabber:client") : ns);
}

// The children (by keyOf) QXmpp 1.4 keeps whole among the stanza's extensions: asked of QXmpp with
// an empty element of each name at once, and remembered for the names that come most. A stanza of
// many made-up names costs one small parse.
QSet<QString> keptWhole(const QDomElement& stanza)
{
    static QHash<QString, bool> answers;
    const bool message = stanza.localName() == QLatin1String("message");
    const QString kind = message ? QStringLiteral("m ") : QStringLiteral("p ");
    QSet<QString> kept;
    QSet<QString> asked;
    QDomDocument document;
    QDomElement probe = document.createElementNS(QStringLiteral("jabber:client"), stanza.localName());
    document.appendChild(probe);
    for (QDomElement child = stanza.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString key = keyOf(child.tagName(), child.namespaceURI());
        const auto known = answers.constFind(kind + key);
        if (known != answers.constEnd()) {
            if (known.value())
                kept.insert(key);
        } else if (!asked.contains(key)) {
            asked.insert(key);
            probe.appendChild(document.createElementNS(child.namespaceURI(), child.tagName()));
        }
    }
    if (asked.isEmpty())
        return kept;
    QXmppElementList extensions;
    if (message) {
        QXmppMessage parsed;
        parsed.parse(probe);
        extensions = parsed.extensions();
    } else {
        QXmppPresence parsed;
        parsed.parse(probe);
        extensions = parsed.extensions();
    }
    QSet<QString> keptOfAsked;
    for (const QXmppElement& extension : qAsConst(extensions))
        keptOfAsked.insert(keyOf(extension.tagName(), extension.attribute(QStringLiteral("xmlns"))));
    for (const QString& key : qAsConst(asked)) {
        const bool whole = keptOfAsked.contains(key);
        // A few hundred names cover what servers and clients send.
        if (answers.size() < 256)
            answers.insert(kind + key, whole);
        if (whole)
            kept.insert(key);
    }
    return kept;
}

// Whether the element weighs more than KeptBytesAtMost as the stanza gate weighs it (each byte and
// element once for each element it sits in): what QXmpp's copy of it costs.
bool isLarge(const QDomNode& node, int depth, qint64& left)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        left -= qint64(child.isText() ? child.toText().length() : StanzaScanner::ElementWeight) * depth;
        if (left < 0 || (child.isElement() && isLarge(child, depth + 1, left)))
            return true;
    }
    return false;
}

bool isIq(const QDomElement& element)
{
    return element.localName() == QLatin1String("iq") && element.namespaceURI() == QLatin1String("jabber:client");
}

// What QXmpp's own reading of an iq nobody took still looks at: the resource binding, the session,
// the old way of signing in, a ping, the error.
bool isReadOfUnclaimedIq(const QDomElement& child)
{
    const QString ns = child.namespaceURI();
    return ns == QLatin1String("urn:ietf:params:xml:ns:xmpp-bind")
        || ns == QLatin1String("urn:ietf:params:xml:ns:xmpp-session") || ns == QLatin1String("jabber:iq:auth")
        || ns == QLatin1String("urn:xmpp:ping")
        || (child.localName() == QLatin1String("error") && ns == QLatin1String("jabber:client"));
}

// Of an iq nobody took, QXmpp keeps every child whole, only to answer that it does not know it.
void dropFromUnclaimedIq(QDomElement iq)
{
    QDomElement child = iq.firstChildElement();
    while (!child.isNull()) {
        QDomElement next = child.nextSiblingElement();
        qint64 left = UnreadPayload::KeptBytesAtMost;
        if (!isReadOfUnclaimedIq(child) || isLarge(child, 1, left))
            iq.removeChild(child);
        child = next;
    }
}

} // namespace

void UnreadPayload::dropUnclaimed(const QDomElement& stanza)
{
    if (isIq(stanza)) {
        dropFromUnclaimedIq(stanza);
        return;
    }
    if (!isStanzaWithPayload(stanza))
        return;
    const QSet<QString> kept = keptWhole(stanza);
    QDomElement payload = stanza;
    QDomElement child = stanza.firstChildElement();
    while (!child.isNull()) {
        QDomElement next = child.nextSiblingElement();
        qint64 left = KeptBytesAtMost;
        if (kept.contains(keyOf(child.tagName(), child.namespaceURI()))
            && (!isReadWhole(stanza, child) || isLarge(child, 1, left)))
            payload.removeChild(child);
        child = next;
    }
}

void UnreadPayload::drop(const QDomElement& stanza)
{
    // Only what a message or presence holds: other stanzas' children are the answers the
    // program asked for.
    if (isStanzaWithPayload(stanza))
        dropFrom(stanza);
}

bool UnreadPayload::isRead(const QString& ns)
{
    return ns.isEmpty() || readNamespaces().contains(ns);
}

} // namespace Xmpp
} // namespace Vorn
