#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QVariantList>

namespace Vorn {
namespace Sim {

// The mobility ("anywhere") service: the phones a user's calls may also reach, each switched on
// or off. An account without the section does not have the service.
//
// Fixture member of an account:
//   "anywhereLocations": [{"description": "Mobile", "phoneNumber": "+49 170 1", "active": true}]
// (see location_records.h for the members of a location).
//
// Requests: FetchAnywhereLocations answers the locations in order; SetAnywhereLocationActive
// (payload "id", "active") switches one and answers them all. NotFound without the service or for
// an unknown location. Every change, asked or made by a test, goes to the user's signed-in
// connections as Connection::anywhereLocationsChanged with the whole list.
class AnywhereDomain : public Domain
{
public:
    explicit AnywhereDomain(Service& service);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    bool hasService(const QString& user) const { return m_Users.contains(accountUser(user)); }
    // Empty for a user without the service.
    QVariantList locations(const QString& user) const { return m_Users.value(accountUser(user)); }

    // Test controls, false for a user without the service or an unknown location.
    bool setLocationActive(const QString& user, int id, bool active);
    // A location added on the server; its id.
    int addLocation(const QString& user, const QString& description, const QString& phoneNumber, bool active);
    bool removeLocation(const QString& user, int id);

private:
    void tellLocations(const QString& name) const;

    QHash<QString, QVariantList> m_Users; // by account user, only those with the service
};

} // namespace Sim
} // namespace Vorn
