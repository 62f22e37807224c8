#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Backend {

// One call of a user as the service holds it, named by the communication session it belongs to.
// The client's call (MediaEngine::CallBasePtr) takes the numbers of State, Type and RecordingState.
struct CallRecord
{
    enum State {
        NoCall = 0,
        Calling = 1, // the user's call waits for the other party
        Incoming = 2, // a call waits for the user
        Connected = 3,
        Disconnecting = 4,
        ConnectedVideo = 5, // video is being added or changed
        Transferring = 6,
        Held = 7, // held by the user
        OnHoldByPeer = 8,
        HeldBoth = 9, // held by the user and by the other party
        HeldConference = 10, // the user's leg of a conference is held
        CallingVideo = 11,
        IncomingVideo = 12,
    };
    // Video states take the same numbers: NoCall, Calling (the user asked for video), Incoming (the
    // other party asks), Connected (video both ways), Disconnecting (video paused).

    enum Type {
        AudioCall = 0,
        VideoCall = 1,
        PhoneCall = 2, // placed through the user's desk phone
        AudioConference = 3,
        ConferenceVideoCall = 4,
        ConferencePhoneCall = 5,
        VideoShareSending = 6,
        VideoShareReceiving = 7,
    };

    enum RecordingState {
        NotRecording = 0,
        Recording = 1,
        RecordingPaused = 2,
    };

    int session = 0;
    int state = NoCall;
    int type = AudioCall;
    QString address; // the other party's number or IM address
    QString displayName; // the name the other party's side gives, may be empty
    bool incoming = false;
    bool muted = false; // the user's microphone
    int recording = NotRecording; // a RecordingState
    int recordMode = 0; // what the account allows: 3 always (pause only), 4 on demand, 5 start and stop
    qint64 connectedAt = 0; // milliseconds since the epoch (UTC) when it connected; 0 not yet
    int videoState = NoCall; // a State: NoCall, Calling, Incoming, Connected or Disconnecting
    int associatedWith = 0; // the call this one consults for a transfer (its session), 0 none
    QString executive; // an executive call: the executive's address (for or on behalf of)
    QString transferredFrom; // who handed the call over, empty when nobody did
    QStringList participants; // a conference: the other parties' addresses
    QString engine; // the media engine that carries it: "webrtc" or "spirit"
    bool silent = false; // rings elsewhere only (answered by a device of the user's)
    QString classification; // the security classification in force, empty for none
    bool classificationSubscribed = true; // the service tells the classifications
    bool lost = false; // the connection to the other party is lost for now
    // The service's media engine makes the call's pictures and sends them (Connection::
    // callVideoFrame); otherwise the client makes them itself.
    bool videoFrames = false;

    bool operator==(const CallRecord& other) const
    {
        return session == other.session && state == other.state && type == other.type && address == other.address
            && displayName == other.displayName && incoming == other.incoming && muted == other.muted
            && recording == other.recording && recordMode == other.recordMode && connectedAt == other.connectedAt
            && videoState == other.videoState && associatedWith == other.associatedWith && executive == other.executive
            && transferredFrom == other.transferredFrom && participants == other.participants && engine == other.engine
            && silent == other.silent && classification == other.classification
            && classificationSubscribed == other.classificationSubscribed && lost == other.lost
            && videoFrames == other.videoFrames;
    }
};

} // namespace Backend
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Backend::CallRecord)
