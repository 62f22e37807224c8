/*
 * Reads room stanzas into plain structs and builds the requests and invitations that go to a room.
 * The parse functions keep no state and need no checks for absent parts: a null QDomElement yields
 * null children, empty attributes and empty text, which end up as empty fields. Extensions that
 * share a tag name are told apart by namespace through child(). sendIq passes a request to
 * IqRequests and splits its answer between two callbacks.
 */
#include "vorn/xmpp/muc_stanzas.h"

#include "vorn/xmpp/iq_requests.h"

#include <QXmlStreamWriter>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

namespace MucNs {
const char* const Muc = "http://jabber.org/protocol/muc";
const char* const User = "http://jabber.org/protocol/muc#user";
const char* const Admin = "http://jabber.org/protocol/muc#admin";
const char* const Owner = "http://jabber.org/protocol/muc#owner";
const char* const RoomConfig = "http://jabber.org/protocol/muc#roomconfig";
const char* const Conference = "jabber:x:conference";
} // namespace MucNs

namespace {

const QString StanzaErrorNs = QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas");
const char* const StanzaIdNs = "urn:xmpp:sid:0";

// A room's jid as an invitation names it: a bare jid with a user part, else nothing.
QString invitedRoom(const QString& jid)
{
    const QString trimmed = jid.trimmed();
    // "room@host" passes; "room@host/nick" and a plain "host" give an empty string, which makes
    // the invitation invalid.
    if (!QXmppUtils::jidToResource(trimmed).isEmpty() || QXmppUtils::jidToUser(trimmed).isEmpty())
        return QString();
    return trimmed;
}

QDomElement child(const QDomElement& parent, const QString& name, const char* xmlns)
{
    // One stanza may carry several <x/> children of different protocols, so the search goes on
    // past those of the same name in another namespace.
    for (QDomElement element = parent.firstChildElement(name); !element.isNull();
         element = element.nextSiblingElement(name)) {
        if (element.namespaceURI() == QLatin1String(xmlns))
            return element;
    }
    return {};
}

} // namespace

QueryIq::QueryIq(QXmppIq::Type type, const QString& to, const QString& xmlns, Writer content)
    : ElementIq(type, to, QStringLiteral("query"), xmlns, std::move(content))
{
}

bool sendIq(IqRequests& iqs, QXmppIq& iq, const IqReply& done, const IqReply& failed)
{
    // An answer is matched to its request by id, so the iq needs one before it goes out; an id the
    // caller has set is kept.
    if (iq.id().isEmpty())
        iq.setId(QXmppUtils::generateStanzaHash());
    // The callbacks are copied, since the answer comes after the caller's own may have gone.
    // Either may be empty; a result without a done is dropped and does not reach failed.
    return iqs.send(iq, [done, failed](const QDomElement& answer) {
        if (IqRequests::isResult(answer)) {
            if (done)
                done(answer);
        } else if (failed) {
            failed(answer);
        }
    });
}

QDomElement queryOf(const QDomElement& iq)
{
    return iq.firstChildElement(QStringLiteral("query"));
}

QString roomKey(const QString& jid)
{
    return jid.trimmed().toLower();
}

QString errorCondition(const QDomElement& stanza)
{
    const QDomElement error = stanza.firstChildElement(QStringLiteral("error"));
    for (QDomElement element = error.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        // <text/> shares the namespace with the conditions but is only a description for people,
        // so it is passed over.
        if (element.namespaceURI() == StanzaErrorNs && element.tagName() != QLatin1String("text"))
            return element.tagName();
    }
    // An <error/> without a standard condition still has to read as an error, so an empty string
    // is left to mean that there was no <error/>.
    return error.isNull() ? QString() : QStringLiteral("undefined-condition");
}

MucPresence MucPresence::parse(const QDomElement& presence)
{
    MucPresence result;
    const QString from = presence.attribute(QStringLiteral("from"));
    result.room = QXmppUtils::jidToBareJid(from);
    result.nick = QXmppUtils::jidToResource(from);
    const QString type = presence.attribute(QStringLiteral("type"));
    result.unavailable = type == QLatin1String("unavailable");
    result.error = type == QLatin1String("error");
    // Qualified because the struct's own errorCondition field hides the function here.
    if (result.error)
        result.errorCondition = Xmpp::errorCondition(presence);
    const QDomElement x = child(presence, QStringLiteral("x"), MucNs::User);
    const QDomElement item = x.firstChildElement(QStringLiteral("item"));
    result.affiliation = item.attribute(QStringLiteral("affiliation"));
    result.role = item.attribute(QStringLiteral("role"));
    result.realJid = QXmppUtils::jidToBareJid(item.attribute(QStringLiteral("jid")));
    const QDomElement actor = item.firstChildElement(QStringLiteral("actor"));
    result.actorNick = actor.attribute(QStringLiteral("nick"));
    result.actorJid = QXmppUtils::jidToBareJid(actor.attribute(QStringLiteral("jid")));
    // One presence may carry several codes, and all are kept in their order; a missing or
    // unreadable code becomes 0.
    for (QDomElement status = x.firstChildElement(QStringLiteral("status")); !status.isNull();
         status = status.nextSiblingElement(QStringLiteral("status")))
        result.codes << status.attribute(QStringLiteral("code")).toInt();
    result.destroyed = !x.firstChildElement(QStringLiteral("destroy")).isNull();
    return result;
}

