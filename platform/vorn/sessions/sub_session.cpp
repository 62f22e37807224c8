/*
 * Keeps the state, host, log and console stream of one protocol sub-session and signals their
 * changes. The host readers see is computed from the state and the stored host together, so both
 * setters take it beforehand and let tellHost() compare. Starting and stopping change nothing
 * here: they are passed to the parent session.
 */
#include "vorn/sessions/sub_session.h"

#include "vorn/backend/console_stream.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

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
    // Must be read before m_State changes, because currentHost() depends on it. Going from
    // Initialized to Connecting with a host stored turns it from empty to that host.
    const QString host = currentHost();
    m_State = state;
    emit stateChanged(this, state);
    tellHost(host);
}

void SubSession::addLogLine(const QString& line)
{
    // Not between the halves of a character.
    int kept = qMin(line.size(), LogLineChars);
    // With a longer line kept is 16384; if the unit at 16383 opens a surrogate pair, 16383 units
    // stay.
    if (kept < line.size() && line.at(kept - 1).isHighSurrogate())
        --kept;
    const QString shown = line.left(kept);
    m_Log.append(shown);
    if (m_Log.size() > LogLines)
        m_Log.removeFirst();
    emit logged(shown);
}

QString SubSession::currentHost() const
{
    return m_State == None || m_State == Initialized ? QString() : m_Host;
}

void SubSession::setHost(const QString& host)
{
    const QString before = currentHost();
    m_Host = host;
    tellHost(before);
}

void SubSession::tellHost(const QString& before)
{
    const QString now = currentHost();
    if (now != before)
        emit currentHostChanged(now);
}

void SubSession::setPresenceRulesEnabled()
{
    if (m_PresenceRules)
        return;
    m_PresenceRules = true;
    emit presenceRulesEnabled();
}

Vorn::Backend::ConsoleStream* SubSession::consoleStream() const
{
    return m_ConsoleStream.data();
}

void SubSession::setConsoleStream(Vorn::Backend::ConsoleStream* stream)
{
    // The QPointer turns null by itself when the stream is destroyed, so passing null after that
    // counts as no change and emits nothing.
    if (m_ConsoleStream == stream)
        return;
    m_ConsoleStream = stream;
    emit consoleStreamChanged(stream);
}

void SubSession::stop()
{
    // The cast gives null both without a parent and with a parent of another type.
    auto* session = qobject_cast<SessionManagerBase*>(parent());
    if (!session) {
        ZU_LOG_WARNING << "Sub-session " << m_Type << " has no session to stop it";
        return;
    }
    session->stopSubSession(this);
}

void SubSession::start()
{
    auto* session = qobject_cast<SessionManagerBase*>(parent());
    if (!session) {
        ZU_LOG_WARNING << "Sub-session " << m_Type << " has no session to start it";
        return;
    }
    session->startSubSession(this);
}

} // namespace Sessions
} // namespace Vorn
