#pragma once

class QXmppClient;
class QXmppPresence;

namespace Vorn {
namespace Xmpp {

// The client's entity capabilities (XEP-0115) in one of the user's own presences: the server learns
// from them which events the client wants (personal eventing's "+notify" features). Every own
// presence carries them; one without would make the server stop the events.
void addCapabilities(QXmppClient& client, QXmppPresence* presence);

} // namespace Xmpp
} // namespace Vorn
