/*
 * Stamps an available presence with the hash, node and verification string of the client's
 * discovery extension, and leaves other presences untouched.
 */
#include "vorn/xmpp/capabilities.h"

#include <QXmppClient.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppDiscoveryManager.h>
#include <QXmppPresence.h>

namespace Vorn {
namespace Xmpp {

void addCapabilities(QXmppClient& client, QXmppPresence* presence)
{
    auto* disco = client.findExtension<QXmppDiscoveryManager>();
    if (!disco || presence->type() != QXmppPresence::Available)
        return;
    presence->setCapabilityHash(QStringLiteral("sha-1"));
    presence->setCapabilityNode(disco->clientCapabilitiesNode());
    // Computed from the features at this moment, using the hash named above.
    presence->setCapabilityVer(disco->capabilities().verificationString());
}

} // namespace Xmpp
} // namespace Vorn
