#pragma once

#include <QStringList>
#include <QVariantMap>

#include <functional>

class QDomElement;
class QXmppIq;

namespace Vorn {
namespace Xmpp {

class DomainHost;

// The owner's and moderators' operations on a room, as the rooms domain hands them on: its
// configuration form (read in, and filled in with the requests' terms), members, roles, its
// opening when new and its end. Each goes by the room's owner and admin iqs; a request is answered
// with the room's jid (or what it asked for), or refused with the room's error (forbidden ->
// Refused). The rooms domain owns it and keeps its own records of the rooms.
class RoomAdministration
{
public:
    explicit RoomAdministration(DomainHost& connection);

    void requestConfiguration(int id, const QString& jid);
    // submitted: the room took the form; it answers the request.
    void submitConfiguration(int id, const QString& jid, const QVariantMap& form, const QString& password,
        const std::function<void()>& submitted);
    void fetchMembers(int id, const QString& jid);
    void removeMembers(int id, const QString& jid, const QStringList& members);
    // The occupant's role by the nickname the room knows it by ("none" kicks).
    void setRole(int id, const QString& jid, const QString& nick, const QString& role);
    // destroyed: the room is gone; it answers the request.
    void destroy(int id, const QString& jid, const std::function<void()>& destroyed);
    // A room made by joining it is locked until configured: it opens under the name, and stays.
    // A private one lets in only its members, is not listed and shows everyone's address to all.
    void openNewRoom(const QString& jid, const QString& name, bool privateRoom, const std::function<void()>& opened,
        const std::function<void()>& refused);
    // The addresses become members of the room (as far as the room lets the user say so); done
    // follows either way.
    void grantMembership(const QString& jid, const QStringList& addresses, const std::function<void()>& done);

private:
    // An iq to the room; id is answered with the room's jid (or refused with the room's error).
    void sendToRoom(int id, const QString& jid, QXmppIq& iq, const std::function<void(const QDomElement&)>& done = {});

    DomainHost& m_Connection;
};

} // namespace Xmpp
} // namespace Vorn
