/*
 * Keeps only the disabled ids, so an id never set counts as enabled.
 */
#include "vorn/actions/enabler.h"

namespace Vorn {
namespace Actions {

Enabler::Enabler(QObject* parent)
    : QObject(parent)
{
}

bool Enabler::isActionEnabled(int actionId) const
{
    return !m_Disabled.contains(actionId);
}

void Enabler::setActionEnabled(int actionId, bool enabled)
{
    if (enabled == isActionEnabled(actionId))
        return;
    if (enabled)
        m_Disabled.remove(actionId);
    else
        m_Disabled.insert(actionId);
    // Emitted after the set has changed, so listeners can query the new state.
    emit enable(this);
}

} // namespace Actions
} // namespace Vorn
