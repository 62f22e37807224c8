/*
 * Keeps the session's calls, decides what happens when a second one is answered or placed, and
 * tells the service which media devices and settings to use. Calls enter through addCall() and
 * leave through dropCall(), with activeCalls() marking the change between none and some. Devices
 * are read first by loadDevices() and again on request; that reading and later setting changes
 * lead through a zero-delay timer to sendConfiguration(). The call list also tells the
 * AudioHandler whether sounds belong on the calls' device.
 */
#include "vorn/media_engine/call_controller_base.h"

#include "vorn/media_engine/audio_handler.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QMetaMethod>

#include <algorithm>

namespace Vorn {
namespace MediaEngine {

namespace {

Vorn::Media::Devices pluginDevices()
{
    // Without a media backend the machine counts as having no devices.
    Vorn::Media::Backend* backend = Vorn::Media::backend();
    return backend ? backend->devices() : Vorn::Media::Devices();
}

} // namespace

CallControllerBase::CallControllerBase(Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Audio(new IMediaHandlerAudio(this))
    , m_Video(new IMediaHandlerVideo(this))
    , m_Source(pluginDevices)
{
    m_ConfigureLater.setSingleShot(true);
    // A zero interval fires when control returns to the event loop, so several changes made in one
    // go end in a single request.
    m_ConfigureLater.setInterval(0);
    ZU_CONNECT(&m_ConfigureLater, &QTimer::timeout, this, &CallControllerBase::sendConfiguration);
    ZU_CONNECT(m_Audio, &IMediaHandlerAudio::settingsChanged, this, &CallControllerBase::scheduleConfiguration);
    ZU_CONNECT(m_Video, &IMediaHandlerVideo::captureChanged, this, &CallControllerBase::scheduleConfiguration);
    // A refresh before loadDevices() is ignored, so the first reading happens there.
    ZU_CONNECT(m_Audio, &IMediaHandlerAudio::refreshRequested, this, [this] {
        if (m_Loaded)
            readDevices();
    });
    // Asked at each sound's start, so that it plays where the calls are at that moment.
    if (AudioHandler* speaker = AudioHandler::instance())
        speaker->setCallsOf(this, [this] { return isCallUp(); });
}

CallControllerBase::~CallControllerBase() = default;

bool CallControllerBase::isCallUp() const
{
    for (const QPointer<CallBasePtr>& call : m_Calls) {
        // A destroyed call reads as null and counts as ended. Calls still ringing in are left out,
        // while Held, Calling and Disconnecting count as up.
        const int state = call ? call->getCallState() : CallBasePtr::NoCall;
        if (state != CallBasePtr::NoCall && state != CallBasePtr::Incoming && state != CallBasePtr::IncomingVideo)
            return true;
    }
    return false;
}

QList<Call> CallControllerBase::getCalls() const
{
    QList<Call> calls;
    for (const QPointer<CallBasePtr>& call : m_Calls) {
        // An ended call can still be in m_Calls until its closed() arrives, so it is filtered out
        // here.
        if (call && call->getCallState() != CallBasePtr::NoCall)
            calls.append(Call(call.data()));
    }
    return calls;
}

void CallControllerBase::addCall(CallBasePtr* call, bool incoming)
{
    if (!call || m_Calls.contains(call))
        return;
    // Taken before the append, or the new call itself would make the list look occupied and
    // activeCalls(true) would be lost.
    const bool wasEmpty = getCalls().isEmpty();
    m_Calls.append(call);
    // The call is listed and has its controller before any signal goes out, so a slot that accepts
    // it at once still passes through mayAnswer().
    call->setCallController(this);
    connect(call, &CallBasePtr::closed, this, [this, call] { dropCall(call); });
    // Covers a call deleted without closed(). By then only its QObject part is left, hence
    // dropCall() takes a QObject and compares addresses without touching the call.
    connect(call, &QObject::destroyed, this, &CallControllerBase::dropCall);
    connect(call, &CallBasePtr::opened, this, &CallControllerBase::checkAudioDevices);
    if (wasEmpty)
        emit activeCalls(true);
    if (incoming)
        emit incomingCall(Call(call));
    else
        emit outgoingCall(Call(call));
}

void CallControllerBase::dropCall(QObject* call)
{
    // A call that closes and is then destroyed comes here twice; had keeps the second pass over an
    // empty list from emitting activeCalls(false) again.
    const bool had = !m_Calls.isEmpty();
    // A destroyed call reads as null in its guard already.
    m_Calls.erase(std::remove_if(m_Calls.begin(), m_Calls.end(),
                      [call](const QPointer<CallBasePtr>& held) { return !held || held.data() == call; }),
        m_Calls.end());
    if (had && m_Calls.isEmpty())
        emit activeCalls(false);
}

CallBasePtr* CallControllerBase::otherActiveCall(const CallBasePtr* call) const
{
    for (const QPointer<CallBasePtr>& held : m_Calls) {
        if (!held || held.data() == call)
            continue;
        const int state = held->getCallState();
        // Held and ringing calls are passed over, since neither has to be put on hold to make
        // room. With several matches the one added first is returned.
        if (state == CallBasePtr::Connected || state == CallBasePtr::ConnectedVideo
            || state == CallBasePtr::OnHoldByPeer)
            return held.data();
    }
    return nullptr;
}

bool CallControllerBase::mayAnswer(CallBasePtr* call)
{
    CallBasePtr* current = otherActiveCall(call);
    if (!current)
        return true;
    // Without anyone to ask, the call under way is held as the user would have confirmed.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CallControllerBase::confirmIncomingCall))) {
        current->hold();
        return true;
    }
    // False means "not yet": the listener carries on by calling cbCallConfirmed() on the new call,
    // or leaves it ringing.
    emit confirmIncomingCall(Call(call), Call(current));
    return false;
}

bool CallControllerBase::mayPlace(CallBasePtr* call)
{
    CallBasePtr* current = otherActiveCall(call);
    if (!current)
        return true;
    // Without anyone to ask, the new call goes on and the one under way is held.
    bool ok = !isSignalConnected(QMetaMethod::fromSignal(&CallControllerBase::confirmCall));
    // A listener may run a dialog with its own event loop, during which the current call can end
    // and be deleted. ok starts false when someone listens, so a listener that leaves it alone
    // refuses the call, and it must decide before the emit returns.
    QPointer<CallBasePtr> guardedCurrent(current);
    emit confirmCall(Call(call), Call(current), ok);
    if (ok && guardedCurrent)
        guardedCurrent->hold();
    return ok;
}

void CallControllerBase::checkAudioDevices()
{
    // Devices are known only once something has read them; a machine without any is normal then.
    if (!m_Loaded)
        return;
    const bool output = !m_Devices.audioOutputs.isEmpty();
    const bool input = !m_Devices.audioInputs.isEmpty();
    if (output && input)
        return;
    // An output without an input gives NoInputDevice, an input without an output NoOutputDevice,
    // and neither NoAudioDevices.
    reportMissingAudio(output ? IMediaHandlerAudio::NoInputDevice
            : input           ? IMediaHandlerAudio::NoOutputDevice
                              : IMediaHandlerAudio::NoAudioDevices);
}

void CallControllerBase::reportMissingAudio(IMediaHandlerAudio::AvailableAudioDevices available)
{
    if (available == IMediaHandlerAudio::AllAudioDevices)
        return;
    emit audioDeviceError(available);
    if (available == IMediaHandlerAudio::NoAudioDevices)
        emit m_Audio->audioDeviceError();
}

void CallControllerBase::setScreenSize(int width, int height)
{
    const QSize size(width, height);
    if (size == m_ScreenSize)
        return;
    m_ScreenSize = size;
    // Before the devices are loaded the size is only stored; the configuration sent after the
    // first reading carries it.
    if (m_Loaded)
        scheduleConfiguration();
}

void CallControllerBase::loadDevices()
{
    if (m_Loaded)
        return;
    // Later calls do nothing, so devicesRead() is emitted once; refreshes go straight to
    // readDevices().
    m_Loaded = true;
    readDevices();
    emit devicesRead();
}

void CallControllerBase::readDevices()
{
    m_Devices = m_Source ? m_Source() : Vorn::Media::Devices();
    ZU_LOG_INFO << "Media devices: " << m_Devices.audioInputs.size() << " audio inputs, "
                << m_Devices.audioOutputs.size() << " audio outputs, " << m_Devices.cameras.size() << " cameras";
    // Both handlers get the same reading before the configuration is sent, because
    // sendConfiguration() takes camera and audio choices from them.
    m_Video->setDevices(m_Devices);
    m_Audio->setDevices(m_Devices.audioInputs, m_Devices.audioOutputs);
    scheduleConfiguration();
}

void CallControllerBase::scheduleConfiguration()
{
    // Starting a timer that is already pending just restarts it, which merges the requests.
    m_ConfigureLater.start();
}

void CallControllerBase::sendConfiguration()
{
    if (!m_Requests)
        return;
    // Once the cameras have been read, an empty capture choice is sent as it is; the stored
    // setting stands in only before that.
    const IMediaHandlerVideo::Camera capture = m_Video->captureCamera();
    QByteArray camera = capture.name();
    int level = capture.selectedProfileLevel();
    // Until the engine reads the machine's cameras, those the user chose: a service whose media
    // engine captures itself must not start the first video call on another camera, or size.
    if (capture.isNull() && !m_Video->devicesRead()) {
        camera = Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice).toUtf8();
        level = IMediaHandlerVideo::storedProfileLevel(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution));
    }
    // A negative level means none was chosen; it has to be replaced before profileLevelSize()
    // derives the capture size from it.
    if (level < 0)
        level = m_Video->defaultProfileLevel();
    const QSize size = IMediaHandlerVideo::profileLevelSize(level);
    // An unset input or output is replaced by the system default from the last reading, while the
    // ring device goes out unchanged, even when empty.
    const QVariantMap settings {
        {QStringLiteral("captureDevice"), QString::fromUtf8(camera)},
        {QStringLiteral("profileLevel"), level},
        {QStringLiteral("captureWidth"), size.width()},
        {QStringLiteral("captureHeight"), size.height()},
        {QStringLiteral("agc"), m_Audio->automaticGainControl()},
        {QStringLiteral("recordingDirectory"), m_Audio->recordingDirectory()},
        {QStringLiteral("audioInput"),
            QString::fromUtf8(m_Audio->inputDevice().isEmpty() ? m_Devices.defaultAudioInput : m_Audio->inputDevice())},
        {QStringLiteral("audioOutput"),
            QString::fromUtf8(
                m_Audio->outputDevice().isEmpty() ? m_Devices.defaultAudioOutput : m_Audio->outputDevice())},
        {QStringLiteral("audioRing"), QString::fromUtf8(m_Audio->ringDevice())},
        {QStringLiteral("screenWidth"), m_ScreenSize.width()},
        {QStringLiteral("screenHeight"), m_ScreenSize.height()},
    };
    // The outcome comes back as a signal: mediaConfigured() with the settings the service
    // returned, or mediaConfigurationFailed(). A refusal is not retried here; the next change
    // sends the full set again.
    m_Requests->send(
        Backend::Request::ConfigureMedia, settings, this,
        [this](const QVariant& applied) { emit mediaConfigured(applied.toMap()); },
        [this](const Backend::RequestError&) {
            ZU_LOG_WARNING << "The media settings were refused";
            emit mediaConfigurationFailed();
        });
}

} // namespace MediaEngine
} // namespace Vorn
