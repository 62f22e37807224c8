#include "vorn/sessions/sub_session.h"

#include <QXmppClient.h>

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

QXmppClient* SubSession::xmppClient() const
{
    return m_XmppClient.data();
}

void SubSession::setXmppClient(QXmppClient* client)
{
    m_XmppClient = client;
}

} // namespace Sessions
} // namespace Vorn
