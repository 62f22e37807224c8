#pragma once

#include <QDateTime>
#include <QString>

#include <QXmppClientExtension.h>

class QXmppClient;
class QXmppMessage;

namespace Vorn {
namespace Xmpp {

// When a message that arrives live was sent. A delay stamp the user's own server added (a message
// it kept while the user was away: "from" is its domain) is its time; a stamp its sender put in is
// taken only within SenderStampWindowSecs of the arrival, so that nobody can date a message into
// the past or the future of the conversation; otherwise, and without a stamp, the arrival is.
// One per client, found or added by of(); it reads every message stanza before the client parses
// it and claims none.
class MessageTimes : public QXmppClientExtension
{
    Q_OBJECT
public:
    static constexpr int SenderStampWindowSecs = 120;

    static MessageTimes& of(QXmppClient& client);

    // For the message the client has just received (in a handler of its messageReceived()).
    QDateTime sentAt(const QXmppMessage& message) const;

    bool handleStanza(const QDomElement& stanza) override;

private:
    MessageTimes() = default;

    // The last message stanza read: whose it was, and the stamp its server's delay gave.
    QString m_From;
    QString m_Id;
    QDateTime m_ServerStamp;
};

} // namespace Xmpp
} // namespace Vorn
