#include "vorn/sessions/sub_session.h"

namespace Vorn {
namespace Sessions {

SubSession::SubSession(Type type, QObject* parent)
    : QObject(parent)
    , m_Type(type)
{
}

void SubSession::setState(State state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit stateChanged(this, state);
}

void SubSession::setPresenceRulesEnabled()
{
    if (m_PresenceRules)
        return;
    m_PresenceRules = true;
    emit presenceRulesEnabled();
}

} // namespace Sessions
} // namespace Vorn
