#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/domain.h"
#include "vorn/xmpp/stanza_claim.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QXmppMessage.h>

#include <functional>

class QDomElement;
class QXmppMamManager;

namespace Vorn {
namespace Xmpp {

class ArchiveCatchUp;
class Receipts;

// One-to-one chats over XMPP, and what the user writes and types in the group chats of rooms.
// What the user's other clients send and receive in one-to-one chats shows too: the sign-in asks
// the server for carbon copies where it offers them (Carbons), without waiting for the answer; a
// copy the user sent is the user's message in the chat with its addressee.
//
// A chat is a communication session of the account's session table, which lasts for the run, so
// that a reconnection finds the chats under way (a new sign-in of the user finds none). Each chat
// that begins (the user's, a party's first message, a copy of the user's message from another
// client) is an entry of the user's history (Domain::tellChatBegun). StartChat
// takes one party (a private group chat needs a room: with several parties or "group", it is the
// rooms domain's). The user's
// messages go as type "chat" with a delivery receipt request under the client's id, and the answer
// (that id: the message is sent) comes once the server has answered a ping sent after it, so has
// taken it; the party's receipt marks the message delivered; none within receiptTimeoutMs() times
// it out, and a receipt that comes later still marks it delivered. A message to an offline party
// waits on the server (offline storage) until the party comes back. An error the server returns
// for the message times it out at once. In a room's group chat the user's message goes as type
// "groupchat" to the room and is answered at once; the room's echo of it marks it delivered; the
// rooms domain reports the room's messages.
//
// A stream lost without a word (the network went; stream management is not used, see
// Connection) loses what was on its way. The account's StreamGap keeps what a reconnection makes
// good. Outgoing: a message whose ping the server did not answer is refused with the stream (timed
// out), and after the reconnection it is sent again under its id, unless the archive shows that
// the server took it (then it is sent) or the party's receipt came; a chat the user ended meanwhile
// gets nothing. Incoming: after the reconnection the user's archive is read on from the last
// message the earlier streams are known to have received (ArchiveCatchUp; the first sign-in marks
// its end, and each message received after the catch-up moves the mark), and what the user has not
// been shown shows as if it came now, dated by the archive, with its receipt. A party's message
// shows once in the run whichever way it comes (live, from the offline store, from the archive): by
// sender and id. Without an archive, the unconfirmed messages are sent again at once (a party's
// client may see one twice) and what a lost stream carried to the user is lost. Typing goes both ways as chat states; a
// party's message ends its typing; the party is told when the user closes the chat. A party's message that asks for a
// receipt gets it once chatMessageReceived has been delivered, that is once the session has it and has stored it (the
// connection holds what comes before the session listens); a message the domain drops gets none.
//
// FetchChatHistory reads the server's message archive where the user's account offers one (as the
// connection's service discovery found), else answers no messages; a room's history is the rooms
// domain's (the room's archive). The archive keeps no deletions: a deleted message, or a chat's
// history deleted before a time, stays hidden from what the archive brings for the rest of the run.
// Archive results, their end and the answer whether there is an archive count only from the user's
// own account (no sender, or its bare JID). A receipt goes only to a known party (isKnownParty).
// Files are the file domain's. A sender outside the roster has an allowance of messages a minute
// (Domain::admitFrom); what goes over it is dropped.
class ChatDomain : public Domain
{
    Q_OBJECT
public:
    explicit ChatDomain(DomainHost& connection);
    ~ChatDomain() override;

    QList<Vorn::Backend::Request::Kind> kinds() const override;
    void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    void fillSignIn(Vorn::Backend::SignInResult& result) override;
    void onStreamReady() override;
    void onFeaturesDiscovered() override;
    void onSignedIn() override;

