#pragma once

#include "vorn/backend/room_record.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/xmpp/room_directory.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace Vorn {
namespace Xmpp {

class DomainHost;

// The rooms lists of a connection (the user's rooms, as bookmarks, and the room service's public
// rooms) and the names they give the rooms. They are read once the room service is known, which
// may be after the sign-in: then they come as roomsListed, else with the sign-in's result; and
// again for each ListRooms.
class RoomsList
{
public:
    explicit RoomsList(DomainHost& connection);

    // The connection's discovery has the services' answers.
    void onServicesDiscovered();
    void fillSignIn(Vorn::Backend::SignInResult& result) const;
    void onSignedIn() { m_SignedIn = true; }
    bool signedIn() const { return m_SignedIn; }

    bool serviceKnown() const { return m_Directory != nullptr; }
    // The room service; empty while unknown or when the server offers none.
    QString service() const;
    // The server's keeping of the user's rooms; null while the room service is unknown.
    RoomDirectory* directory() const { return m_Directory.get(); }
    // Whether the room is of the own server's room service.
    bool isOwnServiceRoom(const QString& roomJid) const;

    // Answers a ListRooms request.
    void list(int id);
    // The room's name as the lists give it (or as the user named it), else its address.
    QString name(const QString& jid) const;
    bool hasName(const QString& jid) const;
    void setName(const QString& jid, const QString& name);
    void forgetName(const QString& jid);

private:
    void remember(const QList<Vorn::Backend::RoomRecord>& rooms);

    DomainHost& m_Connection;
    std::unique_ptr<RoomDirectory> m_Directory;
    QHash<QString, QString> m_Names; // by lower-case jid
    QList<Vorn::Backend::RoomRecord> m_SignInRooms;
    QList<Vorn::Backend::RoomRecord> m_SignInPublicRooms;
    bool m_SignedIn = false;
};

} // namespace Xmpp
} // namespace Vorn
