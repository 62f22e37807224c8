#pragma once

#include "vorn/sim/domain.h"
#include "vorn/sim/room_record.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Vorn {
namespace Sim {

// The chat-rooms domain: the rooms the user takes part in.
//
// Fixture member of an account: "rooms", in list order:
//   [{"jid": "team@rooms.zarn.example", required, unique per account (case is ignored)
//     "name": "Team Room",              optional, default the jid
//     "description": "...",             optional
//     "owner": true}]                   optional, default false
//
// Requests (payload "jid"; a room the user does not take part in is NotFound):
// - JoinRoom (the room may also come first in "addresses", as an action names it): result the
//   room's jid.
// - RequestRoomConfiguration: only the owner (else Refused); result the configuration form, a
//   QVariantMap of "jid", "name" and "description".
// - DestroyRoom: only the owner (else Refused); the room leaves the list and every signed-in
//   connection of the user hears Connection::roomRemoved; result the jid.
class RoomsDomain : public Domain
{
public:
    explicit RoomsDomain(Service& service);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    QList<RoomRecord> rooms(const QString& user) const { return m_Rooms.value(accountUser(user)); }

private:
    // The index of the user's room of that jid, or -1.
    int find(const QString& user, const QString& jid) const;

    QHash<QString, QList<RoomRecord>> m_Rooms; // by account user
};

} // namespace Sim
} // namespace Vorn
