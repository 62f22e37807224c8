#pragma once

#include "vorn/media/media_backend.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/media_handler_audio.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <functional>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace MediaEngine {

class IMediaHandlerVideo;

// The session's media engine: its audio and video handlers, the machine's devices, and the media
// settings it hands to the service (one ConfigureMedia request for the changes of one event-loop
// turn). The devices come from the media plugin, so reading them maps the media stack: the engine
// reads them only when asked (loadDevices(), for the windows that show or use devices), never at
// sign-in, and again at each audio refresh after that.
class CallControllerBase : public QObject
{
    Q_OBJECT
public:
    using DeviceSource = std::function<Vorn::Media::Devices()>;

    explicit CallControllerBase(Requests::RequestChannel* requests, QObject* parent = nullptr);
    ~CallControllerBase() override;

    IMediaHandlerAudio* GetMediaHandlerAudio() const { return m_Audio; }
    IMediaHandlerVideo* GetMediaHandlerVideo() const { return m_Video; }

    // Where the devices are read from; by default the media plugin's lists (none without it).
    void setDeviceSource(DeviceSource source) { m_Source = std::move(source); }
    bool devicesLoaded() const { return m_Loaded; }
    const Vorn::Media::Devices& devices() const { return m_Devices; }
    // Reads the devices the first time; later calls do nothing (refresh reads them again).
    void loadDevices();

    // The session's calls that have not ended, in the order they came.
    QList<Call> getCalls() const;
    // A call of the session, placed by the user or coming in; it leaves the list when it closes or
    // goes. activeCalls() tells when the list starts or stops being empty; outgoingCall() or
    // incomingCall() that it came.
    void addCall(CallBasePtr* call, bool incoming);
    // Answering the call while another is up asks the user first (confirmIncomingCall): false
    // then, and the call answers on cbCallConfirmed(). True: answer now.
    bool mayAnswer(CallBasePtr* call);
    // Placing a call while another is up asks the user (confirmCall) before the call exists
    // (call null) and holds the one under way when the user agrees; false when refused.
    bool mayPlace(CallBasePtr* call = nullptr);
    // Whether a call is up: placed, in progress or held; one that only rings at the user's is not.
    // The sounds then play on the calls' device (the engine's speaker, AudioHandler, asks).
    bool isCallUp() const;
    // The other call that is up (connected) besides that one; null for none.
    CallBasePtr* otherActiveCall(const CallBasePtr* call) const;
    // Checks the devices read (if any) before a call carries audio; reports what is missing.
    void checkAudioDevices();
    // Tells that calls lack a sound device (audioDeviceError); nothing for AllAudioDevices.
    void reportMissingAudio(IMediaHandlerAudio::AvailableAudioDevices available);

    // The primary screen's size in pixels, as the application tells it at sign-in and whenever the
    // screens change; the service gets it with the media settings (no picture needs to be larger).
    // A change is sent at once only once the devices are loaded, which sends the settings anyway.
    virtual void setScreenSize(int width, int height);
    QSize screenSize() const { return m_ScreenSize; }

signals:
    // The devices have been read for the first time.
    void devicesRead();
    // The service applied the settings, or refused them.
    void mediaConfigured(const QVariantMap& settings);
    void mediaConfigurationFailed();

    // A new outgoing call while current is up: ok answers whether to go on (current is held).
    // newCall is null while the call is not placed yet.
    void confirmCall(Vorn::MediaEngine::Call newCall, Vorn::MediaEngine::Call current, bool& ok);
    // The user answers newCall while current is up; newCall->cbCallConfirmed() goes on.
    void confirmIncomingCall(Vorn::MediaEngine::Call newCall, Vorn::MediaEngine::Call current);
    // The camera could not be started for a video call.
    void failedToStartVideo();
    // Whether any call is under way.
    void activeCalls(bool any);
    // A new call of the session, placed by the user or ringing in.
    void outgoingCall(Vorn::MediaEngine::Call call);
    void incomingCall(Vorn::MediaEngine::Call call);
    void audioDeviceError(Vorn::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices available);
    // The service could not bring a party into the conference (SIP-like code, the party).
    void addingParticipantCallToConferenceFailed(int code, const QString& userData);

private:
    void readDevices();
    void scheduleConfiguration();
    void sendConfiguration();
    void dropCall(QObject* call);

    QPointer<Requests::RequestChannel> m_Requests;
    IMediaHandlerAudio* m_Audio;
    IMediaHandlerVideo* m_Video;
    DeviceSource m_Source;
    Vorn::Media::Devices m_Devices;
    bool m_Loaded = false;
    QTimer m_ConfigureLater;
    QList<QPointer<CallBasePtr>> m_Calls;
    QSize m_ScreenSize;
};

} // namespace MediaEngine
} // namespace Vorn
