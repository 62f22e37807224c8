#pragma once

#include "vorn/backend/call_record.h"
#include "zu/core/ref_countable.h"
#include "zu/core/refcounting/smart_ptr.h"
#include "zu/sip/uri.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QVariant>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace MediaEngine {

class CallControllerBase;
class CallVideo;

// One call of a communication session as the service reports it: its state, type, video, the
// user's microphone, recording, conference parties and how long it has been connected. What the
// user does to it (answer, hang up, hold, mute, tones, record, video) only asks the service; the
// call changes when the service reports back (apply()). The session owns it; closed() is its last
// word. Handed around as a Call, which counts references but never deletes it.
class CallBasePtr : public QObject, public Zu::Core::RefCountable
{
    Q_OBJECT
    Q_PROPERTY(int callState READ getCallState NOTIFY callStateChanged)
    Q_PROPERTY(int state READ getCallState NOTIFY callStateChanged)
    Q_PROPERTY(int type READ getType NOTIFY typeChanged)
    Q_PROPERTY(int videoState READ getVideoState NOTIFY videoStateChanged)
    Q_PROPERTY(bool isVideoCall READ hasVideo NOTIFY videoStateChanged)
    Q_PROPERTY(bool incoming READ isIncoming CONSTANT)
    Q_PROPERTY(bool microphoneMuted READ isMicrophoneMuted NOTIFY microphoneMutedChanged)
    Q_PROPERTY(bool enableSoundControls READ enableSoundControls NOTIFY callStateChanged)
    Q_PROPERTY(int callRecordingState READ getCallRecordingState NOTIFY callRecordingStateChanged)
    // Time connected; invalid before the call connects.
    Q_PROPERTY(QTime timer READ timer NOTIFY timerChanged)
    Q_PROPERTY(QString displayName READ getDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber CONSTANT)
    Q_PROPERTY(QString executiveName READ executiveName NOTIFY executiveChanged)
    Q_PROPERTY(QStringList participants READ participants NOTIFY participantsChanged)
    Q_PROPERTY(bool securityClassificationSubscribed READ securityClassificationSubscribed NOTIFY
            securityClassificationChanged)
    Q_PROPERTY(
        QString inCallSecurityClassification READ inCallSecurityClassification NOTIFY securityClassificationChanged)
    Q_PROPERTY(bool sessionLost READ isSessionLost NOTIFY sessionLostChanged)

public:
    // The back ends' numbers (Backend::CallRecord); the second names are those the scenes use.
    enum CallState {
        NoCall = Backend::CallRecord::NoCall,
        NotInACall = NoCall,
        Calling = Backend::CallRecord::Calling,
        WaitingForThem = Calling,
        Incoming = Backend::CallRecord::Incoming,
        WaitingForUs = Incoming,
        Connected = Backend::CallRecord::Connected,
        InACall = Connected,
        Disconnecting = Backend::CallRecord::Disconnecting,
        ConnectedVideo = Backend::CallRecord::ConnectedVideo,
        UpdatingVideo = ConnectedVideo,
        Transferring = Backend::CallRecord::Transferring,
        Held = Backend::CallRecord::Held,
        OnHold = Held,
        OnHoldByPeer = Backend::CallRecord::OnHoldByPeer,
        HeldBoth = Backend::CallRecord::HeldBoth,
        HeldConference = Backend::CallRecord::HeldConference,
        CallingVideo = Backend::CallRecord::CallingVideo,
        IncomingVideo = Backend::CallRecord::IncomingVideo,
    };
    Q_ENUM(CallState)

    enum Type {
        AudioCall = Backend::CallRecord::AudioCall,
        Audio = AudioCall,
        VideoCall = Backend::CallRecord::VideoCall,
        Video = VideoCall,
        PhoneCall = Backend::CallRecord::PhoneCall,
        Ivq = PhoneCall,
        AudioConference = Backend::CallRecord::AudioConference,
        ConferenceVideoCall = Backend::CallRecord::ConferenceVideoCall,
        VideoConference = ConferenceVideoCall,
        ConferencePhoneCall = Backend::CallRecord::ConferencePhoneCall,
        IvqConference = ConferencePhoneCall,
        VideoShareSending = Backend::CallRecord::VideoShareSending,
        VideoShareReceiving = Backend::CallRecord::VideoShareReceiving,
    };
    Q_ENUM(Type)

