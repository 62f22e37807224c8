#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Backend {

// A chat of the user as the service reports it: one-to-one with a party, or the group chat of a
// room. It belongs to a communication session of the communications domain (its id).
struct ChatRecord
{
    int session = 0;
    bool group = false;
    QString address; // the party's IM address, or the room's jid
    QString name; // the party's or the room's name; may be empty
    QString subject; // a room's subject
    bool incoming = false; // the other side started it
    bool createdByUser = false; // a room the user has just made
    bool roomOwner = false; // the user owns the room
    QString ownerName; // the room owner's name
    QStringList participants; // the other parties' addresses
    bool offlineMessages = true; // messages to an offline party wait for it
    QString reason; // an invitation's own words on why the user is asked in; may be empty
};

// One message of a chat. Its status is a set of Status flags, which the client's messages
// (Data::Message::Data) carry too.
struct ChatMessageRecord
{
    enum Status {
        Pending = 0, // asked, not yet taken by the service
        Sent = 1, // the service took it
        TimedOut = 2, // it never reached the party
        Delivered = 4, // the party's client has it
    };

    QString id; // unique per user; for a message of the user's, the id the client gave it
    int session = 0;
    QString chat; // the chat's address (the party or the room)
    QString from; // the sender's address
    QString fromName;
    QString text;
    QDateTime time;
    bool incoming = true;
    int status = 0;
};

// One answer to a history request: some of the messages, oldest first, and where the older ones go on.
struct ChatHistoryPage
{
    QList<ChatMessageRecord> messages;
    QString before; // asks for the page before this one; empty: nothing older
};

// A file on its way to or from the user. The id is a token of letters and digits only. The client's
// transfers (Data::FTAdapter) take the numbers of State and RejectReason.
struct FileTransferRecord
{
    enum State {
        None = 0,
        Created = 1, // an offer of the user's, not yet with the service
        Offered = 3, // the user's offer waits for the party
        Accepted = 4, // accepted, the data is about to flow
        Connecting = 5,
        Transferring = 6,
        Sent = 7,
        Cancelled = 8,
        Failed = 9,
        TimedOut = 10,
        WaitingForUser = 12, // an offer to the user waits for an answer
        Finishing = 14, // all data is in, the file is being completed
        EncryptionMismatch = 18,
        Received = 19,
    };

    enum RejectReason {
        NotRejected = 0,
        SizeTooLarge = 1,
        ExtensionNotAllowed = 2, // the file type is one the provider does not let through
        DeclinedByPeer = 3,
        InsecureAddress = 4, // the file's address was not https: nothing was fetched or sent
    };

    // Not over yet: neither done, refused, cancelled nor failed.
    static bool isPending(int state)
    {
        switch (state) {
        case Created:
        case Offered:
        case Accepted:
        case Connecting:
        case Transferring:
        case WaitingForUser:
        case Finishing:
            return true;
        default:
            return false;
        }
    }

    QString id;
    int session = 0;
    QString address; // the other party
    QString fileName; // as the sender named it: never trusted as a path
    qint64 size = 0; // bytes; negative: the offer did not tell
    qint64 transferred = 0;
    bool incoming = true;
    int state = None;
    int rejectReason = NotRejected;
    QDateTime time;
};

} // namespace Backend
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Backend::ChatRecord)
Q_DECLARE_METATYPE(Vorn::Backend::ChatMessageRecord)
Q_DECLARE_METATYPE(Vorn::Backend::ChatHistoryPage)
Q_DECLARE_METATYPE(Vorn::Backend::FileTransferRecord)
