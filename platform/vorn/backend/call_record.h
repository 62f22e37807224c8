#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Backend {

// One call of a user as the service holds it, named by the communication session it belongs to.
// State, type and video state are the numbers of MediaEngine::CallBasePtr (CallState, Type);
// recording is its RecordingState.
struct CallRecord
{
    int session = 0;
    int state = 0;
    int type = 0;
    QString address; // the other party's number or IM address
    QString displayName; // the name the other party's side gives, may be empty
    bool incoming = false;
    bool muted = false; // the user's microphone
    int recording = 0; // 0 none, 1 recording, 2 paused
    int recordMode = 0; // what the account allows: 3 always (pause only), 4 on demand, 5 start and stop
    qint64 connectedAt = 0; // milliseconds since the epoch (UTC) when it connected; 0 not yet
    int videoState = 0; // 0 none, 1 asked by the user, 2 asked by the other party, 3 both ways, 4 paused
    int associatedWith = 0; // the call this one consults for a transfer (its session), 0 none
    QString executive; // an executive call: the executive's address (for or on behalf of)
    QString transferredFrom; // who handed the call over, empty when nobody did
    QStringList participants; // a conference: the other parties' addresses
    QString engine; // the media engine that carries it: "webrtc" or "spirit"
    bool silent = false; // rings elsewhere only (answered by a device of the user's)
    QString classification; // the security classification in force, empty for none
    bool classificationSubscribed = true; // the service tells the classifications
    bool lost = false; // the connection to the other party is lost for now

    bool operator==(const CallRecord& other) const
    {
        return session == other.session && state == other.state && type == other.type && address == other.address
            && displayName == other.displayName && incoming == other.incoming && muted == other.muted
            && recording == other.recording && recordMode == other.recordMode && connectedAt == other.connectedAt
            && videoState == other.videoState && associatedWith == other.associatedWith && executive == other.executive
            && transferredFrom == other.transferredFrom && participants == other.participants && engine == other.engine
            && silent == other.silent && classification == other.classification
            && classificationSubscribed == other.classificationSubscribed && lost == other.lost;
    }
};

} // namespace Backend
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Backend::CallRecord)
