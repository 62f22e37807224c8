#pragma once

#include <QXmppMessageReceiptManager.h>

class QXmppMessage;

namespace Vorn {
namespace Xmpp {

// Delivery receipts as the program gives them: the parties' receipts are told as QXmpp tells them
// (messageDelivered), and the account still offers receipts to those who ask the server, but no
// message is confirmed on arrival. A receipt goes only when the program has taken the message
// (confirm()): a message it drops, or that reaches nobody, is never confirmed. Nor is a stranger's
// (isKnownParty): a receipt would tell a stranger that the user is online, and at which resource.
class Receipts : public QXmppMessageReceiptManager
{
    Q_OBJECT
public:
    // Sends the receipt the message asks for, if it asks for one.
    void confirm(const QXmppMessage& message);

    bool handleStanza(const QDomElement& stanza) override;
};

} // namespace Xmpp
} // namespace Vorn
