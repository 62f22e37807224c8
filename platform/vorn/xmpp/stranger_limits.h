#pragma once

#include <QHash>
#include <QString>

namespace Vorn {
namespace Xmpp {

// How much a sender outside the user's roster may make the program show in a minute: chat messages,
// presence requests, file offers and room invitations, each kind with its own allowance (allowance()). Every sender
// has its own minute, from its first admitted item, so a flood from one address takes nothing from
// the others; what goes over is dropped, and the first drop of each kind in a sender's minute is
// logged. Senders quiet for a minute are forgotten. A room service (its domain) is counted as a
// sender of the invitations into its rooms that no contact stands behind (RoomsDomain).
class StrangerLimits
{
public:
    enum Kind {
        ChatMessage,
        PresenceRequest,
        FileOffer,
        RoomInvitation,
    };
    static constexpr qint64 WindowMs = 60000;

    static int allowance(Kind kind);

    // Whether one more item of kind from sender (a bare JID, lower case) may go on, now; with a
    // monotonic clock of milliseconds.
    bool admit(Kind kind, const QString& sender);
    bool admit(Kind kind, const QString& sender, qint64 nowMs);

    int senderCount() const { return m_Senders.size(); }

private:
    static constexpr int KindCount = 4;
    struct Window
    {
        qint64 start = 0;
        int counts[KindCount] = {};
    };

    void forgetQuietSenders(qint64 nowMs);

    QHash<QString, Window> m_Senders;
    qint64 m_LastSweep = 0;
};

} // namespace Xmpp
} // namespace Vorn
