#pragma once

#include "vorn/media/media_backend.h"

#include <QMediaPlayer>
#include <QObject>
#include <QSoundEffect>

namespace Media {

// A sound over QSoundEffect (short effects, kept decoded) or QMediaPlayer (ring signals, streamed).
// It keeps its own playing state, since neither reports a device that is missing at once.
class QtSound : public QObject, public Vorn::Media::Sound
{
    Q_OBJECT
public:
    QtSound(const QString& path, Vorn::Media::SoundKind kind);

    bool play(bool loop) override;
    void stop() override;
    bool isPlaying() const override { return m_Playing; }
    void setVolume(int volume) override;
    void setEndedCallback(std::function<void()> ended) override { m_Ended = std::move(ended); }

    // ":/x" is the resource "qrc:/x"; anything else a local file.
    static QUrl urlOf(const QString& path);

private:
    void onEffectPlaying();
    void onPlayerStatus(QMediaPlayer::MediaStatus status);
    void ended();

    QSoundEffect* m_Effect = nullptr; // a child, for effects
    QMediaPlayer* m_Player = nullptr; // a child, for ring signals
    bool m_Playing = false;
    bool m_Started = false;
    bool m_Loop = false;
    std::function<void()> m_Ended;
};

} // namespace Media
