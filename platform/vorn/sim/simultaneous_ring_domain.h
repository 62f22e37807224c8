#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace Vorn {
namespace Sim {

// Simultaneous ring: while it is on, a call to the user also rings the numbers of its ring
// locations. An account without the section does not have the service.
//
// Fixture member of an account:
//   "simultaneousRing": {"active": true, "locations": [{"phoneNumber": "+49 30 3"}]}
// "active" defaults to false; a location's members are those of location_records.h (only "id"
// and "phoneNumber" count here).
//
// Its state travels as a map: "active" (bool) and "locations" (list of maps with "id" and
// "phoneNumber"). Requests: FetchSimultaneousRing answers it; SetSimultaneousRingActive (payload
// "active") switches it and answers it. NotFound without the service. Every change, asked or made
// by a test, goes to the user's signed-in connections as Connection::simultaneousRingChanged.
class SimultaneousRingDomain : public Domain
{
public:
    struct Ring
    {
        bool active = false;
        QVariantList locations;

        QVariantMap toMap() const;
    };

    explicit SimultaneousRingDomain(Service& service);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    bool hasService(const QString& user) const { return m_Users.contains(accountUser(user)); }
    Ring ring(const QString& user) const { return m_Users.value(accountUser(user)); }

    // Test controls, false for a user without the service.
    bool setActive(const QString& user, bool active);
    // The ring locations become these numbers, in order.
    bool setLocations(const QString& user, const QStringList& phoneNumbers);

private:
    void tellRing(const QString& name) const;

    QHash<QString, Ring> m_Users; // by account user, only those with the service
};

} // namespace Sim
} // namespace Vorn
