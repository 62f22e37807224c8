#pragma once

#include "vorn/media/media_backend.h"

#include <QMediaPlayer>
#include <QObject>
#include <QSoundEffect>

namespace Media {

// A sound over QSoundEffect (effects and WAV ring signals, kept in memory) or QMediaPlayer (ring signals
// of other formats, streamed). A WAV file QSoundEffect cannot read goes to QMediaPlayer instead.
// It keeps its own playing state, since neither reports a device that is missing at once. Without a
// sound server a sound that would play from memory is silent and makes no QSoundEffect, which would
// try to reach the server at each sound. A WAV sound asked onto another output device than the
// default plays there through a DeviceSound, as the sound effect cannot choose; a streamed one goes
// there only where the player's media service offers an output selector (GStreamer's does not).
class DeviceSound;

class QtSound : public QObject, public Vorn::Media::Sound
{
    Q_OBJECT
public:
    QtSound(const QString& path, Vorn::Media::SoundKind kind, bool soundServer);

    bool play(bool loop) override;
    void stop() override;
    bool isPlaying() const override { return m_Playing; }
    void setVolume(int volume) override;
    void setOutputDevice(const QByteArray& device) override;
    void setEndedCallback(std::function<void()> ended) override { m_Ended = std::move(ended); }

    // ":/x" is the resource "qrc:/x"; anything else a local file.
    static QUrl urlOf(const QString& path);
    // Effects and WAV ring signals play from memory, the others stream.
    static bool playsFromMemory(const QString& path, Vorn::Media::SoundKind kind);

private:
    void createEffect();
    void createPlayer();
    void applyOutputDevice();
    // Plays on the chosen device when it exists and the file is a PCM WAV file.
    bool playOnDevice(bool loop);
    void onEffectError();
    void onEffectPlaying();
    void onPlayerStatus(QMediaPlayer::MediaStatus status);
    void ended();

    const QString m_Path;
    const Vorn::Media::SoundKind m_Kind;
    QSoundEffect* m_Effect = nullptr; // a child, or null
    QMediaPlayer* m_Player = nullptr; // a child, or null
    DeviceSound* m_DeviceSound = nullptr; // a child for the chosen device, once asked
    int m_Volume = 100;
    QByteArray m_Device;
    bool m_Playing = false;
    bool m_Started = false;
    bool m_Loop = false;
    bool m_Silent = false;
    int m_SilentPlays = 0;
    std::function<void()> m_Ended;
};

} // namespace Media
