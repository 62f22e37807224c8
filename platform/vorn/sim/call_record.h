#pragma once

#include <QMetaType>
#include <QString>

namespace Vorn {
namespace Sim {

// One call of a user as the service holds it, named by the communication session it belongs to.
// State and type are the numbers of MediaEngine::CallBasePtr (CallState, Type).
struct CallRecord
{
    int session = 0;
    int state = 0;
    int type = 0;
    QString address; // the other party's number or IM address
    bool incoming = false;
    bool muted = false; // the user's microphone
    bool recording = false;
    qint64 connectedAt = 0; // milliseconds since the epoch (UTC) when it connected; 0 not yet

    bool operator==(const CallRecord& other) const
    {
        return session == other.session && state == other.state && type == other.type && address == other.address
            && incoming == other.incoming && muted == other.muted && recording == other.recording
            && connectedAt == other.connectedAt;
    }
};

} // namespace Sim
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Sim::CallRecord)
