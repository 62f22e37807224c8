#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QXmppMamManager;
class QXmppMessage;

namespace Vorn {
namespace Xmpp {

class ArchiveCatchUp;
class ChatSending;
class DomainHost;

// Makes good, for the chat domain, what a stream lost without a word carried (the network went;
// stream management is not used, see Connection), from the user's archive and the account's
// StreamGap. After a reconnection the archive is read on from the last message the earlier
// streams are known to have received (ArchiveCatchUp; the first sign-in marks its end, and each
// message the first connection receives, or a later one after its catch-up, moves the mark):
// what the user has not been shown shows as if it came now, dated by the archive; a message of the
// user's found there was taken by the server. Then the user's messages the server was not seen to
// take are sent again (ChatSending). Without an archive they are sent again at once (a party's
// client may see one twice) and what a lost stream carried to the user is lost.
class ChatCatchUp : public QObject
{
    Q_OBJECT
public:
    // Shows a party's chat message the archive kept, dated archivedAt.
    using Show = std::function<void(const QXmppMessage& message, const QString& from, const QDateTime& archivedAt)>;

    ChatCatchUp(
        DomainHost& connection, QXmppMamManager& archive, ChatSending& sending, Show show, QObject* parent = nullptr);

    // The sign-in ended; offered: whether the user's account has an archive.
    void onSignedIn(bool offered);
    // A message this stream received: once caught up, the archive's id of it is the new mark.
    void onReceived(const QXmppMessage& message);
    // Whether a query of the archive of this id is the catch-up's.
    bool isAsking(const QString& queryId) const;

private:
    // What the archive took since the mark, then the user's messages that the server did not take.
    void onCaughtUp(bool ok, const QList<QXmppMessage>& messages, const QString& last);

    DomainHost& m_Connection;
    QPointer<QXmppMamManager> m_Archive;
    ChatSending& m_Sending;
    Show m_Show;
    ArchiveCatchUp* m_Reader = nullptr; // a child, once signed in with an archive
    // The archive has been read up to what this connection receives: received messages move the mark.
    bool m_CaughtUp = false;
    // The sign-in's first connection: whatever it receives comes after the user's history.
    bool m_FirstConnection = false;
};

} // namespace Xmpp
} // namespace Vorn
