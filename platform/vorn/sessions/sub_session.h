#pragma once

#include "vorn/backend/sub_session_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Backend {
class ConsoleStream;
}
} // namespace Vorn

namespace Vorn {
namespace Sessions {

// One protocol sub-session of a signed-in session. Callers compare its type and state by number;
// QML reads the keys. The type numbers are the back ends' (Backend::SubSessionType).
class SubSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Type type READ getType CONSTANT)
    Q_PROPERTY(State state READ getState NOTIFY stateChanged)
    Q_PROPERTY(QString currentHost READ currentHost NOTIFY currentHostChanged)
public:
    enum Type {
        SIP = Backend::SubSessionType::Sip, // calls
        XMPP = Backend::SubSessionType::Xmpp, // chat and presence
        IVQ = Backend::SubSessionType::Ivq, // the service's REST interface
    };
    Q_ENUM(Type)

    enum State {
        None = 0, // not started, or stopped
        Initialized = 1,
        Connecting = 2,
        Connected = 3,
        Disconnecting = 4,
        Reconnecting = 5, // the connection dropped and is being made again
    };
    Q_ENUM(State)

    // Starts in None.
    SubSession(Type type, QObject* parent);

    Type getType() const { return m_Type; }
    // Whether the user's account and configuration use this protocol; a disabled sub-session
    // never connects.
    bool isEnabled() const { return m_Enabled; }
    void setEnabled(bool enabled) { m_Enabled = enabled; }
    State getState() const { return m_State; }
    // How the service reports progress; stateChanged only when the state really changes.
    void setState(State state);
    // The host the sub-session is connected to, or connecting, reconnecting or disconnecting to:
    // the one the service named for it; empty while it is not running (None, Initialized).
    QString currentHost() const;
    // The host the service names for this protocol; empty when it names none.
    void setHost(const QString& host);
    // The account has presence rules (XMPP only); told once, as presenceRulesEnabled().
    bool hasPresenceRules() const { return m_PresenceRules; }
    void setPresenceRulesEnabled();
    // The protocol stream of an XMPP sub-session whose back end has one, for the debug console;
    // null otherwise (the simulated service has none). A reconnection's is handed over as its
    // connection is made, before it signs in. Not owned: the back end keeps it.
    Vorn::Backend::ConsoleStream* consoleStream() const;
    void setConsoleStream(Vorn::Backend::ConsoleStream* stream);

    // The protocol log its back end tells (its secrets redacted there), for a debug window: the
    // last LogLines lines, each cut at LogLineChars characters. Lines told before the sub-session
    // existed (the sign-in's) come first.
    static constexpr int LogLines = 500;
    static constexpr int LogLineChars = 16 * 1024;
    QStringList log() const { return m_Log; }
    void addLogLine(const QString& line);

    // Ask the service, through the session that owns the sub-session, to stop or start this
    // protocol for the user (see SessionManagerBase::stopSubSession). Without such a session, or
    // in a state where it makes no sense, nothing happens but a log line.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void start();

signals:
    void stateChanged(const Vorn::Sessions::SubSession* subSession, Vorn::Sessions::SubSession::State state);
    void currentHostChanged(const QString& host);
    void presenceRulesEnabled();
    // setConsoleStream handed over another stream (a reconnection's, before it signs in; or null).
    void consoleStreamChanged(Vorn::Backend::ConsoleStream* stream);
    // A line joined the log (as log() holds it).
    void logged(const QString& line);

private:
    // Emits currentHostChanged when currentHost() is no longer before.
    void tellHost(const QString& before);

    const Type m_Type;
    State m_State = None;
    QString m_Host;
    bool m_Enabled = true;
    bool m_PresenceRules = false;
    QPointer<Vorn::Backend::ConsoleStream> m_ConsoleStream;
    QStringList m_Log;
};

} // namespace Sessions
} // namespace Vorn
