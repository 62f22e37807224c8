#pragma once

#include "vorn/backend/room_record.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDomElement;
class QXmppBookmarkSet;

namespace Vorn {
namespace Xmpp {

class IqRequests;

// The user's rooms as the server keeps them: the bookmarks in private storage, and the rooms the
// server's multi-user-chat service lists.
class RoomDirectory
{
public:
    using Lists = std::function<void(
        const QList<Backend::RoomRecord>& rooms, const QList<Backend::RoomRecord>& publicRooms, bool ok)>;

    // service: the server's room service, as its discovery found it; empty without one.
    RoomDirectory(IqRequests& iqs, const QString& service);

    QString service() const { return m_Service; }

    // The bookmarked rooms and the service's public rooms not among them; ok false when the
    // server refused either.
    void fetch(const Lists& done);
    // The bookmark of the room is added (or renamed), or removed; done(false) when the server
    // refused.
    void bookmark(const QString& jid, const QString& name, const std::function<void(bool ok)>& done = {});
    void forget(const QString& jid, const std::function<void(bool ok)>& done = {});
    // A bookmarked room's bookmark takes its new name.
    void rename(const QString& jid, const QString& name, const std::function<void(bool ok)>& done);

    // Readers of the server's answers: the bookmarks of a private-storage answer and the rooms they
    // name (a bookmark's name, else its address; one without an address is left out), and the rooms
    // a room service lists (likewise; owner not yet known).
    static QXmppBookmarkSet bookmarksOf(const QDomElement& answer);
    static QList<Backend::RoomRecord> bookmarkedRooms(const QXmppBookmarkSet& set);
    static QList<Backend::RoomRecord> listedRooms(const QDomElement& answer);

    // The rooms the user owns, as far as this connection learnt it.
    void setOwned(const QString& jid, bool owned);
    bool owns(const QString& jid) const;

private:
    void update(const QString& jid, const QString& name, bool add, const std::function<void(bool ok)>& done);
    void fetchBookmarks(const std::function<void(const QXmppBookmarkSet& set, bool ok)>& done);
    void storeBookmarks(const QXmppBookmarkSet& set, const std::function<void(bool ok)>& done);
    // Finds out which of the rooms the user owns, then done.
    void checkOwners(const QList<Backend::RoomRecord>& rooms, const std::function<void()>& done);
    void fetchPublicRooms(const std::function<void(const QList<Backend::RoomRecord>& rooms, bool ok)>& done);

    IqRequests& m_Iqs;
    QString m_Service;
    QStringList m_Owned; // lower-case jids
    QStringList m_Checked; // rooms whose owner is known, lower-case
};

} // namespace Xmpp
} // namespace Vorn