    enum RecordingState {
        CRS_NONE = Backend::CallRecord::NotRecording,
        CRS_RECORDING = Backend::CallRecord::Recording,
        CRS_PAUSED = Backend::CallRecord::RecordingPaused,
    };
    Q_ENUM(RecordingState)

    // Video states use the CallState numbers (see Backend::CallRecord).

    CallBasePtr(int type, int callState, QObject* parent);
    ~CallBasePtr() override;

    int getCallState() const { return m_CallState; }
    void setCallState(int callState);
    int getType() const { return m_Type; }
    int getVideoState() const { return m_VideoState; }
    // Placed through the user's desk phone ("Call from phone").
    bool isCallFromPhone() const { return m_Type == PhoneCall || m_Type == ConferencePhoneCall; }
    // A video call, or a call whose state carries video.
    bool hasVideo() const;
    bool isVideoCall() const { return hasVideo(); }
    bool isConferenceCall() const;
    bool isIncoming() const { return m_Incoming; }
    // For an executive: rings in for one, or goes out on behalf of one.
    bool isExecutiveCall() const { return !m_Executive.isEmpty(); }
    // Answered by a device of the user's: the client does not ring for it.
    bool isLocalRingSuppressed() const { return m_Silent; }
    // Connected or held: a call another can join or be handed to.
    bool isEstablished() const;
    // The client carries the media (not the desk phone) and the call is up.
    bool enableSoundControls() const { return !isCallFromPhone() && m_CallState == Connected; }
    bool isMicrophoneMuted() const { return m_Muted; }
    int getCallRecordingState() const { return m_Recording; }
    // What the account allows: 3 always recorded (pause only), 4 on demand, 5 start and stop.
    int getCallRecordMode() const { return m_RecordMode; }
    QTime timer() const;
    // The connection to the other party is lost while the call is not over.
    bool isSessionLost() const { return m_SessionLost; }
    void setSessionLost(bool lost);

    // The other party: its addresses as the service reports them. Null pointers for none.
    Zu::Sip::UriPtr getFromUri() const;
    Zu::Sip::UriPtr getTransferredUri() const;
    QList<Zu::Sip::UriPtr> getAlternativeIdentities() const;
    Zu::Sip::UriPtr getConferenceUri() const;
    Zu::Sip::UriPtr getExecutiveUri() const;
    QString getPhoneNumber() const { return m_Address; }
    // The executive the call is for, as the program names it (the call helper sets it), else the
    // executive's number; empty for a call that is not an executive call.
    QString executiveName() const;
    void setExecutiveName(const QString& name);
    // The conference's other parties (addresses), in the order they joined.
    QStringList participants() const { return m_Participants; }

    // The name the program shows for the other party (the call helper sets it).
    QString getDisplayName() const { return m_DisplayName; }
    void setDisplayName(const QString& name);

    bool securityClassificationSubscribed() const { return m_ClassificationSubscribed; }
    QString inCallSecurityClassification() const { return m_Classification; }

    // The media engine carrying the call: a WebRTC::MediaHandler or a Spirit one; never null.
    QObject* getMediaHandler() const { return m_MediaHandler; }

    // Native windows the media engine draws into (window ids as QVariant holding void*). An empty
    // value takes the window away; attach false detaches the remote window.
    void setRemoteVideoWindow(const QVariant& windowId, bool attach);
    void setPreviewVideoWindow(const QVariant& windowId);
    QVariant remoteVideoWindow() const { return m_RemoteWindow; }
    QVariant previewVideoWindow() const { return m_PreviewWindow; }
    // The local camera's picture: whether it runs and its size (false while unknown).
    bool isLocalVideoActive() const;
    bool getLocalVideoSize(int& width, int& height) const;
    void setLocalVideoSize(const QSize& size);
    // A picture of the call the service's media engine made (CallRecord::videoFrames): the other
    // party's, or the camera's (preview); drawn into the window the call was given for it.
    void showVideoFrame(bool preview, const QImage& frame);

