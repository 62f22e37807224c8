#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QVariantList>

namespace Vorn {
namespace Sim {

// Presence rules: for each presence state (Services::PresenceRulesData::State) what the server does
// with an incoming call while the user is in it. An account without the section has no rules.
//
// Fixture member of an account:
//   "presenceRules": [{"state": "away", "action": "forward", "param": "+49 30 1234"}]
// "state" is "available", "away", "busy" or "offline"; "action" "none" (default), "forward" or
// "silent"; "param" the forward number. Every state has a rule: those not listed do nothing.
//
// A rule travels as a map of "state", "action" (numbers) and "param". Requests: FetchPresenceRules
// answers the rules in state order; SetPresenceRules (payload "rules") replaces the rules it names
// and answers them all; a rule that is not valid (PresenceRulesData::isValid) refuses the whole
// request (Refused), changing nothing. NotFound without the service.
class PresenceRulesDomain : public Domain
{
public:
    explicit PresenceRulesDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    bool hasService(const QString& user) const { return m_Users.contains(accountUser(user)); }
    // The rules in state order; empty without the service.
    QVariantList rules(const QString& user) const { return m_Users.value(accountUser(user)); }

private:
    QHash<QString, QVariantList> m_Users; // by account user, only those with the service
};

} // namespace Sim
} // namespace Vorn