MucMessage MucMessage::parse(const QDomElement& message)
{
    MucMessage result;
    const QString from = message.attribute(QStringLiteral("from"));
    result.room = QXmppUtils::jidToBareJid(from);
    result.nick = QXmppUtils::jidToResource(from);
    result.id = message.attribute(QStringLiteral("id"));
    const QDomElement body = message.firstChildElement(QStringLiteral("body"));
    result.hasBody = !body.isNull();
    result.body = body.text();
    const QDomElement subject = message.firstChildElement(QStringLiteral("subject"));
    // A message with a body and a subject is a line that happens to carry one; only a bare
    // subject sets the room's.
    result.hasSubject = !subject.isNull() && !result.hasBody;
    // Filled also when the message has a body, so hasSubject, not this text, tells whether the
    // room's subject changes.
    result.subject = subject.text();
    const QDomElement delay = child(message, QStringLiteral("delay"), "urn:xmpp:delay");
    if (!delay.isNull()) {
        // The stamp and its author are only recorded here; time is set to now whatever they say.
        result.stamp = QXmppUtils::datetimeFromString(delay.attribute(QStringLiteral("stamp")));
        result.stampedBy = delay.attribute(QStringLiteral("from")).trimmed();
    }
    result.time = QDateTime::currentDateTimeUtc();
    for (QDomElement id = message.firstChildElement(QStringLiteral("stanza-id")); !id.isNull();
         id = id.nextSiblingElement(QStringLiteral("stanza-id"))) {
        // A stanza-id may come from the sender or another service, so only one whose "by" is this
        // room counts. Where several match, the last one stays.
        if (id.namespaceURI() == QLatin1String(StanzaIdNs)
            && id.attribute(QStringLiteral("by")).compare(result.room, Qt::CaseInsensitive) == 0)
            result.stanzaId = id.attribute(QStringLiteral("id"));
    }
    return result;
}

MucInvitation MucInvitation::parse(const QDomElement& message)
{
    MucInvitation result;
    // An error may return the content of the message that failed, so an invitation that bounced
    // would otherwise read as one received.
    if (message.tagName() != QLatin1String("message")
        || message.attribute(QStringLiteral("type")) == QLatin1String("error")
        || message.attribute(QStringLiteral("type")) == QLatin1String("groupchat"))
        return result;
    const QString from = message.attribute(QStringLiteral("from"));
    result.sender = from;
    // Through the room: only the room itself passes an invitation on. Rooms add a direct form of
    // it for older clients, which this one reads.
    const QDomElement user = child(message, QStringLiteral("x"), MucNs::User);
    const QDomElement invite = user.firstChildElement(QStringLiteral("invite"));
    // The mediated form wins: once an <invite/> is there, the direct form is not read, even when
    // the "from" yields no room.
    if (!invite.isNull()) {
        result.room = invitedRoom(from);
        // A room that hides who its occupants are names the inviter by its own address for them.
        const QString inviter = invite.attribute(QStringLiteral("from")).trimmed();
        const QString inviterBare = QXmppUtils::jidToBareJid(inviter);
        // For the room "room@host", an inviter "ann@host/phone" becomes "ann@host", while
        // "room@host/ann" is kept whole, since its bare form would name only the room. A plain
        // "room@host" names no person and leaves the inviter empty.
        if (inviterBare.compare(result.room, Qt::CaseInsensitive) != 0)
            result.inviter = inviterBare;
        else if (!QXmppUtils::jidToResource(inviter).isEmpty())
            result.inviter = inviter;
        result.reason = invite.firstChildElement(QStringLiteral("reason")).text();
        result.password = user.firstChildElement(QStringLiteral("password")).text();
        return result;
    }
    const QDomElement direct = child(message, QStringLiteral("x"), MucNs::Conference);
    if (!direct.isNull()) {
        // Here the message comes from the inviter, so the room is read from the jid attribute and
        // not from "from".
        result.room = invitedRoom(direct.attribute(QStringLiteral("jid")));
        result.inviter = QXmppUtils::jidToBareJid(from);
        result.password = direct.attribute(QStringLiteral("password"));
        result.reason = direct.attribute(QStringLiteral("reason"));
    }
    return result;
}

QXmppElement mediatedInvitation(const QString& address)
{
    QXmppElement invite;
    invite.setTagName(QStringLiteral("invite"));
    invite.setAttribute(QStringLiteral("to"), address);
    QXmppElement x;
    x.setTagName(QStringLiteral("x"));
    // <invite/> sets no namespace itself; it takes this one from the <x/> around it.
    x.setAttribute(QStringLiteral("xmlns"), QLatin1String(MucNs::User));
    x.appendChild(invite);
    return x;
}

} // namespace Xmpp
} // namespace Vorn
