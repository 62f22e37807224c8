#pragma once

#include <QObject>
#include <QPointer>
#include <QTime>
#include <QTimer>

namespace Vorn {
namespace Sim {
struct CallRecord;
}
namespace Sessions {
class RequestChannel;
}

namespace MediaEngine {

// One call of a communication session as the service reports it: its state, type, the user's
// microphone, recording and how long it has been connected. What the user does to it (answer,
// hang up, hold, mute, tones) only asks the service; the call changes when the service reports
// back (apply()). The session owns it; closed() is its last word.
class CallBasePtr : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int callState READ getCallState NOTIFY callStateChanged)
    Q_PROPERTY(int type READ getType CONSTANT)
    Q_PROPERTY(bool isVideoCall READ hasVideo NOTIFY callStateChanged)
    Q_PROPERTY(bool microphoneMuted READ isMicrophoneMuted NOTIFY microphoneMutedChanged)
    Q_PROPERTY(int callRecordingState READ getCallRecordingState NOTIFY callRecordingStateChanged)
    // Time connected; invalid before the call connects.
    Q_PROPERTY(QTime timer READ timer NOTIFY timerChanged)
    Q_PROPERTY(QString executiveName READ executiveName CONSTANT)

public:
    // The second names are those the scenes use.
    enum CallState {
        NoCall = 0,
        NotInACall = NoCall,
        Calling = 1,
        WaitingForThem = Calling,
        Incoming = 2,
        WaitingForUs = Incoming,
        Connected = 3,
        InACall = Connected,
        ConnectedVideo = 5,
        UpdatingVideo = ConnectedVideo,
        Held = 7,
        OnHold = Held,
        OnHoldByPeer = 8,
        CallingVideo = 11,
        IncomingVideo = 12,
    };
    Q_ENUM(CallState)

    enum Type {
        AudioCall = 0,
        VideoCall = 1,
        PhoneCall = 2, // placed through the user's desk phone
        Ivq = PhoneCall,
        ConferenceVideoCall = 4,
        ConferencePhoneCall = 5,
        IvqConference = ConferencePhoneCall,
    };
    Q_ENUM(Type)

    enum RecordingState {
        CRS_NONE = 0,
        CRS_RECORDING = 1,
        CRS_PAUSED = 2,
    };
    Q_ENUM(RecordingState)

    CallBasePtr(int type, int callState, QObject* parent);

    int getCallState() const { return m_CallState; }
    void setCallState(int callState);
    int getType() const { return m_Type; }
    // Placed through the user's desk phone ("Call from phone").
    bool isCallFromPhone() const { return m_Type == PhoneCall || m_Type == ConferencePhoneCall; }
    // A video call, or a call whose state carries video.
    bool hasVideo() const
    {
        return m_Type == VideoCall || m_Type == ConferenceVideoCall || m_CallState == ConnectedVideo
            || m_CallState == CallingVideo || m_CallState == IncomingVideo;
    }
    // Connected or held: a call another can join or be handed to.
    bool isEstablished() const { return m_CallState == Connected || m_CallState == Held; }
    bool isMicrophoneMuted() const { return m_Muted; }
    int getCallRecordingState() const { return m_Recording; }
    QTime timer() const;
    QString executiveName() const { return QString(); }

    // What the user asks goes over this channel, naming the call by its session's id.
    void attach(Vorn::Sessions::RequestChannel* requests, int sessionId);
    // The service's report of the call.
    void apply(const Vorn::Sim::CallRecord& record);

    // The call ended: state NoCall, then closed().
    void end();

    // The user's requests; nothing changes until the service reports back.
    // Hangs up, declines or cancels.
    Q_INVOKABLE void close();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void acceptAudioOnly();
    Q_INVOKABLE void hold();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void muteMicrophone();
    Q_INVOKABLE void unmuteMicrophone();
    // Tones (digits, "*", "#", ",") to the other party of a connected call.
    Q_INVOKABLE void appendDTMFSequence(const QString& digits);

signals:
    void callStateChanged();
    void microphoneMutedChanged();
    void callRecordingStateChanged();
    void timerChanged();
    void closed();

private:
    void ask(int kind, QVariantMap payload);
    void updateTicking();

    int m_Type;
    int m_CallState;
    bool m_Muted = false;
    int m_Recording = CRS_NONE;
    qint64 m_ConnectedAt = 0;
    QTimer m_Tick;
    QPointer<Vorn::Sessions::RequestChannel> m_Requests;
    int m_SessionId = 0;
};

} // namespace MediaEngine
} // namespace Vorn
