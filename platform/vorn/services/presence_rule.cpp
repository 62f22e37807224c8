/*
 * Routes edits, loads and rollbacks of a rule through change(), which stores both values before it
 * signals, so listeners see a consistent pair.
 */
#include "vorn/services/presence_rule.h"

namespace Vorn {
namespace Services {

PresenceRule::PresenceRule(int state, QObject* parent)
    : QObject(parent)
    , m_State(state)
{
}

void PresenceRule::setAction(int action)
{
    change(action, m_Param);
}

void PresenceRule::setParam(const QString& param)
{
    change(m_Action, param);
}

void PresenceRule::commit(int action, const QString& param)
{
    m_SavedAction = action;
    m_SavedParam = param;
    change(action, param);
    // Needed because the saved values were replaced before change() compared: with action 1 saved
    // and 2 edited, committing 2 looks unmodified before and after, so change() is silent. Other
    // commits can send the signal twice.
    emit modifiedChanged();
}

void PresenceRule::rollback()
{
    change(m_SavedAction, m_SavedParam);
}

void PresenceRule::change(int action, const QString& param)
{
    const bool wasModified = isModified();
    const bool actionChanges = action != m_Action;
    const bool paramChanges = param != m_Param;
    m_Action = action;
    m_Param = param;
    if (actionChanges)
        emit actionChanged();
    if (paramChanges)
        emit paramChanged();
    if (wasModified != isModified())
        emit modifiedChanged();
}

} // namespace Services
} // namespace Vorn
