#pragma once

#include <QXmppClientExtension.h>

namespace Vorn {
namespace Xmpp {

// Keeps the client from enabling stream management (XEP-0198) by taking the server's offer out of
// its stream features before QXmpp reads them. QXmpp 1.4 always asks to resume, but its <resume>
// carries neither the protocol's namespace nor the stream's id, so no server resumes it; a server
// that was promised resumption keeps a lost stream's session waiting for it (Prosody: ten minutes),
// and what others send the user meanwhile goes there instead of to the offline store that the
// next sign-in reads. Without the offer the server ends a lost stream's session at once.
class StreamManagementOff : public QXmppClientExtension
{
    Q_OBJECT
public:
    bool handleStanza(const QDomElement& element) override;
};

} // namespace Xmpp
} // namespace Vorn
