/*
 * Reads and changes the user's room bookmarks on the server and joins them with the rooms its room
 * service lists. fetch() asks for both at once and reports when the later one is in, the
 * bookmarked rooms having first been checked for ownership. A change to a bookmark reads the whole
 * set, alters one entry and stores the whole set again. What is learnt of ownership stays in
 * m_Owned and m_Checked, under lower-case addresses, so that later fetches need not ask again.
 */
#include "vorn/xmpp/room_directory.h"

#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/muc_stanzas.h"

#include <QXmlStreamWriter>
#include <QXmppBookmarkSet.h>

#include <memory>

namespace Vorn {
namespace Xmpp {

namespace {

const QString DiscoItems = QStringLiteral("http://jabber.org/protocol/disco#items");
const QString PrivateStorage = QStringLiteral("jabber:iq:private");
const QString Bookmarks = QStringLiteral("storage:bookmarks");

// The empty storage element tells the server which piece of the private data is wanted.
void writeStorage(QXmlStreamWriter* writer)
{
    writer->writeStartElement(QStringLiteral("storage"));
    writer->writeDefaultNamespace(Bookmarks);
    writer->writeEndElement();
}

// Gives the first match, ignoring case as the ownership lists do, or -1.
int indexOf(const QList<QXmppBookmarkConference>& conferences, const QString& jid)
{
    for (int i = 0; i < conferences.size(); ++i) {
        if (conferences.at(i).jid().compare(jid, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QXmppBookmarkSet RoomDirectory::bookmarksOf(const QDomElement& answer)
{
    QXmppBookmarkSet set;
    // An answer without a storage element gives an empty set, the same as a user without
    // bookmarks.
    const QDomElement storage = queryOf(answer).firstChildElement(QStringLiteral("storage"));
    if (!storage.isNull())
        set.parse(storage);
    return set;
}

QList<Backend::RoomRecord> RoomDirectory::bookmarkedRooms(const QXmppBookmarkSet& set)
{
    QList<Backend::RoomRecord> rooms;
    for (const QXmppBookmarkConference& conference : set.conferences()) {
        Backend::RoomRecord room;
        room.jid = conference.jid();
        room.name = conference.name().isEmpty() ? conference.jid() : conference.name();
        // A bookmark without a room is none, as a listed room without one.
        if (!room.jid.isEmpty())
            rooms << room;
    }
    return rooms;
}

QList<Backend::RoomRecord> RoomDirectory::listedRooms(const QDomElement& answer)
{
    QList<Backend::RoomRecord> rooms;
    for (QDomElement item = queryOf(answer).firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        Backend::RoomRecord room;
        room.jid = item.attribute(QStringLiteral("jid"));
        // An empty name, as a missing one, shows the room's address.
        room.name = item.attribute(QStringLiteral("name"));
        if (room.name.isEmpty())
            room.name = room.jid;
        if (!room.jid.isEmpty())
            rooms << room;
    }
    return rooms;
}

RoomDirectory::RoomDirectory(IqRequests& iqs, const QString& service)
    : m_Iqs(iqs)
    , m_Service(service)
{
}

void RoomDirectory::fetch(const Lists& done)
{
    // Shared by the two requests, whose answers may come in either order. left goes from 2 to 1
    // with the first to end and to 0 with the second, which alone goes on to report.
    struct Collected
    {
        QList<Backend::RoomRecord> rooms;
        QList<Backend::RoomRecord> publicRooms;
        bool ok = true;
        int left = 2;
    };
    auto collected = std::make_shared<Collected>();
    const auto finish = [collected, done] {
        if (--collected->left > 0)
            return;
        QList<Backend::RoomRecord> publicRooms;
        // Compared only now, as the public list may have come before the bookmarks. Addresses that
        // differ only in case are the same room, which then stays among the bookmarked ones.
        for (const Backend::RoomRecord& room : qAsConst(collected->publicRooms)) {
            const bool listed = std::any_of(
                collected->rooms.cbegin(), collected->rooms.cend(), [&room](const Backend::RoomRecord& mine) {
                    return mine.jid.compare(room.jid, Qt::CaseInsensitive) == 0;
                });
            if (!listed)
                publicRooms << room;
        }
        done(collected->rooms, publicRooms, collected->ok);
    };
    fetchBookmarks([this, collected, finish](const QXmppBookmarkSet& set, bool ok) {
        // Once false it stays false, whichever request failed; the rooms the other one brought are
        // still handed on.
        collected->ok = collected->ok && ok;
        collected->rooms = bookmarkedRooms(set);
        // This half counts as ended only after the owner questions, so the owner flags are set
        // before anything is reported. After a failed read the set is empty and there is nothing
        // to ask.
        checkOwners(collected->rooms, [this, collected, finish] {
            for (Backend::RoomRecord& room : collected->rooms)
                room.owner = owns(room.jid);
            finish();
        });
    });
    fetchPublicRooms([collected, finish](const QList<Backend::RoomRecord>& rooms, bool ok) {
        collected->ok = collected->ok && ok;
        collected->publicRooms = rooms;
        finish();
    });
}

void RoomDirectory::bookmark(const QString& jid, const QString& name, const std::function<void(bool ok)>& done)
{
    update(jid, name, true, done);
}

void RoomDirectory::rename(const QString& jid, const QString& name, const std::function<void(bool ok)>& done)
{
    update(jid, name, false, done);
}

void RoomDirectory::update(const QString& jid, const QString& name, bool add, const std::function<void(bool ok)>& done)
{
    fetchBookmarks([this, jid, name, add, done](const QXmppBookmarkSet& set, bool ok) {
        QList<QXmppBookmarkConference> conferences = set.conferences();
        const int index = indexOf(conferences, jid);
        // Nothing may be stored after a failed read: the set is empty then, and writing it back
        // would wipe the other bookmarks. A rename of a room that is not bookmarked ends here too,
        // as done(true), with nothing written.
        if (!ok || (index < 0 && !add)) {
            if (done)
                done(ok);
            return;
        }
        // An existing bookmark is copied rather than made anew, so that its other settings, such
        // as the nickname and automatic joining, survive the new name.
        QXmppBookmarkConference conference = index >= 0 ? conferences.at(index) : QXmppBookmarkConference();
        conference.setJid(jid);
        conference.setName(name);
        if (index >= 0)
            conferences[index] = conference;
        else
            conferences << conference;
        // Starting from the set that was read keeps what is not a conference, such as bookmarked
        // web addresses.
        QXmppBookmarkSet changed = set;
        changed.setConferences(conferences);
        storeBookmarks(changed, done);
    });
}

void RoomDirectory::forget(const QString& jid, const std::function<void(bool ok)>& done)
{
    fetchBookmarks([this, jid, done](const QXmppBookmarkSet& set, bool ok) {
        QList<QXmppBookmarkConference> conferences = set.conferences();
        const int index = indexOf(conferences, jid);
        // A room that is not bookmarked is already forgotten, so done hears true; only a failed
        // read gives false.
        if (!ok || index < 0) {
            if (done)
                done(ok);
            return;
        }
        conferences.removeAt(index);
        QXmppBookmarkSet changed = set;
        changed.setConferences(conferences);
        storeBookmarks(changed, done);
    });
}

void RoomDirectory::setOwned(const QString& jid, bool owned)
{
    // Removing the key first keeps it from being listed twice and lets a later call overturn an
    // earlier one. The room counts as checked either way, so checkOwners() does not ask about a
    // room known not to be owned.
    const QString key = jid.toLower();
    m_Owned.removeAll(key);
    if (owned)
        m_Owned << key;
    if (!m_Checked.contains(key))
        m_Checked << key;
}

void RoomDirectory::checkOwners(const QList<Backend::RoomRecord>& rooms, const std::function<void()>& done)
{
    // Only an owner gets a room's configuration form: one question per room not known yet.
    auto left = std::make_shared<int>(1);
    // The count starts at one for the loop itself, so done cannot run while questions are still
    // being sent, even if one fails at once. With two unknown rooms it rises from 1 to 3, the call
    // after the loop makes it 2, and the two answers bring it to 0.
    const auto answered = [left, done] {
        if (--*left == 0)
            done();
    };
    for (const Backend::RoomRecord& room : rooms) {
        const QString jid = room.jid;
        if (m_Checked.contains(jid.toLower()))
            continue;
        QueryIq form(QXmppIq::Get, jid, QLatin1String(MucNs::Owner));
        const auto owned = [this, jid, answered](bool owner) {
            setOwned(jid, owner);
            answered();
        };
        // Counted before sending, because a failed send calls answered() straight away.
        ++*left;
        if (!sendIq(
                m_Iqs, form, [owned](const QDomElement&) { owned(true); },
                [this, jid, answered](const QDomElement& iq) {
                    // An answer that did not come (the stream ended) says nothing of the owner.
                    if (!iq.isNull())
                        setOwned(jid, false);
                    // After a null answer the room is not marked as checked, so the next fetch
                    // asks about it again.
                    answered();
                }))
            answered();
    }
    // Gives back the loop's own count; with no question open, done runs here, before checkOwners()
    // returns.
    answered();
}

bool RoomDirectory::owns(const QString& jid) const
{
    // False also covers a room nobody has asked about yet.
    return m_Owned.contains(jid.toLower());
}

void RoomDirectory::fetchBookmarks(const std::function<void(const QXmppBookmarkSet& set, bool ok)>& done)
{
    // Without an address the iq goes to the user's own account, where the private storage is kept.
    QueryIq get(QXmppIq::Get, QString(), PrivateStorage, writeStorage);
    const bool sent = sendIq(
        m_Iqs, get, [done](const QDomElement& iq) { done(bookmarksOf(iq), true); },
        [done](const QDomElement&) { done(QXmppBookmarkSet(), false); });
    // Nothing went out, so done is called here, before fetchBookmarks() returns; callers must be
    // ready for that.
    if (!sent)
        done(QXmppBookmarkSet(), false);
}

void RoomDirectory::storeBookmarks(const QXmppBookmarkSet& set, const std::function<void(bool ok)>& done)
{
    // The server replaces what it holds with this element, so the set must be the complete one.
    QueryIq put(QXmppIq::Set, QString(), PrivateStorage, [set](QXmlStreamWriter* writer) { set.toXml(writer); });
    const auto answered = [done](bool ok) {
        // bookmark() and forget() may be called without a callback, and calling an empty
        // std::function throws.
        if (done)
            done(ok);
    };
    const bool sent = sendIq(
        m_Iqs, put, [answered](const QDomElement&) { answered(true); },
        [answered](const QDomElement&) { answered(false); });
    if (!sent)
        answered(false);
}

void RoomDirectory::fetchPublicRooms(const std::function<void(const QList<Backend::RoomRecord>& rooms, bool ok)>& done)
{
    // Having no room service is not a failure: the list is empty and ok stays true, so that
    // fetch() can still succeed on the bookmarks alone.
    if (m_Service.isEmpty()) {
        done({}, true);
        return;
    }
    QueryIq items(QXmppIq::Get, m_Service, DiscoItems);
    const bool sent = sendIq(
        m_Iqs, items,
        [this, done](const QDomElement& iq) {
            QList<Backend::RoomRecord> rooms = listedRooms(iq);
            // Filled in from what is known already; no owner question is sent for a listed room.
            for (Backend::RoomRecord& room : rooms)
                room.owner = owns(room.jid);
            done(rooms, true);
        },
        [done](const QDomElement&) { done({}, false); });
    if (!sent)
        done({}, false);
}

} // namespace Xmpp
} // namespace Vorn
