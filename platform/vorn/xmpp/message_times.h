#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <QXmppClientExtension.h>

class QXmppClient;
class QXmppMessage;

namespace Vorn {
namespace Xmpp {

// When a message that arrives live was sent. A delay stamp its sender put in is taken only within
// SenderStampWindowSecs of the arrival, so that nobody can date a message into the past or the
// future of the conversation; without a stamp the arrival is the time. The server passes a
// sender's stamp on untouched, also one whose "from" names the server, so a stamp that names the
// user's own server is the message's time only where the server can have kept a message: the
// message comes while the server hands over what it kept for the user (it sends those once it has
// taken the session's first presence, which goes out before the sign-in ends, and EarlyMessages
// holds them until then: from the sign-in until StoredDeliveryMs after it, or after the server
// tells that presence back where it does so after the sign-in: a server busy with a long roster
// takes seconds over it; the presences the user sets later are told back too and open no new
// time), and the stamp lies in the time the
// account was away, after its previous connection ended (Account::connectionEnded in this run,
// the client's ConnectionTimes from an earlier one) and before this sign-in. Where this program never knew the
// account connected, nothing bounds that time, and no stamp naming the server is believed: what
// the server kept is dated at its arrival. Any other stamp is held to the sender's window. The
// archive's messages carry their time inside the archive's own result and are not read here.
// The arrival of a message held before the session listened is when it came to the sign-in that
// held it (nextCameAt), also one an earlier, failed sign-in held.
class MessageTimes : public QXmppClientExtension
{
    Q_OBJECT
public:
    static constexpr int SenderStampWindowSecs = 120;
    static constexpr int StoredDeliveryMs = 5000;

    static MessageTimes& of(QXmppClient& client);

    // For the message the client has just received (in a handler of its messageReceived()).
    QDateTime sentAt(const QXmppMessage& message) const;
    // The message the client reads next came at arrived (EarlyMessages, which held it), not now.
    void nextCameAt(const QDateTime& arrived) { m_NextArrival = arrived; }

    // The session has signed in: what the server kept for the user comes now. awaySince is when the
    // account's previous connection ended; invalid when none is known.
    void storedDeliveryStarts(const QDateTime& awaySince);

    bool handleStanza(const QDomElement& stanza) override;

private:
    // Tests change how long after the sign-in the server's stamps count (tests/support/xmpp_test_tuning.h).
    friend struct TestTuning;
    static int s_StoredDeliveryMs;

    MessageTimes() = default;

    bool inStoredDelivery() const;
    bool whileAway(const QDateTime& stamp) const;

    // Whether the stanza is the server telling this client's first presence back.
    bool isOwnPresenceTold(const QDomElement& stanza);

    QElapsedTimer m_SignedIn; // not valid before the sign-in; restarted when the presence is told
    bool m_OwnPresenceTold = false;
    // What the server may have kept: stamped after the first, up to the second.
    QDateTime m_AwaySince;
    QDateTime m_SignedInAt;

    // The last message stanza read: whose it was, the stamp its server's delay gave, and when it
    // came where that was before it was read.
    QString m_From;
    QString m_Id;
    QDateTime m_ServerStamp;
    QDateTime m_Arrival;
    QDateTime m_NextArrival;
};

} // namespace Xmpp
} // namespace Vorn