    // How long the user's message waits for its receipt before it times out.
    static int receiptTimeoutMs();
    // Tests shorten the wait; 0 or less restores the default.
    static void setReceiptTimeoutMs(int ms);

private:
    struct Outgoing
    {
        int session = 0;
        QString address; // bare, lower case
        bool group = false;
        bool timedOut = false;
    };
    struct HistoryQuery
    {
        int request = 0;
        QString address;
        QList<Vorn::Backend::ChatMessageRecord> found; // the page's, oldest first
    };
    enum ArchiveSupport {
        ArchiveUnknown,
        ArchiveOffered,
        ArchiveAbsent,
    };

    void startChat(int id, const QVariantMap& payload);
    void closeChat(int id, const QVariantMap& payload);
    void endChats(int id, const QVariantMap& payload);
    void sendMessage(int id, const QVariantMap& payload);
    void setTyping(int id, const QVariantMap& payload);
    void fetchHistory(int id, const QVariantMap& payload);
    void forget(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload);

    // Sends the user's message; false when the stream is down.
    bool sendText(const Vorn::Backend::ChatRecord& chat, const QString& messageId, const QString& text);
    // Waits for the receipt of a message sent (or sent again), and times it out without one.
    void awaitReceipt(const QString& messageId, const Outgoing& outgoing);
    // Calls then once the server has answered what follows the user's message, and has therefore
    // taken the message (it handles a stream's stanzas in order); never if the stream ends first.
    void afterServerTook(const QString& messageId, const std::function<void()>& then);
    // After a reconnection: what the archive took since the mark, then the user's messages that
    // the server did not take.
    void onCaughtUp(bool ok, const QList<QXmppMessage>& messages, const QString& last);
    void sendUnconfirmed();

    void onMessage(const QXmppMessage& message);
    // A carbon copy is handled here and goes no further; false for any other stanza.
    bool onCarbon(const QDomElement& stanza);
    void onSentCopy(QXmppMessage message);
    // archivedAt: when the archive took it, for a message read there.
    void onChatMessage(const QXmppMessage& message, const QString& from, const QDateTime& archivedAt = {});
    void onErrorMessage(const QXmppMessage& message);
    void onDelivered(const QString& jid, const QString& messageId);
    void onArchived(const QString& queryId, const QXmppMessage& message);
    void onArchiveDone(const QString& queryId, const QDomElement& answer);

    // The chat of a session, as the client knows it; session 0 without one.
    Vorn::Backend::ChatRecord chatOf(int session) const;
    Vorn::Backend::ChatRecord chatWith(const QString& address, bool incoming, bool* created = nullptr);
    void endChat(const Vorn::Backend::ChatRecord& chat);
    void sendState(const Vorn::Backend::ChatRecord& chat, QXmppMessage::State state);
    void setStatus(const QString& messageId, int status);
    // The record of a message as the client reads it, kept under an id unique in its chat.
    Vorn::Backend::ChatMessageRecord toRecord(const QXmppMessage& message, int session, const QString& chat) const;
    QString nameOf(const QString& bareJid) const;
    void queryArchive(const HistoryQuery& query, const QDateTime& since, const QString& before);
    // Events the user's own request brings follow it, from the event loop.
    void later(const std::function<void()>& event);
    bool isForeignArchiveResult(const QDomElement& stanza) const;

    // Archive results that do not come from the user's own archive go no further.
    InstalledClaim m_ForeignArchiveResults;
    InstalledClaim m_CarbonCopies;
    QPointer<Receipts> m_Receipts;
    QPointer<QXmppMamManager> m_Archive;
    ArchiveSupport m_ArchiveSupport = ArchiveUnknown;
    QHash<QString, Outgoing> m_Outgoing; // the user's messages without a receipt, by id
    QHash<QString, HistoryQuery> m_Queries; // by the archive query's id
    ArchiveCatchUp* m_CatchUp = nullptr; // a child, once signed in with an archive
    // The archive has been read up to what this connection receives: received messages move the mark.
    bool m_CaughtUp = false;
    // The unconfirmed messages earlier streams left, by id: sendUnconfirmed() sends them again.
    QStringList m_CarriedOver;
};

} // namespace Xmpp
} // namespace Vorn
