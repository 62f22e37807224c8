#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QMap>
#include <QVariantMap>

#include <optional>

namespace Vorn {
namespace Sim {

// The call services the server keeps for each user: forwarding (always, busy, not reachable, no
// answer), hide number, do not disturb and remote office (Controllers::SupplementaryService ids).
// A service the account does not list is not offered.
//
// Fixture member of an account:
//   "callServices": {
//     "doNotDisturb": {"active": true},               by name: "forwardAlways", "forwardBusy",
//     "forwardBusy": {"active": false,                 "forwardNotReachable", "forwardNoAnswer",
//                     "attributes": {"forwardToPhoneNumber": "+49 30 1"}},  "hideNumber",
//     "remoteOffice": {"attributes": {"remoteOfficeNumber": "+49 30 2"}}    "doNotDisturb", "remoteOffice"
//   }
// "active" defaults to false, "attributes" (name to text) to none.
//
// A service travels as a map: "id" (int), "state" (1 active, 0 not) and "attributes" (name to text).
// Requests: FetchCallServices answers the ids offered, ascending; FetchCallService (payload "id")
// one service; ChangeCallService (payload "id", "state" 0 or 1, optional "attributes" merged into
// the service's) changes it and answers it. NotFound for a service not offered, Refused for another
// state. Every change, asked or made by a test, goes to the user's signed-in connections as
// Connection::callServiceChanged.
class SupplementaryServicesDomain : public Domain
{
public:
    struct CallService
    {
        int id = 0;
        int state = 0;
        QVariantMap attributes;

        QVariantMap toMap() const;
    };

    explicit SupplementaryServicesDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString&, SignInResult&) const override { }

    // The user's service of that id; none when it is not offered.
    std::optional<CallService> callService(const QString& user, int id) const;

    // Test control: the service changes on the server (another client, the phone's keys). False
    // for an unknown user or a service not offered.
    bool setCallService(const QString& user, int id, bool active, const QVariantMap& attributes = QVariantMap());

private:
    Answer change(const QString& user, const QVariantMap& payload);

    QHash<QString, QMap<int, CallService>> m_Users; // by account user, then by id
};

} // namespace Sim
} // namespace Vorn
