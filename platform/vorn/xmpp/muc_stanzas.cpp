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
} // namespace MucNs

namespace {

const QString StanzaErrorNs = QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas");

QDomElement child(const QDomElement& parent, const QString& name, const char* xmlns)
{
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
    if (iq.id().isEmpty())
        iq.setId(QXmppUtils::generateStanzaHash());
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
        if (element.namespaceURI() == StanzaErrorNs && element.tagName() != QLatin1String("text"))
            return element.tagName();
    }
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
    result.subject = subject.text();
    const QDomElement delay = child(message, QStringLiteral("delay"), "urn:xmpp:delay");
    result.delayed = !delay.isNull();
    result.time
        = delay.isNull() ? QDateTime() : QXmppUtils::datetimeFromString(delay.attribute(QStringLiteral("stamp")));
    if (!result.time.isValid())
        result.time = QDateTime::currentDateTimeUtc();
    return result;
}

} // namespace Xmpp
} // namespace Vorn
