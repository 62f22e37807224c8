#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/sim/chat_file_transfers.h"
#include "vorn/sim/domain.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>

namespace Vorn {
namespace Sim {

// The chats of the user: one-to-one chats and the group chats of rooms, their messages with
// delivery (sent, delivered or timed out), typing notices, the service's chat history and file
// transfers (offer, answer, progress, cancel, failure, timeout). A chat belongs to a communication
// session of the communications domain (its id). The client hears a chat begin or change as
// Connection::chatChanged, a message as chatMessageReceived (with its chat, which may be new),
// delivery as chatMessageStatusChanged, typing as chatTypersChanged, the end as chatEnded, and a
// transfer as fileTransferChanged with the data of an accepted file as fileTransferData. The
// transfers are its ChatFileTransfers'.
//
// Fixture member of an account (every member optional):
//   "chat": {
//     "deliverAfterMs": 300,           a message of the user's is delivered that long after the
//                                        service took it (default 300)
//     "timeoutMs": 5000,               how long a message to an "undelivered" party waits before
//                                        it times out (default 5000)
//     "undelivered": ["x@zarn.example"],   parties whose messages never arrive
//     "echo": [{"address": "echo@zarn.example", "name": "Echo", "typingMs": 400, "afterMs": 1500}]
//                                      parties that answer each message with its text: typing
//                                        after typingMs, the answer after afterMs
//     "declineFiles": ["x@zarn.example"],  parties that decline the files the user offers
//     "offers": [{"from": "ann@zarn.example", "name": "Ann", "file": "notes.txt", "size": 2048,
//                 "afterMs": 30000, "everyMs": 120000}]
//                                      files offered to the user after the first sign-in, once or
//                                        again and again
//     "invitations": [{"room": "help@rooms.zarn.example", "name": "Help Desk", "from": "bert@zarn.example",
//                      "reason": "Can you take over?", "afterMs": 30000}]
//                                      rooms someone invites the user into, once, that long after the
//                                        first sign-in (as inviteToRoom)
//     "offerTimeoutMs": 120000,        an offer nobody answers times out (default 2 minutes)
//     "stepMs": 100, "chunk": 65536,   how fast files go: that many bytes per step
//     "history": [{"with": "ann@zarn.example", "name": "Ann", "incoming": true, "text": "Hi",
//                  "time": "2026-03-01T09:00:00Z"}]   the service's chat history
//     "historyPage": 100,              the history is answered in pages of that many messages,
//                                        newest first, as an archive does (default 0: all at once)
//   }
//
// Requests (session: a communication's id; a chat or transfer the user does not have is NotFound):
// - StartChat (through the communications domain): one party: the chat with it, started or the one
//   under way; several, or "group": a private group chat the user owns ("private-<n>@<room domain>").
//   A "session" under way without a chat takes the chat.
// A named room's group chat carries the room's name as its subject, and follows the name its owner
// gives it.
// - SendChatMessage: a chat under way and a text that is not empty; result the id.
// - SetChatTyping, FetchChatHistory, DeleteChatMessage, DeleteChatHistory: see Request::Kind.
// - OfferFile: a one-to-one chat, a name; the party accepts after a second (or declines) and the
//   transfer runs to Sent. AcceptFileTransfer, RejectFileTransfer: an offer to the user waiting
//   for an answer (else Refused); CancelFileTransfer: a transfer not yet ended (else Refused).
class ChatDomain : public Domain
{
public:
    // What becomes of the user's messages to a party (test control).
    enum Delivery {
        Deliver = 0,
        TimeOut = 1,
        Hold = 2, // neither, until settleMessage
    };

    explicit ChatDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // From the communications domain: the user starts a chat (askedSession: a communication
    // under way to take it, 0 none; group: a private group chat even for one party); the session
    // that carries it, 0 when refused.
    int startChat(const QString& user, const QStringList& addresses, int askedSession, bool group = false);
    // From the rooms domain: the user is in the room now; its group chat's session.
    int joinRoom(
        const QString& user, const QString& roomJid, const QString& roomName, bool owner, bool createdByUser = false);
    // From the rooms domain: the room's owner named it anew; the group chats of everyone in it
    // hear the new name and subject (Connection::chatChanged).
    void renameRoom(const QString& roomJid, const QString& roomName);
    // The user closed the chat (CloseChat): it ends. One closed with messages unread is kept in the
    // history as a missed chat.
    void closeChat(const QString& user, int session, bool unread = false);
    // The service signed the user in; the first time starts the fixture's offers.
    void userSignedIn(const QString& user);

