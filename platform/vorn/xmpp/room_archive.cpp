/*
 * Asks a room for pages of its message history and turns what comes back into chat records.
 * fetch() files a pending entry under a fresh query id and sends the query; the room's result
 * messages, handed to take(), add their lines to that entry; the iq answer that closes the query
 * goes to finish(), which takes the entry out, sorts it and answers the request. m_Queries ties
 * the three together, so a result that comes after its query has finished is no longer claimed. A
 * refusal or a failed send ends in finish() too, with an empty page.
 */
#include "vorn/xmpp/room_archive.h"

#include "vorn/backend/utils/text_direction.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "zu/core/logging/logging.h"

#include <QCryptographicHash>
#include <QXmlStreamWriter>
#include <QXmppUtils.h>

#include <algorithm>

namespace Vorn {
namespace Xmpp {

namespace {

const QString ArchiveNs = QStringLiteral("urn:xmpp:mam:2");
const QString ForwardNs = QStringLiteral("urn:xmpp:forward:0");
const QString DelayNs = QStringLiteral("urn:xmpp:delay");
const QString ResultSetNs = QStringLiteral("http://jabber.org/protocol/rsm");

// Searching by name looks at the tag alone, so a same-named child of another namespace is stepped
// over here. A null parent or no match gives a null element, which lets calls be chained without
// checks between them.
QDomElement childIn(const QDomElement& parent, const QString& name, const QString& xmlns)
{
    for (QDomElement element = parent.firstChildElement(name); !element.isNull();
         element = element.nextSiblingElement(name)) {
        if (element.namespaceURI() == xmlns)
            return element;
    }
    return {};
}

} // namespace

RoomArchive::RoomArchive(DomainHost& connection)
    : m_Connection(connection)
{
}

QString RoomArchive::lineId(const QString& room, const QString& archiveId)
{
    // The room is part of the key, so the same archive id in two rooms gives two ids. The hash is
    // the same on every fetch, which the lookup among the deleted messages in take() relies on.
    const QByteArray key = (roomKey(room) + QLatin1Char('/') + archiveId).toUtf8();
    return QStringLiteral("room-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

void RoomArchive::fetch(int id, const QString& room, int session, const QDateTime& since, const QString& before)
{
    const QString queryId = QXmppUtils::generateStanzaHash();
    // An invalid since leaves this empty, and the form below then has no start field: the history
    // is asked for without a lower bound.
    const QString start = since.isValid() ? QXmppUtils::datetimeToString(since.toUTC()) : QString();
    // From the end backwards, so that the newest part comes first.
    QueryIq query(QXmppIq::Set, room, ArchiveNs, [queryId, start, before](QXmlStreamWriter* writer) {
        // The room repeats this id in each result, which is how take() finds the query a line
        // belongs to.
        writer->writeAttribute(QStringLiteral("queryid"), queryId);
        writer->writeStartElement(QStringLiteral("x"));
        writer->writeDefaultNamespace(QStringLiteral("jabber:x:data"));
        writer->writeAttribute(QStringLiteral("type"), QStringLiteral("submit"));
        const auto field = [writer](const QString& var, const QString& value, bool hidden) {
            writer->writeStartElement(QStringLiteral("field"));
            writer->writeAttribute(QStringLiteral("var"), var);
            if (hidden)
                writer->writeAttribute(QStringLiteral("type"), QStringLiteral("hidden"));
            writer->writeTextElement(QStringLiteral("value"), value);
            writer->writeEndElement();
        };
        field(QStringLiteral("FORM_TYPE"), ArchiveNs, true);
        if (!start.isEmpty())
            field(QStringLiteral("start"), start, false);
        writer->writeEndElement();
        writer->writeStartElement(QStringLiteral("set"));
        writer->writeDefaultNamespace(ResultSetNs);
        writer->writeTextElement(QStringLiteral("max"), QString::number(PageSize));
        // Written even when empty: an empty element asks for the last page, an id for the page
        // before it. With PageSize 50, the first call gets the newest 50 lines, and the id that
        // page hands back gets up to 50 older ones.
        writer->writeTextElement(QStringLiteral("before"), before);
        writer->writeEndElement();
    });
    Query pending;
    pending.request = id;
    pending.room = room;
    pending.session = session;
    // Filed before the iq goes out, as finish() needs the entry to answer the request, even when
    // sending fails right below.
    m_Queries.insert(queryId, pending);
    // One handler serves success and error; finish() tells them apart by the answer itself.
    const auto done = [this, queryId](const QDomElement& answer) { finish(queryId, answer); };
    if (!sendIq(m_Connection.iqRequests(), query, done, done))
        finish(queryId, QDomElement());
}

bool RoomArchive::take(const QDomElement& message)
{
    const QDomElement result = childIn(message, QStringLiteral("result"), ArchiveNs);
    const auto found = m_Queries.find(result.attribute(QStringLiteral("queryid")));
    if (result.isNull() || found == m_Queries.end())
        return false;
    // Only the room asked speaks for its archive.
    if (roomKey(message.attribute(QStringLiteral("from"))) != roomKey(found->room))
        return false;
    // From here on the message is claimed: true means it belonged to a query, not that its line
    // was kept.
    const QDomElement forwarded = childIn(result, QStringLiteral("forwarded"), ForwardNs);
    const QDomElement line = forwarded.firstChildElement(QStringLiteral("message"));
    const QString body = line.firstChildElement(QStringLiteral("body")).text();
    const QString nick = QXmppUtils::jidToResource(line.attribute(QStringLiteral("from")));
    const QString archiveId = result.attribute(QStringLiteral("id"));
    // A page holds what was asked for, however much the room sends.
    if (body.trimmed().isEmpty() || nick.isEmpty() || archiveId.isEmpty() || found->found.size() >= PageSize)
        return true;
    Backend::ChatMessageRecord record;
    record.id = lineId(found->room, archiveId);
    record.session = found->session;
    record.chat = found->room;
    record.from = found->room + QLatin1Char('/') + nick;
    // Only the name shown is changed; the address in from keeps the nickname as the room sent it.
    record.fromName = Utils::withoutReordering(nick);
    record.text = body;
    const QDomElement delay = childIn(forwarded, QStringLiteral("delay"), DelayNs);
    record.time = QXmppUtils::datetimeFromString(delay.attribute(QStringLiteral("stamp")));
    if (!record.time.isValid())
        record.time = QDateTime::currentDateTimeUtc();
    record.incoming = true;
    // What the user deleted stays deleted, whatever the room keeps.
    const Account& account = m_Connection.account();
    // Two records of deletion are asked: a moment up to which the whole chat was deleted, and
    // single messages by id. With a deletion at 12:00:00, a line of 12:00:00 is dropped and one of
    // 12:00:01 stays, unless its id is listed.
    const QDateTime deleted = account.historyDeletedAt.value(bareJidKey(found->room));
    if ((deleted.isValid() && record.time <= deleted)
        || account.deletedMessages.contains(qMakePair(bareJidKey(found->room), record.id)))
        return true;
    found->found << record;
    return true;
}

void RoomArchive::finish(const QString& queryId, const QDomElement& answer)
{
    // Taking the entry out makes a second call for the same query harmless: it gets a default
    // Query, whose request is 0, and returns.
    const Query query = m_Queries.take(queryId);
    if (query.request == 0)
        return;
    Backend::ChatHistoryPage page;
    if (IqRequests::isResult(answer)) {
        page.messages = query.found;
        // Stable, so that lines with the same time stay in the order the room sent them.
        std::stable_sort(page.messages.begin(), page.messages.end(),
            [](const Backend::ChatMessageRecord& a, const Backend::ChatMessageRecord& b) { return a.time < b.time; });
        const QDomElement fin = childIn(answer, QStringLiteral("fin"), ArchiveNs);
        const QString first
            = childIn(fin, QStringLiteral("set"), ResultSetNs).firstChildElement(QStringLiteral("first")).text();
        // The id comes from the room's own account of the page, not from the lines kept, so a page
        // whose lines were all dropped in take() still leads to the older one. Left empty, it
        // tells that there is no older page to ask for.
        if (fin.attribute(QStringLiteral("complete")) != QLatin1String("true") && !first.isEmpty())
            page.before = first;
    } else {
        ZU_LOG_INFO << "The room " << query.room << " keeps no archive the user may read";
    }
    m_Connection.answer(query.request, QVariant::fromValue(page));
}

} // namespace Xmpp
} // namespace Vorn