    // What the user asks goes over this channel, naming the call by its session's id.
    void attach(Vorn::Requests::RequestChannel* requests, int sessionId);
    int sessionId() const { return m_SessionId; }
    Vorn::Requests::RequestChannel* requestChannel() const;
    // The media engine that asks the user to confirm answering while another call is up.
    void setCallController(CallControllerBase* controller);
    // The service's report of the call.
    void apply(const Vorn::Backend::CallRecord& record);

    // The call ended: state NoCall, then closed().
    void end();
    // The other party did not take the call the user placed (a SIP-like code: 486 busy, 603
    // declined, 480 no answer, ...); failed() tells the first such code only, the end follows.
    void setFailure(int code);

    // The user's requests; nothing changes until the service reports back.
    // Hangs up, declines or cancels (reason: 0 by the user).
    Q_INVOKABLE void close(int reason = 0);
    // Answers; while another call is up the media engine asks for confirmation first.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void acceptAudioOnly();
    Q_INVOKABLE void hold();
    Q_INVOKABLE void resume();
    // Holds an active call, resumes a held one.
    Q_INVOKABLE void toggleHold();
    Q_INVOKABLE void muteMicrophone();
    Q_INVOKABLE void unmuteMicrophone();
    // Tones (digits, "*", "#", ",") to the other party of a connected call.
    Q_INVOKABLE void appendDTMFSequence(const QString& digits);
    // One key of a dial pad: 0-9, 10 for "*", 11 for "#".
    Q_INVOKABLE void sendDTMF(int value);
    // Adds video to the call, or takes it away.
    Q_INVOKABLE void setVideo(bool video);
    // Plays the sound file to the other parties of a connected call.
    void playFile(const QString& path);
    // Recording: start, pause or resume (by the state), or stop.
    void recordToggle();
    void recordStop();
    void setSecurityClassification(const QString& classification);

public slots:
    // The user confirmed answering while another call is up: that call is held, this one answered.
    void cbCallConfirmed();
    // Hands the executive's call back to the executive.
    void pushToExecutive();

signals:
    void callStateChanged();
    void typeChanged();
    void videoStateChanged();
    void microphoneMutedChanged();
    void callRecordingStateChanged();
    void timerChanged();
    void displayNameChanged();
    void executiveChanged();
    void participantsChanged();
    void securityClassificationChanged();
    void sessionLostChanged();
    // The call connected (answered here, elsewhere or by the other party).
    void opened();
    // Ringing at the other party.
    void ringing();
    // The other party's network plays a tone or announcement before answering.
    void earlymediaReceived();
    // The other party asks to add video.
    void addVideoRequest();
    void videoWindowsChanged();
    void localVideoSizeChanged();
    // The placed call was not taken; closed() follows.
    void failed(int code);
    void closed();

private:
    void ask(int kind, QVariantMap payload);
    void answer(bool video);
    void updateTicking();

    int m_Type;
    int m_CallState;
    int m_VideoState = 0;
    bool m_Incoming = false;
    bool m_Muted = false;
    bool m_Silent = false;
    bool m_SessionLost = false;
    bool m_ConfirmedAsVideo = false;
    int m_Recording = CRS_NONE;
    int m_RecordMode = 0;
    qint64 m_ConnectedAt = 0;
    QString m_Address;
    QString m_RemoteName;
    QString m_DisplayName;
    QString m_Executive;
    QString m_ExecutiveName;
    QString m_TransferredFrom;
    QStringList m_Participants;
    int m_Failure = 0;
    QString m_Classification;
    bool m_ClassificationSubscribed = true;
    QObject* m_MediaHandler = nullptr;
    QVariant m_RemoteWindow;
    QVariant m_PreviewWindow;
    QSize m_LocalVideoSize;
    QTimer m_Tick;
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    QPointer<CallControllerBase> m_Controller;
    // Its child: the pictures of the call.
    CallVideo* m_Video = nullptr;
    int m_SessionId = 0;
};

// A counted pointer to a call; the session still owns the call and deletes it when it ends, so a
// Call is for handing a call on (signals, arguments), and whoever keeps one keeps a QPointer.
typedef Zu::Core::Refcounting::SmartPtr<CallBasePtr> Call;

} // namespace MediaEngine
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::MediaEngine::Call)
