#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace Vorn {
namespace Sim {

// The mobility ("anywhere") service: the phones a user's calls may also reach, each switched on
// or off, with its details, and whether a click-to-dial call alerts all of them at once. An
// account without the "anywhereLocations" section does not have the service.
//
// Fixture members of an account:
//   "anywhereLocations": [{"description": "Mobile", "phoneNumber": "+49 170 1", "active": true,
//                          "useDiversionInhibitor": true, "answerConfirmationRequired": false,
//                          "halcyraCallControl": true}],
//   "anywhereAlertAll": true
// (see location_records.h for the other members of a location). The three details and
// "anywhereAlertAll" default to false.
//
// A location travels as a map of "id", "description", "phoneNumber" and "active"; its details
// add "useDiversionInhibitor", "answerConfirmationRequired" and "halcyraCallControl" (bools).
// Requests:
// - FetchAnywhereLocations answers "locations" (in order) and "alertAll";
// - SetAnywhereLocationActive (payload "id", "active") switches one and answers the locations;
// - SetAnywhereAlertAll (payload "alertAll", a bool) answers the new value;
// - FetchAnywhereLocationDetails (payload "id") answers the location with its details;
// - SaveAnywhereLocationDetails (payload "id" and any of the three details, bools) answers as the
//   fetch does;
// - AddAnywhereLocation (payload "phoneNumber") adds a switched-on location without description
//   and details, and answers its id;
// - RemoveAnywhereLocation (payload "id") answers the id.
// NotFound without the service or for an unknown location; Refused for a value that is not a
// bool, and for a new number that is empty, not ringable (location_records.h) or listed already.
// Every change, asked or made by a test, goes to the user's signed-in connections:
// Connection::anywhereLocationsChanged with the whole list, anywhereAlertAllChanged, and
// anywhereLocationDetailsChanged with the location's details.
class AnywhereDomain : public Domain
{
public:
    explicit AnywhereDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    bool hasService(const QString& user) const { return m_Users.contains(accountUser(user)); }
    // Empty for a user without the service.
    QVariantList locations(const QString& user) const { return m_Users.value(accountUser(user)).locations; }
    bool alertAll(const QString& user) const { return m_Users.value(accountUser(user)).alertAll; }
    // The location with its details; none for a user without the service or an unknown location.
    std::optional<QVariantMap> locationDetails(const QString& user, int id) const;

    // Test controls, false for a user without the service or an unknown location.
    bool setLocationActive(const QString& user, int id, bool active);
    // A location added on the server; its id (0 for a user without the service).
    int addLocation(const QString& user, const QString& description, const QString& phoneNumber, bool active);
    bool removeLocation(const QString& user, int id);
    bool setAlertAll(const QString& user, bool alertAll);
    // details: any of the three details, merged into the location's.
    bool setLocationDetails(const QString& user, int id, const QVariantMap& details);

private:
    struct Anywhere
    {
        QVariantList locations;
        QHash<int, QVariantMap> details; // by location id: the three details
        bool alertAll = false;
    };

    Answer handleLocation(const QString& user, const Request& request);
    Answer addAsked(const QString& user, const QVariantMap& payload);
    Answer saveDetails(const QString& user, const QVariantMap& payload);
    void tellLocations(const QString& name) const;

    QHash<QString, Anywhere> m_Users; // by account user, only those with the service
};

} // namespace Sim
} // namespace Vorn
