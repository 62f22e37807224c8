#pragma once

#include "vorn/backend/chat_record.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QXmppMessage;

namespace Vorn {
namespace Xmpp {

class DomainHost;

// The user's messages in chats, sent with confirmation, for the chat domain. In a one-to-one chat
// a message goes as type "chat" with a delivery receipt request under the client's id, and the
// answer (that id: the message is sent) comes once the server has answered a ping sent after it,
// so has taken it; the party's receipt marks the message delivered; none within receiptTimeoutMs()
// times it out, and a receipt that comes later still marks it delivered. A message to an offline
// party waits on the server (offline storage) until the party comes back. An error the server
// returns for the message times it out at once. In a room's group chat the message goes as type
// "groupchat" to the room and is answered at once; the room's echo of it marks it delivered.
//
// A message whose ping the server did not answer before its stream went is kept in the account's
// StreamGap: the next stream carries it over (refused with the stream: timed out), and
// sendUnconfirmed() sends it again under its id, unless the server was seen to take it meanwhile
// (confirmArchived) or the party's receipt came; a chat the user ended meanwhile gets nothing.
class ChatSending : public QObject
{
    Q_OBJECT
public:
    // The chat of a session, as the client knows it; session 0 without one.
    using ChatOf = std::function<Vorn::Backend::ChatRecord(int session)>;

    ChatSending(DomainHost& connection, ChatOf chatOf, QObject* parent = nullptr);

    // How long the user's message waits for its receipt before it times out.
    static int receiptTimeoutMs();

    // Sends the message of the request (text, id) in the chat, and answers the request.
    void send(int id, const Vorn::Backend::ChatRecord& chat, const QVariantMap& payload);
    // A new stream: the messages earlier streams left unconfirmed wait for their receipts again.
    void carryOver();
    // Sends again what carryOver() took on and the server has not been seen to take.
    void sendUnconfirmed();
    // The user's archive holds the message: the server took it before its stream went.
    void confirmArchived(const QString& messageId);

    void onDelivered(const QString& jid, const QString& messageId);
    // A message returned with an error by the server.
    void onErrorMessage(const QXmppMessage& message);
    // A room's group chat message from the room (bare, lower case) from.
    void onRoomMessage(const QXmppMessage& message, const QString& from);

private:
    // Tests shorten the waits and bounds of this back end (tests/support/xmpp_test_tuning.h).
    friend struct TestTuning;
    static constexpr int DefaultReceiptTimeoutMs = 30000;
    static int s_ReceiptTimeoutMs;

    struct Outgoing
    {
        int session = 0;
        QString address; // bare, lower case
        bool group = false;
        bool timedOut = false;
    };

    // Sends the user's message; false when the stream is down.
    bool sendText(const Vorn::Backend::ChatRecord& chat, const QString& messageId, const QString& text);
    // Waits for the receipt of a message sent (or sent again), and times it out without one.
    void awaitReceipt(const QString& messageId, const Outgoing& outgoing);
    // Calls then once the server has answered what follows the user's message, and has therefore
    // taken the message (it handles a stream's stanzas in order); never if the stream ends first.
    void afterServerTook(const QString& messageId, const std::function<void()>& then);
    void setStatus(const QString& messageId, int status);

    DomainHost& m_Connection;
    ChatOf m_ChatOf;
    QHash<QString, Outgoing> m_Outgoing; // the user's messages without a receipt, by id
    // The unconfirmed messages earlier streams left, by id: sendUnconfirmed() sends them again.
    QStringList m_CarriedOver;
};

} // namespace Xmpp
} // namespace Vorn
