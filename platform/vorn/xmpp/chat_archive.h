#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/backend/request.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class QDomElement;
class QXmppMamManager;
class QXmppMessage;

namespace Vorn {
namespace Xmpp {

class DomainHost;

// The history of one-to-one chats, for the chat domain. FetchChatHistory reads the server's
// message archive where the user's account offers one (as the connection's service discovery
// found), else answers no messages; a room's history is the rooms domain's (the room's archive).
// The archive keeps no deletions: a deleted message (DeleteChatMessage), or a chat's history
// deleted before a time (DeleteChatHistory), stays hidden from what the archive brings for the
// rest of the run.
class ChatArchive : public QObject
{
    Q_OBJECT
public:
    // The record of a message as the client reads it, in the chat with the party (bare) chat.
    using ToRecord = std::function<Vorn::Backend::ChatMessageRecord(
        const QXmppMessage& message, int session, const QString& chat)>;

    ChatArchive(DomainHost& connection, QXmppMamManager& archive, ToRecord toRecord, QObject* parent = nullptr);

    // The connection's service discovery tells whether the user's account has an archive.
    void onFeaturesDiscovered();
    bool isOffered() const { return m_Support == Offered; }
    void fetchHistory(int id, const QVariantMap& payload);
    void forget(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload);
    // Whether a query of the archive of this id is a history request's.
    bool isAsking(const QString& queryId) const { return m_Queries.contains(queryId); }

private:
    struct HistoryQuery
    {
        int request = 0;
        QString address;
        QList<Vorn::Backend::ChatMessageRecord> found; // the page's, oldest first
    };
    enum Support {
        Unknown,
        Offered,
        Absent,
    };

    void query(const HistoryQuery& query, const QDateTime& since, const QString& before);
    void onArchived(const QString& queryId, const QXmppMessage& message);
    void onDone(const QString& queryId, const QDomElement& answer);

    DomainHost& m_Connection;
    QPointer<QXmppMamManager> m_Archive;
    ToRecord m_ToRecord;
    Support m_Support = Unknown;
    QHash<QString, HistoryQuery> m_Queries; // by the archive query's id
};

} // namespace Xmpp
} // namespace Vorn
