#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace Vorn {
namespace Sim {

// Simultaneous ring: while it is on, a call to the user also rings the numbers of its ring
// locations; doNotRing spares them while the user is on a call already. A ring location may ask
// for an answer confirmation ("active"). An account without the section does not have the service.
//
// Fixture member of an account:
//   "simultaneousRing": {"active": true, "doNotRing": true,
//                        "locations": [{"phoneNumber": "+49 30 3", "active": true}]}
// "active" and "doNotRing" default to false; a location's members are those of location_records.h
// (only "id", "phoneNumber" and "active" - answer confirmation - count here).
//
// Its state travels as a map: "active", "doNotRing" (bools) and "locations" (list of maps with
// "id", "phoneNumber" and "active"). Requests:
// - FetchSimultaneousRing answers it;
// - SetSimultaneousRingActive (payload "active") switches it and answers it;
// - SaveSimultaneousRing (payload "active", "doNotRing" and "locations", each with "phoneNumber"
//   and "active") replaces them all - the locations get the ids 1, 2, ... in order - and answers it.
// NotFound without the service. SaveSimultaneousRing is Refused for flags that are not bools, for
// locations that are not such a list, for more than maxLocations(), for a number that is not
// ringable (location_records.h; empty is allowed) or listed twice. Every change, asked or made by
// a test, goes to the user's signed-in connections as Connection::simultaneousRingChanged.
class SimultaneousRingDomain : public Domain
{
public:
    struct Ring
    {
        bool active = false;
        bool doNotRing = false;
        QVariantList locations;

        QVariantMap toMap() const;
    };

    explicit SimultaneousRingDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    bool hasService(const QString& user) const { return m_Users.contains(accountUser(user)); }
    Ring ring(const QString& user) const { return m_Users.value(accountUser(user)); }
    // How many ring locations the service keeps at most.
    static int maxLocations() { return 10; }

    // Test controls, false for a user without the service.
    bool setActive(const QString& user, bool active);
    // The ring locations become these numbers, in order, without answer confirmation.
    bool setLocations(const QString& user, const QStringList& phoneNumbers);

private:
    Answer save(const QString& user, const QVariantMap& payload);
    void setRing(const QString& name, const Ring& ring);
    void tellRing(const QString& name) const;

    QHash<QString, Ring> m_Users; // by account user, only those with the service
};

} // namespace Sim
} // namespace Vorn
