#include "vorn/actions/action.h"

namespace Vorn {
namespace Actions {

Action::Action(const ActionData& data, QObject* parent)
    : QObject(parent)
    , m_Data(data)
{
}

bool Action::isCommunicationAction(int id)
{
    return (id >= AnswerCall && id <= JoinHangout) || (id >= EndAllCalls && id <= Transfer);
}

void Action::setEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    emit enabledChanged();
}

void Action::trigger()
{
    if (m_Enabled)
        emit triggered();
}

} // namespace Actions
} // namespace Vorn
