#pragma once

#include <QHash>
#include <QString>

namespace Vorn {
namespace Xmpp {

// How much senders outside the user's roster may make the program show in a minute: chat messages,
// presence requests, file offers and room invitations, each kind with its own allowance. An item goes
// on only while it fits three allowances at once: its sender's, its sender's server's (the domain of
// the address, so that a server that makes new accounts counts as one origin, the user's own server
// too), and that of all strangers together, so that many senders of many servers cannot take the
// program over either. Each sender and server has its own minute, from its first admitted item; all
// strangers together share one. What goes over is dropped, and the first drop of each kind in each
// minute of a sender, a server or all of them is logged. Only admitted items are counted, so the
// memory kept is bounded by the allowances; senders and servers quiet for a minute are forgotten. A
// room service (its domain) is counted as a sender of the invitations into its rooms that no contact
// stands behind (RoomsDomain).
class StrangerLimits
{
public:
    enum Kind {
        ChatMessage,
        PresenceRequest,
        FileOffer,
        RoomInvitation,
    };
    enum Scope {
        Sender,
        Server,
        Everyone,
    };
    static constexpr qint64 WindowMs = 60000;

    // A minute's allowance of one sender.
    static int allowance(Kind kind) { return allowance(kind, Sender); }
    static int allowance(Kind kind, Scope scope);
    // The server an address is of: its domain, in lower case.
    static QString originOf(const QString& address);

    // Whether one more item of kind from sender (a bare JID, lower case) may go on, now; with a
    // monotonic clock of milliseconds.
    bool admit(Kind kind, const QString& sender);
    bool admit(Kind kind, const QString& sender, qint64 nowMs);

    int senderCount() const { return m_Senders.size(); }
    int serverCount() const { return m_Servers.size(); }

private:
    // Tests move the clock of every limit on at once (tests/support/xmpp_test_tuning.h).
    friend struct TestTuning;
    static qint64 s_PassedMs;
    static qint64 monotonicMs();

    static constexpr int KindCount = 4;
    struct Window
    {
        qint64 start = 0;
        int counts[KindCount] = {};
        bool dropLogged[KindCount] = {};
    };

    // The items of kind the window has taken in its minute (0 when its minute is over).
    static int takenIn(const Window* window, Kind kind, qint64 nowMs);
    static void take(Window& window, Kind kind, qint64 nowMs);
    // Logs the window's first drop of kind in its minute.
    static void logDrop(Window& window, Kind kind, Scope scope, const QString& who);
    void forgetQuiet(qint64 nowMs);

    QHash<QString, Window> m_Senders;
    QHash<QString, Window> m_Servers;
    Window m_Everyone;
    qint64 m_LastSweep = 0;
};

} // namespace Xmpp
} // namespace Vorn
