/*
 * Turns a user's stop or start into a request to the service while showing the expected state at
 * once. A call first passes the shared precondition check, then a check of the current state, and
 * only then is the transitional state set and the request sent. The reply, agreed or refused,
 * comes back through one settling step that acts only if the transitional state still stands, so
 * late replies cannot overwrite newer changes.
 */
#include "vorn/sessions/sub_session_switch.h"

#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QMetaEnum>

namespace Vorn {
namespace Sessions {

// Both predicates are stored and called afresh for each request or reply, so they must stay
// callable as long as this object is used. The session pointer is only compared with a
// sub-session's parent.
SubSessionSwitch::SubSessionSwitch(const QObject* session, Requests::RequestChannel* requests,
    std::function<bool()> signedIn, std::function<bool()> ending)
    : m_Session(session)
    , m_Requests(requests)
    , m_SignedIn(std::move(signedIn))
    , m_Ending(std::move(ending))
{
}

void SubSessionSwitch::stop(SubSession* subSession)
{
    if (!canAskFor(subSession, "stop"))
        return;
    const SubSession::State state = subSession->getState();
    // A second stop while Disconnecting ends here, so it sends no further request.
    if (state != SubSession::Connecting && state != SubSession::Connected && state != SubSession::Reconnecting) {
        ZU_LOG_INFO << "Sub-session " << int(subSession->getType()) << " is not running: nothing to stop";
        return;
    }
    ask(subSession, Backend::Request::StopSubSession, SubSession::Disconnecting, SubSession::None);
}

void SubSessionSwitch::start(SubSession* subSession)
{
    if (!canAskFor(subSession, "start"))
        return;
    const SubSession::State state = subSession->getState();
    // Connecting is left out so that a repeated start sends nothing, and Disconnecting so that a
    // start cannot overtake a pending stop.
    if (state != SubSession::None && state != SubSession::Initialized && state != SubSession::Reconnecting) {
        ZU_LOG_INFO << "Sub-session " << int(subSession->getType()) << " is running or stopping: not started";
        return;
    }
    ask(subSession, Backend::Request::StartSubSession, SubSession::Connecting, SubSession::Connected);
}

bool SubSessionSwitch::canAskFor(const SubSession* subSession, const char* what) const
{
    const char* why = nullptr;
    // The null test must come first, as the later branches dereference the pointer. The first
    // failing condition gives the logged reason.
    if (!subSession || subSession->parent() != m_Session)
        why = "not a sub-session of this session";
    else if (!subSession->isEnabled())
        why = "the sub-session is not enabled";
    else if (!m_SignedIn())
        why = "the session is not signed in";
    else if (!m_Requests->isAttached())
        why = "the session is reconnecting";
    if (why)
        ZU_LOG_WARNING << "Cannot " << what << " the sub-session: " << why;
    return !why;
}

void SubSessionSwitch::ask(
    SubSession* subSession, Vorn::Backend::Request::Kind kind, SubSession::State meanwhile, SubSession::State done)
{
    // Read before the transitional state is set; otherwise a refusal would restore that one, e.g.
    // Disconnecting instead of Connected.
    const SubSession::State before = subSession->getState();
    const int type = subSession->getType();
    ZU_LOG_INFO << Backend::Request::kindName(kind) << " of sub-session " << type;
    // Set before sending, because the reply handlers compare against this state.
    subSession->setState(meanwhile);
    m_Requests->send(
        kind, {{QStringLiteral("type"), type}}, subSession,
        [this, subSession, meanwhile, done](const QVariant&) { settle(subSession, meanwhile, done); },
        [this, subSession, meanwhile, before, kind, type](const Backend::RequestError& error) {
            ZU_LOG_WARNING << Backend::Request::kindName(kind) << " of sub-session " << type
                           << " refused: " << QMetaEnum::fromType<Backend::RequestError::Code>().valueToKey(error.code);
            settle(subSession, meanwhile, before);
        });
}

void SubSessionSwitch::settle(SubSession* subSession, SubSession::State expected, SubSession::State next)
{
    // Suppose a start set Connecting and the service then moved the sub-session to Reconnecting:
    // the start's reply expects Connecting, finds Reconnecting and changes nothing.
    if (!m_Ending() && subSession->getState() == expected)
        subSession->setState(next);
}

} // namespace Sessions
} // namespace Vorn
