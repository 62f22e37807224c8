#pragma once

#include "vorn/media/media_backend.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

#include <memory>

namespace Vorn {
namespace MediaEngine {

class Sound;

// The media engine's speaker output: its volume (0 to 100), whether it is muted, and where the
// sounds play. It stands for the machine's output device, so the client keeps one for the whole run
// and each session uses it; what a session leaves (a mute) is what the next one finds.
//
// A sound plays on the ringing device while no call is up, so that a user with a headset for calls
// hears the ring from the speakers; while a call is up (placed, in progress or held: one that only
// rings at the user's does not count) every sound, the call's ring-back and call waiting among
// them, plays on the calls' device.
class AudioHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultVolume = 80;

    explicit AudioHandler(QObject* parent = nullptr);
    ~AudioHandler() override;

    // The engine's handler: the first one made that still lives; null before the client exists.
    static AudioHandler* instance();

    // A sound for the file, played at this handler's volume; never null.
    std::unique_ptr<Sound> createSound(const QString& file, Vorn::Media::SoundKind kind);

    int outputVolume() const { return m_Volume; }
    bool isOutputMuted() const { return m_Muted; }
    // The device a sound plays on when it starts now; empty is the system's default.
    QByteArray outputDevice() const;
    // The device calls play on (empty: the system's default) and the ringing device (empty: the
    // calls' device).
    QByteArray callDevice() const { return m_CallDevice; }
    void setCallDevice(const QByteArray& device) { m_CallDevice = device; }
    QByteArray ringDevice() const { return m_RingDevice; }
    void setRingDevice(const QByteArray& device) { m_RingDevice = device; }
    // Whether a call is up, as the session's calls (CallControllerBase) answer while they live.
    bool isCallUp() const { return m_Calls && m_CallUp && m_CallUp(); }
    void setCallsOf(const QObject* calls, std::function<bool()> callUp)
    {
        m_Calls = calls;
        m_CallUp = std::move(callUp);
    }

public slots:
    // Clamped to 0..100; outputVolumeChanged only when the volume really changes.
    void setOutputVolume(int volume);
    void setOutputMute(bool mute);

signals:
    void outputVolumeChanged();
    void outputMuteChanged();

private:
    int m_Volume = DefaultVolume;
    bool m_Muted = false;
    QByteArray m_CallDevice;
    QByteArray m_RingDevice;
    QPointer<const QObject> m_Calls;
    std::function<bool()> m_CallUp;
};

} // namespace MediaEngine
} // namespace Vorn
