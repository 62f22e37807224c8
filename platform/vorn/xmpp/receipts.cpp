#include "vorn/xmpp/receipts.h"

#include "vorn/xmpp/known_parties.h"

#include <QDomElement>
#include <QXmppClient.h>
#include <QXmppMessage.h>

namespace Vorn {
namespace Xmpp {

namespace {

const QString ReceiptsNs = QStringLiteral("urn:xmpp:receipts");

} // namespace

bool Receipts::handleStanza(const QDomElement& stanza)
{
    // QXmpp's own handling would also confirm every message that asks, before anyone has it.
    if (stanza.tagName() != QLatin1String("message"))
        return false;
    for (QDomElement child = stanza.firstChildElement(QStringLiteral("received")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("received"))) {
        if (child.namespaceURI() == ReceiptsNs)
            return QXmppMessageReceiptManager::handleStanza(stanza);
    }
    return false;
}

void Receipts::confirm(const QXmppMessage& message)
{
    // Receipts are one party's: never for a room's message or an error.
    if (!message.isReceiptRequested() || message.id().isEmpty() || message.from().isEmpty()
        || message.type() == QXmppMessage::GroupChat || message.type() == QXmppMessage::Error || !client()
        || !isKnownParty(*client(), message.from()))
        return;
    QXmppMessage receipt;
    receipt.setType(message.type());
    receipt.setTo(message.from());
    receipt.setReceiptId(message.id());
    client()->sendPacket(receipt);
}

} // namespace Xmpp
} // namespace Vorn
