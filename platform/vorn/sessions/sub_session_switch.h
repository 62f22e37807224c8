#pragma once

#include "vorn/backend/request.h"
#include "vorn/sessions/sub_session.h"

#include <QObject>

#include <functional>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace Sessions {

// The user's stop and start of an enabled sub-session of one session, asked of the service: stop,
// from Connecting, Connected or Reconnecting, goes Disconnecting and is None once the service
// agrees; start, from None, Initialized or Reconnecting, goes Connecting and is Connected once it
// agrees. A refusal puts the sub-session back where it was, unless something else moved it on
// meanwhile or the session ended.
class SubSessionSwitch
{
public:
    // Sub-sessions whose parent is session; signedIn tells whether it is signed in and not ending,
    // ending whether it is signing out or gone.
    SubSessionSwitch(const QObject* session, Requests::RequestChannel* requests, std::function<bool()> signedIn,
        std::function<bool()> ending);

    void stop(SubSession* subSession);
    void start(SubSession* subSession);

private:
    // Whether the user may ask the service to stop or start the sub-session now; logs why not.
    bool canAskFor(const SubSession* subSession, const char* what) const;
    // Sets meanwhile and asks the service; done once it agrees, back to the state before if not.
    void ask(
        SubSession* subSession, Vorn::Backend::Request::Kind kind, SubSession::State meanwhile, SubSession::State done);
    // next, unless something else moved the sub-session on from expected meanwhile.
    void settle(SubSession* subSession, SubSession::State expected, SubSession::State next);

    const QObject* m_Session;
    Requests::RequestChannel* m_Requests;
    std::function<bool()> m_SignedIn;
    std::function<bool()> m_Ending;
};

} // namespace Sessions
} // namespace Vorn
