/*
 * Keeps a list of presence rules for each account that has the fixture section, and answers fetch
 * and set requests from it. readAccount seeds the list from a full set of empty rules, handle
 * reads it or replaces entries, and fillSignIn reports whether the account has a list at all. A
 * rule's index in the list equals its state number, which both writers rely on when they assign by
 * state.
 */
#include "vorn/sim/presence_rules_domain.h"

#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/backend/sign_in_result.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

using Vorn::Services::PresenceRulesData;

const QString Section = QStringLiteral("presenceRules");
const QString StateKey = QStringLiteral("state");
const QString ActionKey = QStringLiteral("action");
const QString ParamKey = QStringLiteral("param");

// Appending in ascending state order makes index and state agree: the rule for state 2 sits at
// rules[2]. Another order here would send later assignments to the wrong rule.
QVariantList emptyRules()
{
    QVariantList rules;
    for (int state = 0; state < PresenceRulesData::StateCount; ++state)
        rules.append(PresenceRulesData::toMap(state, PresenceRulesData::NoRules, QString()));
    return rules;
}

} // namespace

PresenceRulesDomain::PresenceRulesDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> PresenceRulesDomain::kinds() const
{
    return {Request::FetchPresenceRules, Request::SetPresenceRules};
}

bool PresenceRulesDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    // Without the section the user gets no entry, so later requests end in NotFound. An empty
    // section still stores a list, with NoRules for each state.
    if (!account.contains(Section))
        return true;
    QVariantList rules = emptyRules();
    const QJsonArray list = account.value(Section).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject object = value.toObject();
        const int state = PresenceRulesData::stateFromName(object.value(StateKey).toString());
        const int action = object.contains(ActionKey)
            ? PresenceRulesData::actionFromName(object.value(ActionKey).toString())
            : int(PresenceRulesData::NoRules);
        const QString param = object.value(ParamKey).toString();
        if (!PresenceRulesData::isValid(state, action, param)) {
            if (error)
                *error = QStringLiteral("account %1, %2: a rule that is not valid").arg(user, Section);
            return false;
        }
        // The validity check must come first, since state is used as an index. A state listed
        // twice keeps its last rule.
        rules[state] = PresenceRulesData::toMap(state, action, param);
    }
    m_Users.insert(user, rules);
    return true;
}

Domain::Answer PresenceRulesDomain::handle(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    if (!m_Users.contains(name))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no presence rules"))};
    if (request.kind == Request::SetPresenceRules) {
        // Edits go to a copy that is stored after the loop. If the second of three rules is bad,
        // the first is dropped with the copy.
        QVariantList rules = m_Users.value(name);
        const QVariantList asked = request.payload.value(QStringLiteral("rules")).toList();
        for (const QVariant& item : asked) {
            const QVariantMap rule = item.toMap();
            // A missing state becomes -1, since the 0 that toInt gives by default is a real state.
            const int state = rule.value(StateKey, -1).toInt();
            const int action = rule.value(ActionKey, -1).toInt();
            const QString param = rule.value(ParamKey).toString();
            if (!PresenceRulesData::isValid(state, action, param))
                return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("presence rule not valid"))};
            // A number is kept only where the rule forwards.
            rules[state] = PresenceRulesData::toMap(
                state, action, action == PresenceRulesData::ForwardTo ? param.trimmed() : QString());
        }
        m_Users.insert(name, rules);
    } else if (request.kind != Request::FetchPresenceRules) {
        return Domain::handle(user, request);
    }
    return {m_Users.value(name), RequestError()};
}

void PresenceRulesDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.presenceRules = hasService(user);
}

} // namespace Sim
} // namespace Vorn
