/*
 * Maps the integer codes of presence rules to translated text for display; the methods keep no
 * state, so an answer depends on the code passed in and the translation in use.
 */
#include "Utils/presence/presence_rules_ui_helper.h"

#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/services/presence_rules_handler.h"

namespace Utils {

using Vorn::Services::PresenceRulesData;
using Vorn::Services::PresenceRulesHandler;

PresenceRulesUiHelper::PresenceRulesUiHelper(QObject* parent)
    : QObject(parent)
{
}

QString PresenceRulesUiHelper::getTextForPresnceRulesAction(int action) const
{
    // A code outside these three gives a null string instead of an error, so a caller can test the
    // result with isEmpty().
    switch (action) {
    case PresenceRulesData::NoRules:
        return tr("No rules");
    case PresenceRulesData::ForwardTo:
        return tr("Forward to");
    case PresenceRulesData::SilentAlert:
        return tr("Silent Alert Mode");
    default:
        return QString();
    }
}

bool PresenceRulesUiHelper::presnceRulesActionHasParam(int action) const
{
    return action == PresenceRulesData::ForwardTo;
}

QString PresenceRulesUiHelper::statusText(int transactionState) const
{
    // States other than the two failures give an empty text, which clears an earlier message when
    // the result is shown.
    switch (transactionState) {
    case PresenceRulesHandler::ErrorSaving:
        return tr("Unable to save set presence rules. Please try again later.");
    case PresenceRulesHandler::ErrorFetching:
        return tr("Unable to load presence rules. Please try again later.");
    default:
        return QString();
    }
}

} // namespace Utils
