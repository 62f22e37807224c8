#pragma once

#include "vorn/media/media_backend.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace Vorn {
namespace MediaEngine {

class Sound;

// The media engine's speaker output: its volume (0 to 100) and whether it is muted. It stands for
// the machine's output device, so the client keeps one for the whole run and each session uses it;
// what a session leaves (a mute) is what the next one finds.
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
    // The device the sounds play on from their next play; empty is the system's default.
    QByteArray outputDevice() const { return m_Device; }
    void setOutputDevice(const QByteArray& device) { m_Device = device; }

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
    QByteArray m_Device;
};

} // namespace MediaEngine
} // namespace Vorn
