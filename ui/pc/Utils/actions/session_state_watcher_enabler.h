#pragma once

#include "vorn/sessions/session_manager_base.h"

#include <QObject>

namespace Utils {

class AggregationEnabler;

// One boolean source for an AggregationEnabler: true while the watched protocol sub-session is
// connected and the session is not reconnecting.
class SessionStateWatcherEnabler : public QObject
{
    Q_OBJECT
public:
    // kind: the sub-session type to watch, 0 or 1; any other kind watches only reconnection.
    SessionStateWatcherEnabler(Vorn::Sessions::SessionManagerBase* manager, int kind, QObject* parent = nullptr);

    // Reports the current value to the enabler at once and then every change. False for a null
    // enabler or when the connection fails.
    bool bindEnabler(Utils::AggregationEnabler* enabler);

signals:
    void sessionEnabled(bool enabled);

public slots:
    void cbSubSessionStateChanged(Vorn::Sessions::SessionManagerBase* manager,
        const Vorn::Sessions::SubSession* subSession, Vorn::Sessions::SubSession::State state);
    void cbReconnectionStateChanged(Vorn::Sessions::SessionManagerBase* manager, bool reconnecting);

private:
    bool value() const { return m_SubSessionConnected && !m_Reconnecting; }
    bool watchesSubSession() const;
    void update(bool subSessionConnected, bool reconnecting);

    const int m_Kind;
    bool m_SubSessionConnected = true;
    bool m_Reconnecting = false;
};

} // namespace Utils
