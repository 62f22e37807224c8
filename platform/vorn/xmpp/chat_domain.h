#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/domain.h"
#include "vorn/xmpp/stanza_claim.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QXmppMessage.h>

#include <functional>
#include <memory>

class QDomElement;
class QXmppMamManager;

namespace Vorn {
namespace Xmpp {

class ChatArchive;
class ChatCatchUp;
class ChatSending;
class Receipts;

// One-to-one chats over XMPP, and what the user writes and types in the group chats of rooms.
// What the user's other clients send and receive in one-to-one chats shows too: the sign-in asks
// the server for carbon copies where it offers them (Carbons), without waiting for the answer; a
// copy the user sent is the user's message in the chat with its addressee.
//
// A chat is a communication session of the account's session table, which lasts for the run, so
// that a reconnection finds the chats under way (a new sign-in of the user finds none). Each chat
// that begins (the user's, a party's first message, a copy of the user's message from another
// client) is an entry of the user's history (Domain::tellChatBegun). CloseChat ends a chat; one
// that leaves messages unread ("unread") marks its history entry unread, and SetHistoryUnread
// marks the chats' entries; a chat of the run that has ended already counts as closed. StartChat
// takes one party (a private group chat needs a room: with several parties or "group", it is the
// rooms domain's); the rooms domain reports the room's messages.
//
// Its parts, each with one job: the user's messages are sent with confirmation by ChatSending;
// what a stream lost without a word carried is made good from the archive by ChatCatchUp; the
// chats' history is ChatArchive's. A party's message shows once in the run whichever way it comes
// (live, from the offline store, from the archive): by sender and id. Typing goes both ways as chat
// states; a party's message ends its typing; the party is told when the user closes the chat. A
// party's message that asks for a receipt gets it once chatMessageReceived has been delivered, that
// is once the session has it and has stored it (the connection holds what comes before the session
// listens); a message the domain drops gets none.
//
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

private:
    void startChat(int id, const QVariantMap& payload);
    void closeChat(int id, const QVariantMap& payload);
    void setHistoryUnread(int id, const QVariantMap& payload);
    void endChats(int id, const QVariantMap& payload);
    void sendMessage(int id, const QVariantMap& payload);
    void setTyping(int id, const QVariantMap& payload);

    void onMessage(const QXmppMessage& message);
    // A carbon copy is handled here and goes no further; false for any other stanza.
    bool onCarbon(const QDomElement& stanza);
    void onSentCopy(QXmppMessage message);
    // archivedAt: when the archive took it, for a message read there.
    void onChatMessage(const QXmppMessage& message, const QString& from, const QDateTime& archivedAt = {});

    // The chat of a session, as the client knows it; session 0 without one.
    Vorn::Backend::ChatRecord chatOf(int session) const;
    Vorn::Backend::ChatRecord chatWith(const QString& address, bool incoming, bool* created = nullptr);
    void endChat(const Vorn::Backend::ChatRecord& chat);
    void sendState(const Vorn::Backend::ChatRecord& chat, QXmppMessage::State state);
    // The record of a message as the client reads it, kept under an id unique in its chat.
    Vorn::Backend::ChatMessageRecord toRecord(const QXmppMessage& message, int session, const QString& chat) const;
    QString nameOf(const QString& bareJid) const;
    // Events the user's own request brings follow it, from the event loop.
    void later(const std::function<void()>& event);
    bool isForeignArchiveResult(const QDomElement& stanza) const;

    QPointer<Receipts> m_Receipts;
    QPointer<QXmppMamManager> m_Archive;
    // Made in the constructor; the claims, which call into them, go first.
    std::unique_ptr<ChatSending> m_Sending;
    std::unique_ptr<ChatArchive> m_History;
    std::unique_ptr<ChatCatchUp> m_CatchUp;
    // Archive results that do not come from the user's own archive go no further.
    InstalledClaim m_ForeignArchiveResults;
    InstalledClaim m_CarbonCopies;
};

} // namespace Xmpp
} // namespace Vorn
