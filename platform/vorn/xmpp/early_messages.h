#pragma once

#include <QDomDocument>
#include <QList>
#include <QXmppClientExtension.h>

namespace Vorn {
namespace Xmpp {

// Keeps the messages that reach a connection before its session listens: those that waited on the
// server (offline storage) and those that come while signing in. release() hands them to the
// client in the order they came, as if they came then, so that every domain meets them as live
// ones and every event they make reaches the session. Presences and IQs pass at once: the sign-in
// result is made from them. Installed first among the client's extensions; a connection that never
// signs in deletes what it kept, and those messages reach nobody.
class EarlyMessages : public QXmppClientExtension
{
    Q_OBJECT
public:
    // Hands over what it kept and keeps nothing from then on.
    void release();
    bool isHolding() const { return m_Holding; }
    int count() const { return int(m_Held.size()); }

    bool handleStanza(const QDomElement& stanza) override;

private:
    bool m_Holding = true;
    QList<QDomDocument> m_Held; // each message in a document of its own, oldest first
};

} // namespace Xmpp
} // namespace Vorn
