#pragma once

#include <QObject>
#include <QPointer>

class QXmppClient;

namespace Vorn {
namespace Sessions {

// One protocol sub-session of a signed-in session. Callers compare its type and state by number;
// QML reads the keys. The type numbers match the credential types (0 SIP, 1 XMPP, 2 Ivq).
class SubSession : public QObject
{
    Q_OBJECT
public:
    enum Type {
        SIP = 0, // calls
        XMPP = 1, // chat and presence
        IVQ = 2, // the service's REST interface
    };
    Q_ENUM(Type)

    enum State {
        None = 0, // not started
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
    // The account has presence rules (XMPP only); told once, as presenceRulesEnabled().
    bool hasPresenceRules() const { return m_PresenceRules; }
    void setPresenceRulesEnabled();
    // The XMPP client of an XMPP sub-session whose back end speaks XMPP; null otherwise (the
    // simulated service has none). Not owned: the back end keeps it.
    QXmppClient* xmppClient() const;
    void setXmppClient(QXmppClient* client);

signals:
    void stateChanged(const Vorn::Sessions::SubSession* subSession, Vorn::Sessions::SubSession::State state);
    void presenceRulesEnabled();

private:
    const Type m_Type;
    State m_State = None;
    bool m_Enabled = true;
    bool m_PresenceRules = false;
    QPointer<QXmppClient> m_XmppClient;
};

} // namespace Sessions
} // namespace Vorn
