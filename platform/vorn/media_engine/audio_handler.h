#pragma once

#include <QObject>

namespace Vorn {
namespace MediaEngine {

// The media engine's speaker output: its volume (0 to 100) and whether it is muted. It stands for
// the machine's output device, so the client keeps one for the whole run and each session uses it;
// what a session leaves (a mute) is what the next one finds.
class AudioHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultVolume = 80;

    explicit AudioHandler(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    int outputVolume() const { return m_Volume; }
    bool isOutputMuted() const { return m_Muted; }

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
};

} // namespace MediaEngine
} // namespace Vorn