    // Test controls; 0, empty or false for an unknown user, chat or transfer.
    // A message from a party: to its chat under way, else to a new one; the chat's session.
    int receiveMessage(const QString& user, const QString& from, const QString& text, const QString& fromName = {});
    // A message in a room the user is in, from one of its members; the chat's session.
    int receiveRoomMessage(const QString& user, const QString& roomJid, const QString& from, const QString& text,
        const QString& fromName = {});
    // Someone invites the user into a room, with the invitation's own words; the group chat's
    // session, 0 when the user is in that room already.
    int inviteToRoom(const QString& user, const QString& roomJid, const QString& roomName, const QString& inviter,
        const QString& reason = {});
    // Who types in the chat now (the other parties' addresses).
    bool setTypers(const QString& user, int session, const QStringList& typers);
    void setDelivery(const QString& user, const QString& address, Delivery delivery);
    // A held message is delivered or times out now.
    bool settleMessage(const QString& user, const QString& messageId, bool delivered);
    // A party offers the user a file of the size (contents: the data it then sends, which a faulty
    // or hostile sender lets differ from the size; empty: made up to the size); the transfer's id.
    // A negative size is an offer that tells none, of the contents given.
    QString offerFile(const QString& user, const QString& from, const QString& fileName, qint64 size,
        const QByteArray& contents = {}, const QString& fromName = {});
    bool failTransfer(const QString& user, const QString& id) { return m_Transfers.fail(user, id); }
    bool stopTransferAsTooLarge(const QString& user, const QString& id) { return m_Transfers.stopAsTooLarge(user, id); }
    bool timeOutTransfer(const QString& user, const QString& id) { return m_Transfers.timeOut(user, id); }
    // The service ends the chat (the party left, the room went).
    bool endChat(const QString& user, int session);
    // What the service holds.
    QList<ChatRecord> chats(const QString& user) const;
    QList<ChatMessageRecord> messages(const QString& user) const;
    QList<FileTransferRecord> transfers(const QString& user) const { return m_Transfers.transfers(user); }
    // Whether the user is typing in the chat now, as the client last said.
    bool userTyping(const QString& user, int session) const;

private:
    struct Echo
    {
        QString name;
        int typingMs = 400;
        int afterMs = 1500;
    };
    struct Invitation
    {
        QString room;
        QString name;
        QString from;
        QString reason;
        int afterMs = 0;
    };
    struct Account
    {
        int deliverAfterMs = 300;
        int timeoutMs = 5000;
        int historyPage = 0;
        QHash<QString, Delivery> delivery; // by lower-case address
        QHash<QString, Echo> echo; // by lower-case address
        QHash<int, ChatRecord> chats; // by session
        QList<ChatMessageRecord> history;
        QHash<int, bool> typing; // by session: the user types
        QList<Invitation> invitations;
        bool invited = false; // the fixture's invitations are on their way
    };

    bool readSettings(const QString& user, const QJsonObject& section, Account& account, QString* error) const;
    bool readHistory(const QString& user, const QJsonObject& section, Account& account, QString* error);
    Account* account(const QString& user);
    const Account* account(const QString& user) const;
    // The one-to-one chat with the party; null without one.
    ChatRecord* chatWith(Account& account, const QString& address);
    ChatRecord newChat(const QString& user, const QString& address, bool incoming);
    QString nameOf(const QString& user, const QString& address) const;
    void later(int ms, const std::function<void()>& step) const;

    Answer sendMessage(const QString& user, const Request& request);
    Answer fetchHistory(const QString& user, const Request& request);
    Answer deleteMessage(const QString& user, const Request& request);
    // The message's fate after the service took it.
    void deliverLater(const QString& user, const ChatRecord& chat, const ChatMessageRecord& message);
    void setStatus(const QString& user, const QString& messageId, int status);
    void echoLater(const QString& user, const ChatRecord& chat, const QString& text);
    Answer offerFromUser(const QString& user, const Request& request);

    ChatFileTransfers m_Transfers;
    QHash<QString, Account> m_Accounts; // by account user
    int m_LastMessage = 0;
    int m_LastPrivateRoom = 0;
};

} // namespace Sim
} // namespace Vorn
