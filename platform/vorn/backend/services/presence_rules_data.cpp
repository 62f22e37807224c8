/*
 * Converts presence rules between numbers, text keys and maps, and checks them. The name lists and
 * the enums share their numbering, so a lookup by index or by name needs no further table. toMap
 * copies its arguments unchecked; isValid is the separate check.
 */
#include "vorn/backend/services/presence_rules_data.h"

#include "vorn/backend/presence_state.h"

#include <QRegularExpression>
#include <QStringList>

namespace Vorn {
namespace Services {

namespace {

// Each position is the State value: "busy" at index 2 is Busy. Reordering one without the other
// changes what the names mean.
const QStringList StateNames {
    QStringLiteral("available"), QStringLiteral("away"), QStringLiteral("busy"), QStringLiteral("offline")};
const QStringList ActionNames {QStringLiteral("none"), QStringLiteral("forward"), QStringLiteral("silent")};

} // namespace

int PresenceRulesData::PresenceStateToIMPState(int state)
{
    // The two numberings differ: Busy is 2 as a rule's state but 11 as a presence state.
    switch (state) {
    case Available:
        return Backend::PresenceState::Available;
    case Away:
        return Backend::PresenceState::Away;
    case Busy:
        return Backend::PresenceState::Busy;
    case Offline:
        return Backend::PresenceState::Offline;
    default:
        return Backend::PresenceState::Unknown;
    }
}

int PresenceRulesData::stateFromName(const QString& name)
{
    return int(StateNames.indexOf(name));
}

QString PresenceRulesData::stateName(int state)
{
    // value() gives an empty string for an index out of range, where at() would assert.
    return StateNames.value(state);
}

int PresenceRulesData::actionFromName(const QString& name)
{
    return int(ActionNames.indexOf(name));
}

QString PresenceRulesData::actionName(int action)
{
    return ActionNames.value(action);
}

bool PresenceRulesData::isValid(int state, int action, const QString& param)
{
    if (state < 0 || state >= StateCount || action < NoRules || action > SilentAlert)
        return false;
    if (action != ForwardTo)
        return true;
    // A dialable number, or a sip, sips or tel address.
    static const QRegularExpression number(
        QStringLiteral("^(\\+?[0-9*#][0-9*# \\-]*|(sip|sips|tel):[a-zA-Z0-9@.+;=\\-]+)$"));
    // The length counts surrounding spaces, the pattern does not see them. "+49 30-12" passes; "+"
    // alone fails, as a digit, * or # must follow.
    return param.size() <= 80 && number.match(param.trimmed()).hasMatch();
}

QVariantMap PresenceRulesData::toMap(int state, int action, const QString& param)
{
    return {{QStringLiteral("state"), state}, {QStringLiteral("action"), action}, {QStringLiteral("param"), param}};
}

} // namespace Services
} // namespace Vorn
