/*
 * Combines reports from several sources into one flag that drives actions. Reports arrive through
 * setEnabledFor or through slots that use sender() as the key, and bound actions follow enabled().
 * Direct calls to those slots have no sender and share the null key.
 */
#include "Utils/actions/aggregation_enabler.h"

#include "zu/core/logging/logging.h"

#include <QAction>

namespace Utils {

AggregationEnabler::AggregationEnabler(QObject* parent)
    : QObject(parent)
{
}

void AggregationEnabler::bindAction(QAction* action, int flags)
{
    ZU_ASSERT_RETURN(action);
    if (flags & BindVisible) {
        ZU_CONNECT(this, &AggregationEnabler::enabled, action, &QAction::setVisible);
        action->setVisible(m_Aggregate);
    }
    if (flags & BindEnabled) {
        ZU_CONNECT(this, &AggregationEnabler::enabled, action, &QAction::setEnabled);
        action->setEnabled(m_Aggregate);
    }
}

void AggregationEnabler::setEnabledFor(bool value, QObject* source)
{
    m_Sources.insert(source, value);
    // An AND cannot move towards the value it already has.
    if (value == m_Aggregate)
        return;
    // One changed report needs a full recount: with A and B both false, A turning true still
    // leaves the result false.
    bool aggregate = true;
    for (bool sourceValue : qAsConst(m_Sources))
        aggregate = aggregate && sourceValue;
    if (aggregate == m_Aggregate)
        return;
    m_Aggregate = aggregate;
    emit enabled(aggregate);
}

void AggregationEnabler::setEnabled(bool enabled)
{
    setEnabledFor(enabled, sender());
}

void AggregationEnabler::enable()
{
    setEnabledFor(true, sender());
}

void AggregationEnabler::disable()
{
    setEnabledFor(false, sender());
}

} // namespace Utils
