#pragma once

#include <QDomElement>
#include <QString>
#include <QXmppMessage.h>

namespace Vorn {
namespace Xmpp {

// Message carbons (XEP-0280): the server copies to this connection the one-to-one messages the
// user's other clients send and receive, so that a chat shows the whole conversation.
namespace Carbons {

extern const char* const Namespace; // "urn:xmpp:carbons:2"

// A stanza read as a carbon copy.
struct Copy
{
    enum Kind {
        None, // no carbon copy
        Forged, // a copy that does not come from the user's own account: anyone could write one
        Sent, // what one of the user's clients sent
        Received, // what one of the user's clients received
    };
    Kind kind = None;
    QXmppMessage message; // the message copied, for Sent and Received
};

// A copy counts only from the user's account itself (its bare JID, ownBareJid in lower case).
Copy read(const QDomElement& stanza, const QString& ownBareJid);

} // namespace Carbons
} // namespace Xmpp
} // namespace Vorn
