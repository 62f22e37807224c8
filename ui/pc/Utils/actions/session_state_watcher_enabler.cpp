/*
 * Condenses a session manager's sub-session and reconnection signals into one flag for an
 * AggregationEnabler. The constructor connects and then reads the current state; afterwards both
 * callbacks go through update, which emits sessionEnabled only on a change. A null manager leaves
 * the object unconnected.
 */
#include "Utils/actions/session_state_watcher_enabler.h"

#include "Utils/actions/aggregation_enabler.h"
#include "zu/core/logging/logging.h"

namespace Utils {

using Vorn::Sessions::SessionManagerBase;
using Vorn::Sessions::SubSession;

SessionStateWatcherEnabler::SessionStateWatcherEnabler(SessionManagerBase* manager, int kind, QObject* parent)
    : QObject(parent)
    , m_Kind(kind)
{
    ZU_ASSERT_RETURN(manager);
    ZU_CONNECT(manager,
        SIGNAL(subSessionStateChanged(
            Vorn::Sessions::SessionManagerBase*, const Vorn::Sessions::SubSession*, Vorn::Sessions::SubSession::State)),
        this,
        SLOT(cbSubSessionStateChanged(Vorn::Sessions::SessionManagerBase*, const Vorn::Sessions::SubSession*,
            Vorn::Sessions::SubSession::State)));
    ZU_CONNECT(manager, SIGNAL(reconnectionStateChanged(Vorn::Sessions::SessionManagerBase*, bool)), this,
        SLOT(cbReconnectionStateChanged(Vorn::Sessions::SessionManagerBase*, bool)));

    if (watchesSubSession()) {
        if (const SubSession* subSession = manager->getSubSession(m_Kind))
            m_SubSessionConnected = subSession->getState() == SubSession::Connected;
    }
    // No reconnection signal need come for a state that already holds, so a manager that is not
    // connected counts as reconnecting from the start.
    m_Reconnecting = !manager->isConnected();
}

bool SessionStateWatcherEnabler::bindEnabler(AggregationEnabler* enabler)
{
    if (!enabler)
        return false;
    // Reports the current value under this object as key, the same key setEnabled later takes from
    // sender(). Under another key a first false would never be replaced and would hold the
    // aggregate down.
    enabler->setEnabledFor(value(), this);
    return bool(ZU_CONNECT(this, SIGNAL(sessionEnabled(bool)), enabler, SLOT(setEnabled(bool))));
}

void SessionStateWatcherEnabler::cbSubSessionStateChanged(
    SessionManagerBase*, const SubSession* subSession, SubSession::State state)
{
    if (!watchesSubSession() || !subSession || subSession->getType() != m_Kind)
        return;
    update(state == SubSession::Connected, m_Reconnecting);
}

void SessionStateWatcherEnabler::cbReconnectionStateChanged(SessionManagerBase*, bool reconnecting)
{
    update(m_SubSessionConnected, reconnecting);
}

bool SessionStateWatcherEnabler::watchesSubSession() const
{
    return m_Kind == SubSession::SIP || m_Kind == SubSession::XMPP;
}

void SessionStateWatcherEnabler::update(bool subSessionConnected, bool reconnecting)
{
    // The old value must be taken before the members change, or the comparison below would find no
    // difference.
    const bool before = value();
    m_SubSessionConnected = subSessionConnected;
    m_Reconnecting = reconnecting;
    if (value() != before)
        emit sessionEnabled(value());
}

} // namespace Utils
