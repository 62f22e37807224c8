#pragma once

#include "vorn/xmpp/element_iq.h"

#include <QDateTime>
#include <QDomElement>
#include <QList>
#include <QString>

#include <QXmppElement.h>

#include <functional>

class QXmlStreamWriter;

namespace Vorn {
namespace Xmpp {

// The multi-user-chat namespaces.
namespace MucNs {
extern const char* const Muc; // "http://jabber.org/protocol/muc"
extern const char* const User; // "...#user"
extern const char* const Admin; // "...#admin"
extern const char* const Owner; // "...#owner"
extern const char* const RoomConfig; // "...#roomconfig", the configuration form's FORM_TYPE
extern const char* const Conference; // "jabber:x:conference", direct invitations
} // namespace MucNs

// An iq whose child is one <query/> of a namespace, its content written by a function.
class QueryIq : public ElementIq
{
public:
    QueryIq(QXmppIq::Type type, const QString& to, const QString& xmlns, Writer content = {});
};

// A presence from a room, as the room's occupant list needs it.
struct MucPresence
{
    QString room; // the room's bare jid
    QString nick; // the occupant's nickname (the from's resource)
    bool unavailable = false;
    bool error = false;
    QString errorCondition; // "not-authorized", "forbidden", ... for an error
    QString affiliation; // "owner", "admin", "member", "none", "outcast"
    QString role; // "moderator", "participant", "visitor", "none"
    QString realJid; // the occupant's bare jid where the room shows it
    QString actorNick; // who kicked, banned or removed the occupant
    QString actorJid;
    QList<int> codes; // the status codes
    bool destroyed = false; // the room went

    static MucPresence parse(const QDomElement& presence);
    bool isSelf(const QString& ownNick) const { return codes.contains(110) || nick == ownNick; }
};

// A groupchat message from a room: a line, a subject, or both.
struct MucMessage
{
    QString room;
    QString nick; // empty for the room itself
    QString id;
    QString body;
    bool hasBody = false;
    bool hasSubject = false;
    QString subject;
    QDateTime time; // when it was said: now, until JoinedRoom::date dates it
    bool delayed = false; // the room's history, said before the user came (JoinedRoom::date)
    QDateTime stamp; // its delay's stamp (XEP-0203), if it carries one
    QString stampedBy; // its delay's "from": whoever stamped it
    QString stanzaId; // the id the room's archive gave the line (XEP-0359, by the room); may be empty

    static MucMessage parse(const QDomElement& message);
};

// An invitation into a room: direct from the inviter (XEP-0249) or mediated by the room (XEP-0045).
struct MucInvitation
{
    QString room; // the room's bare jid; empty when the message invites to nothing
    QString sender; // the message's "from": the inviter, or the room that passes the invitation on
    QString inviter; // the inviter's bare jid as the message names it, or the room's address for them
    QString password;
    QString reason;

    static MucInvitation parse(const QDomElement& message);
    bool isValid() const { return !room.isEmpty(); }
};

// A mediated invitation for the room to pass on to the address.
QXmppElement mediatedInvitation(const QString& address);

// An iq's <query/> child.
QDomElement queryOf(const QDomElement& iq);
// A room's JID as the rooms are kept by: trimmed and in lower case.
QString roomKey(const QString& jid);

// The condition of a stanza's <error/> ("item-not-found"); empty for none.
QString errorCondition(const QDomElement& stanza);

class IqRequests;
// The iq's answer handled in two: done hears a result, failed an error or the end of the stream (a
// null element). False when the stream did not take the iq; neither runs then.
using IqReply = std::function<void(const QDomElement& iq)>;
bool sendIq(IqRequests& iqs, QXmppIq& iq, const IqReply& done, const IqReply& failed);

} // namespace Xmpp
} // namespace Vorn
