// The server's answers about rooms (RoomDirectory): the bookmarks in private storage and the rooms a
// room service lists. Every room read has an address and a name; the bookmarks the client writes
// back when the user adds, renames or forgets one hold every bookmark it read, unchanged (where XML
// can carry their text).
#include "fuzz_support.h"
#include "vorn/xmpp/room_directory.h"

#include <QDomDocument>
#include <QXmlStreamWriter>
#include <QXmppBookmarkSet.h>

using Vorn::Xmpp::RoomDirectory;

namespace {

// The first byte chooses how the rest comes: a whole answer, or what a query of private storage,
// or of a service's items holds.
const char* const Wrappers[] = {
    "%1",
    "<iq type='result' id='b1'><query xmlns='jabber:iq:private'>%1</query></iq>",
    "<iq type='result' id='d1'><query xmlns='http://jabber.org/protocol/disco#items'>%1</query></iq>",
};

QDomElement parsed(const QString& text, QDomDocument* document)
{
    return document->setContent(text, true) ? document->documentElement() : QDomElement();
}

void checkRooms(const QList<Vorn::Backend::RoomRecord>& rooms, const QString& text)
{
    for (const Vorn::Backend::RoomRecord& room : rooms) {
        FUZZ_CHECK(!room.jid.isEmpty(), text);
        FUZZ_CHECK(!room.name.isEmpty(), text);
        FUZZ_CHECK(!room.owner, text);
    }
}

// Whether XML can carry the text at all: no control character but tab, line feed and carriage
// return, no non-character.
bool isXmlText(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

bool isWritable(const QXmppBookmarkSet& set)
{
    for (const QXmppBookmarkConference& conference : set.conferences()) {
        if (!isXmlText(conference.jid()) || !isXmlText(conference.name()) || !isXmlText(conference.nickName()))
            return false;
    }
    for (const QXmppBookmarkUrl& url : set.urls()) {
        if (!isXmlText(url.name()) || !isXmlText(url.url().toString()))
            return false;
    }
    return true;
}

bool sameConferences(const QXmppBookmarkSet& a, const QXmppBookmarkSet& b)
{
    const QList<QXmppBookmarkConference> left = a.conferences();
    const QList<QXmppBookmarkConference> right = b.conferences();
    if (left.size() != right.size())
        return false;
    for (int i = 0; i < left.size(); ++i) {
        if (left.at(i).jid() != right.at(i).jid() || left.at(i).name() != right.at(i).name()
            || left.at(i).nickName() != right.at(i).nickName() || left.at(i).autoJoin() != right.at(i).autoJoin())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromLatin1(Wrappers[data[0] % 3]).arg(FuzzSupport::text(data + 1, size - 1));
    QDomDocument document;
    const QDomElement answer = parsed(text, &document);
    if (answer.isNull())
        return 0;

    const QXmppBookmarkSet bookmarks = RoomDirectory::bookmarksOf(answer);
    checkRooms(RoomDirectory::bookmarkedRooms(bookmarks), text);
    checkRooms(RoomDirectory::listedRooms(answer), text);

    // Written back as the client stores them, then read as the server would answer (what XML can
    // carry at all).
    if (!isWritable(bookmarks))
        return 0;
    QString stored;
    QXmlStreamWriter writer(&stored);
    bookmarks.toXml(&writer);
    QDomDocument again;
    const QDomElement reread = parsed(
        QStringLiteral("<iq type='result' id='b2'><query xmlns='jabber:iq:private'>%1</query></iq>").arg(stored),
        &again);
    FUZZ_CHECK(!reread.isNull(), stored);
    FUZZ_CHECK(sameConferences(RoomDirectory::bookmarksOf(reread), bookmarks), stored);
    return 0;
}
