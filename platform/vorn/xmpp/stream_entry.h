#pragma once

#include <QDomElement>
#include <QXmppOutgoingClient.h>

namespace Vorn {
namespace Xmpp {

namespace Detail {

// QXmpp keeps the stream's stanza entry to itself; a member pointer taken through a derived class
// reaches it without changing the stream.
struct StanzaEntry : QXmppOutgoingClient
{
    static constexpr auto handle = &StanzaEntry::handleStanza;
};

} // namespace Detail

// Hands an element to the client of the stream as if the server had sent it now: the client's
// extensions, then its handlers, see it as any other.
inline void handToStream(QXmppOutgoingClient& stream, const QDomElement& element)
{
    (stream.*Detail::StanzaEntry::handle)(element);
}

} // namespace Xmpp
} // namespace Vorn
