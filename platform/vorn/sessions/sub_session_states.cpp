/*
 * Creates the sub-sessions of a session and moves them through their states as results and up or
 * down reports arrive. Log lines that come before create() wait by type and are handed to the new
 * objects. Later calls find each sub-session through the session by its type, and state changes
 * skip the disabled ones.
 */
#include "vorn/sessions/sub_session_states.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Sessions {

namespace {

// In the order create() makes them, the order they change together.
constexpr SubSession::Type Types[] = {SubSession::SIP, SubSession::XMPP, SubSession::IVQ};

} // namespace

SubSessionStates::SubSessionStates(SessionManagerBase& session)
    : m_Session(session)
{
}

void SubSessionStates::create(const Vorn::Backend::SignInResult& account, bool xmppConfigured)
{
    // XMPP needs both the account's service and the configuration; the other two need the service
    // alone. A disabled kind still gets its object, which stays in None.
    const struct
    {
        SubSession::Type type;
        bool enabled;
    } kinds[] = {
        {SubSession::SIP, account.hasService(QStringLiteral("sip"))},
        {SubSession::XMPP, account.hasService(QStringLiteral("xmpp")) && xmppConfigured},
        {SubSession::IVQ, account.hasService(QStringLiteral("ivq"))},
    };
    for (const auto& kind : kinds) {
        // The session is made the parent, which is what SubSession::start() and stop() look for.
        auto* subSession = new SubSession(kind.type, &m_Session);
        subSession->setEnabled(kind.enabled);
        // take() empties the waiting list, and the lines go in before the session is given the
        // object, so they stay ahead of later ones.
        for (const QString& line : m_EarlyProtocolLog.take(kind.type))
            subSession->addLogLine(line);
        m_Session.addSubSession(subSession);
        if (kind.enabled)
            subSession->setState(SubSession::Initialized);
    }
}

void SubSessionStates::addProtocolLogLine(int type, const QString& line)
{
    if (SubSession* subSession = m_Session.getSubSession(type)) {
        subSession->addLogLine(line);
        return;
    }
    // The sign-in's lines, until its sub-sessions exist.
    QStringList& early = m_EarlyProtocolLog[type];
    early.append(line);
    // The same limit as the sub-session's own log: the 501st line pushes out the first. Long lines
    // are cut only when addLogLine() receives them.
    if (early.size() > SubSession::LogLines)
        early.removeFirst();
}

void SubSessionStates::setRunning(SubSession::State state)
{
    // A stopped sub-session neither reconnects nor disconnects with the others.
    for (const SubSession::Type type : Types) {
        SubSession* subSession = m_Session.getSubSession(type);
        if (subSession && subSession->isEnabled() && subSession->getState() != SubSession::None)
            subSession->setState(state);
    }
}

void SubSessionStates::connect(const Vorn::Backend::SignInResult& result)
{
    for (const SubSession::Type type : Types) {
        SubSession* subSession = m_Session.getSubSession(type);
        if (!subSession || !subSession->isEnabled())
            continue;
        // Set before the state, so that a move from Initialized to Connected signals the new host
        // once, with the state change.
        subSession->setHost(result.subSessionHosts.value(type));
        // Stopped is tested first, so a type listed as both stopped and down ends in None. One
        // that is only down keeps its state, say Connecting.
        if (result.subSessionsStopped.contains(type))
            subSession->setState(SubSession::None);
        else if (!result.subSessionsDown.contains(type))
            subSession->setState(SubSession::Connected);
    }
}

void SubSessionStates::onChanged(int type, bool up)
{
    SubSession* subSession = m_Session.getSubSession(type);
    if (!subSession || !subSession->isEnabled())
        return;
    ZU_LOG_INFO << "Sub-session " << type << (up ? " up" : " down");
    const SubSession::State state = subSession->getState();
    if (up) {
        // A stop is under way: the service brought it up before it handled the stop.
        if (state != SubSession::Disconnecting)
            subSession->setState(SubSession::Connected);
        return;
    }
    // Going down completes a stop that was under way, so Disconnecting ends in None; from
    // Connected the same report means Reconnecting.
    const bool stopping = state == SubSession::Disconnecting || state == SubSession::None;
    subSession->setState(stopping ? SubSession::None : SubSession::Reconnecting);
}

void SubSessionStates::handOverConsoleStream(const Vorn::Backend::Connection* connection)
{
    // Without a connection the stream is set to null, so the sub-session lets go of the previous
    // one.
    if (SubSession* xmpp = m_Session.getSubSession(SubSession::XMPP); xmpp && xmpp->isEnabled())
        xmpp->setConsoleStream(connection ? connection->consoleStream() : nullptr);
}

} // namespace Sessions
} // namespace Vorn
