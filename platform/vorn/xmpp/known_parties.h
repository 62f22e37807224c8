#pragma once

#include <QXmppClientExtension.h>

#include <QString>

class QXmppClient;

namespace Vorn {
namespace Xmpp {

// Whether jid (full or bare) is someone the user knows: the user's own account, its server, or a
// contact of the roster. Anyone else is a stranger, who learns nothing of the user's presence or
// resources from the client.
bool isKnownParty(QXmppClient& client, const QString& jid);

// Refuses what strangers ask of the client (its software and system, its time, whether it is there,
// what it can do): an IQ get or set from anyone but a known party is answered with
// service-unavailable, as the server answers for a resource that does not exist. First among the
// client's extensions, so that no manager answers before it.
class StrangerQueries : public QXmppClientExtension
{
    Q_OBJECT
public:
    bool handleStanza(const QDomElement& stanza) override;
};

} // namespace Xmpp
} // namespace Vorn
