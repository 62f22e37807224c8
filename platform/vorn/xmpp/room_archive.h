#pragma once

#include "vorn/backend/chat_record.h"

#include <QDateTime>
#include <QDomElement>
#include <QHash>
#include <QString>

namespace Vorn {
namespace Xmpp {

class DomainHost;

// A room's own message archive (XEP-0313 asked of the room), where the room keeps one: a page of
// FetchChatHistory for the room's address, newest first, answered as a Backend::ChatHistoryPage
// (oldest first; "before" asks for the older page); a room that keeps none answers with its error
// and the page is empty. The results must come from the room asked; each line is known by the
// room's address for the speaker (room/nick, never taken for the user), and kept under lineId(),
// made from the archive's id, which the room gives and no occupant can choose. The rooms domain
// owns it and hands it the result messages it claims.
class RoomArchive
{
public:
    static constexpr int PageSize = 50;

    explicit RoomArchive(DomainHost& connection);

    void fetch(int id, const QString& room, int session, const QDateTime& since, const QString& before);
    // A result of one of the queries under way, from its room; true when it was one (taken).
    bool take(const QDomElement& message);

    // The id a line of the room is kept under when the room's archive knows it by archiveId.
    static QString lineId(const QString& room, const QString& archiveId);

private:
    struct Query
    {
        int request = 0;
        QString room;
        int session = 0;
        QList<Vorn::Backend::ChatMessageRecord> found;
    };

    void finish(const QString& queryId, const QDomElement& answer);

    DomainHost& m_Connection;
    QHash<QString, Query> m_Queries; // by query id
};

} // namespace Xmpp
} // namespace Vorn
