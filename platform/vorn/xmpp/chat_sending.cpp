#include "vorn/xmpp/chat_sending.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/element_iq.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/stream_gap.h"
#include "zu/core/logging/logging.h"

#include <QPointer>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppMessage.h>
#include <QXmppUtils.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

namespace {

using Backend::ChatRecord;
using Backend::RequestError;
using Message = Backend::ChatMessageRecord;

const QString PingNs = QStringLiteral("urn:xmpp:ping");
} // namespace

int ChatSending::s_ReceiptTimeoutMs = DefaultReceiptTimeoutMs;

int ChatSending::receiptTimeoutMs()
{
    return s_ReceiptTimeoutMs;
}

ChatSending::ChatSending(DomainHost& connection, ChatOf chatOf, QObject* parent)
    : QObject(parent)
    , m_Connection(connection)
    , m_ChatOf(std::move(chatOf))
{
}

void ChatSending::send(int id, const ChatRecord& chat, const QVariantMap& payload)
{
    const QString text = payload.value(QStringLiteral("text")).toString();
    const QString messageId = payload.value(QStringLiteral("id")).toString();
    if (text.trimmed().isEmpty() || messageId.isEmpty() || m_Outgoing.contains(messageId))
        return m_Connection.refuse(id, RequestError(RequestError::Refused, QStringLiteral("no text or no new id")));
    if (!sendText(chat, messageId, text))
        return m_Connection.refuse(id, RequestError(RequestError::Unavailable, QStringLiteral("the stream is down")));
    Outgoing outgoing;
    outgoing.session = chat.session;
    outgoing.address = chat.address;
    outgoing.group = chat.group;
    awaitReceipt(messageId, outgoing);
    // A room's echo tells that it got there.
    if (chat.group)
        return m_Connection.answer(id, messageId);
    // Sent once the server has it; a stream lost before leaves it to the next connection.
    m_Connection.account().gap.addUnconfirmed(messageId, {chat.session, chat.address, text});
    afterServerTook(messageId, [this, id, messageId] { m_Connection.answer(id, messageId); });
}

void ChatSending::carryOver()
{
    // A receipt for a message a lost stream carried may come with what the server kept.
    const QHash<QString, StreamGap::Unconfirmed>& waiting = m_Connection.account().gap.unconfirmed();
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        Outgoing outgoing;
        outgoing.session = it->session;
        outgoing.address = it->address;
        // Refused with the stream: the chat shows it timed out.
        outgoing.timedOut = true;
        m_Outgoing.insert(it.key(), outgoing);
        m_CarriedOver.append(it.key());
    }
}

void ChatSending::confirmArchived(const QString& messageId)
{
    // It is not sent again.
    const auto found = m_Outgoing.constFind(messageId);
    if (m_Connection.account().gap.confirm(messageId) && found != m_Outgoing.constEnd()) {
        const Outgoing outgoing = *found;
        emit m_Connection.chatMessageStatusChanged(outgoing.session, messageId, Message::Sent);
        awaitReceipt(messageId, outgoing);
    }
}

void ChatSending::sendUnconfirmed()
{
    // Only what earlier streams left: what this one sent waits for its own ping.
    StreamGap& gap = m_Connection.account().gap;
    const QStringList carriedOver = std::exchange(m_CarriedOver, {});
    for (const QString& messageId : carriedOver) {
        const auto it = gap.unconfirmed().constFind(messageId);
        if (it == gap.unconfirmed().constEnd())
            continue;
        const ChatRecord chat = m_ChatOf(it->session);
        // A chat the user ended meanwhile is not written to again.
        if (chat.session == 0 || chat.group || chat.address != it->address) {
            gap.confirm(messageId);
            continue;
        }
        if (!sendText(chat, messageId, it->text))
            return;
        Outgoing outgoing;
        outgoing.session = chat.session;
        outgoing.address = chat.address;
        awaitReceipt(messageId, outgoing);
        const int session = chat.session;
        afterServerTook(messageId, [this, session, messageId] {
            emit m_Connection.chatMessageStatusChanged(session, messageId, Message::Sent);
        });
    }
}

bool ChatSending::sendText(const ChatRecord& chat, const QString& messageId, const QString& text)
{
    QXmppMessage message;
    message.setId(messageId);
    message.setTo(chat.address);
    message.setType(chat.group ? QXmppMessage::GroupChat : QXmppMessage::Chat);
    message.setBody(text);
    message.setState(QXmppMessage::Active);
    // A receipt is one party's; a room echoes the message instead.
    message.setReceiptRequested(!chat.group);
    return m_Connection.xmppClient()->sendPacket(message);
}

void ChatSending::awaitReceipt(const QString& messageId, const Outgoing& outgoing)
{
    m_Outgoing.insert(messageId, outgoing);
    QTimer::singleShot(receiptTimeoutMs(), this, [this, messageId] {
        const auto found = m_Outgoing.find(messageId);
        if (found == m_Outgoing.end() || found->timedOut)
            return;
        // Kept: a late receipt still tells that the message arrived.
        found->timedOut = true;
        emit m_Connection.chatMessageStatusChanged(found->session, messageId, Message::TimedOut);
    });
}

void ChatSending::afterServerTook(const QString& messageId, const std::function<void()>& then)
{
    ElementIq ping(QXmppIq::Get, QXmppUtils::jidToDomain(m_Connection.bareJid()), QStringLiteral("ping"), PingNs);
    const QPointer<ChatSending> guarded(this);
    m_Connection.iqRequests().send(ping, [guarded, messageId, then](const QDomElement& answer) {
        // An error answers too: the server got that far.
        if (!guarded || answer.isNull())
            return;
        guarded->m_Connection.account().gap.confirm(messageId);
        then();
    });
}

void ChatSending::setStatus(const QString& messageId, int status)
{
    const auto found = m_Outgoing.constFind(messageId);
    if (found == m_Outgoing.constEnd())
        return;
    const int session = found->session;
    const bool told = found->timedOut;
    m_Outgoing.erase(found);
    if (status != Message::TimedOut || !told)
        emit m_Connection.chatMessageStatusChanged(session, messageId, status);
}

void ChatSending::onDelivered(const QString& jid, const QString& messageId)
{
    const auto found = m_Outgoing.constFind(messageId);
    // Only the party the message went to confirms it.
    if (found != m_Outgoing.constEnd() && !found->group && found->address == bareJidKey(jid)) {
        m_Connection.account().gap.confirm(messageId);
        setStatus(messageId, Message::Sent | Message::Delivered);
    }
}

void ChatSending::onErrorMessage(const QXmppMessage& message)
{
    const auto found = m_Outgoing.constFind(message.id());
    if (found == m_Outgoing.constEnd() || found->address != bareJidKey(message.from()))
        return;
    ZU_LOG_INFO << "The server returned a chat message with error condition " << int(message.error().condition());
    setStatus(message.id(), Message::TimedOut);
}

void ChatSending::onRoomMessage(const QXmppMessage& message, const QString& from)
{
    // The room's echo of the user's own message: it reached the room.
    const auto found = m_Outgoing.constFind(message.id());
    if (found != m_Outgoing.constEnd() && found->group && found->address == from)
        setStatus(message.id(), Message::Sent | Message::Delivered);
}

} // namespace Xmpp
} // namespace Vorn
