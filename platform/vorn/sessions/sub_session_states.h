#pragma once

#include "vorn/sessions/sub_session.h"

#include <QHash>
#include <QStringList>

namespace Vorn {
namespace Backend {
class Connection;
struct SignInResult;
} // namespace Backend

namespace Sessions {

class SessionManagerBase;

// The states of one session's sub-sessions as the sign-ins and the service move them. They are made
// at the first sign-in (enabled by the account's services) with the protocol log lines that came
// before them; each sign-in connects them with the hosts the service names, leaving None those the
// user stopped and Reconnecting those the service has down; the service takes one down or brings it
// up on its own; a drop, a sign-out or a failure moves every running one at once. The user's own
// stop and start are SubSessionSwitch's.
class SubSessionStates
{
public:
    explicit SubSessionStates(SessionManagerBase& session);

    // SIP, XMPP and IVQ, added to the session; XMPP is enabled only when the configuration has XMPP
    // chat and presence too.
    void create(const Vorn::Backend::SignInResult& account, bool xmppConfigured);
    // A line of a sub-session's protocol log; kept until create() made the sub-session.
    void addProtocolLogLine(int type, const QString& line);
    // Every enabled sub-session that is running (not None).
    void setRunning(SubSession::State state);
    // Connected, but for those the service has down, and None for those the user stopped; each with
    // the host the service names.
    void connect(const Vorn::Backend::SignInResult& result);
    // The service took the sub-session down or brought it up.
    void onChanged(int type, bool up);
    // The XMPP sub-session's console stream is the connection's (the debug console's); none without one.
    void handOverConsoleStream(const Vorn::Backend::Connection* connection);

private:
    SessionManagerBase& m_Session;
    QHash<int, QStringList> m_EarlyProtocolLog;
};

} // namespace Sessions
} // namespace Vorn
