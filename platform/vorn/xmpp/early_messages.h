#pragma once

#include "vorn/xmpp/kept_messages.h"

#include <QList>
#include <QSet>
#include <QXmppClientExtension.h>

namespace Vorn {
namespace Xmpp {

// Keeps the messages that reach a connection before its session listens: those that waited on the
// server (offline storage) and those that come while signing in. release() hands them to the
// client in the order they came, each dated when it came (MessageTimes::nextCameAt), so that
// every domain meets them as live ones and every event they make reaches the session. Presences
// and IQs pass at once: the sign-in result is made from them. Installed first among the client's
// extensions.
//
// The server forgets what it handed over, so a connection that never releases gives what it holds
// to the account (takeUnreleased(), KeptMessages), and the account's next sign-in adopts it: those
// messages come first at its release. One the server sends again (the same sender and id as one
// adopted) is not taken twice.
class EarlyMessages : public QXmppClientExtension
{
    Q_OBJECT
public:
    // Messages an earlier sign-in held, oldest first, to come before those this one receives.
    void adopt(const QList<ReceivedMessage>& messages);
    // Hands over what it kept and keeps nothing from then on.
    void release();
    // What it holds, leaving it empty. Not a room's lines: the room sends its history again at the
    // next join.
    QList<ReceivedMessage> takeUnreleased();
    bool isHolding() const { return m_Holding; }
    int count() const { return int(m_Held.size()); }

    bool handleStanza(const QDomElement& stanza) override;

private:
    static QString keyOf(const QDomElement& message);

    bool m_Holding = true;
    QList<ReceivedMessage> m_Held; // oldest first
    QSet<QString> m_Adopted; // keyOf() of the adopted messages that have one
};

} // namespace Xmpp
} // namespace Vorn
