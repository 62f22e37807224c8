#include "vorn/xmpp/unread_payload.h"

#include <QDomElement>
#include <QSet>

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

} // namespace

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
