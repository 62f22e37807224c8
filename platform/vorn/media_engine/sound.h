#pragma once

#include "vorn/media/media_backend.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Vorn {
namespace MediaEngine {

class AudioHandler;

// One alert sound of the media engine, made by the audio handler for a file. The media stack is
// reached only when the sound first plays, so making sounds maps nothing; each play takes the
// handler's volume at that moment.
//
// The plugin plays it (Vorn::Media::Backend::createSound): short sounds and WAV ring signals from
// memory, other formats streamed, which maps the streaming player only then. It plays on the
// handler's output device (the one the session chose, empty for the default), taken at each play.
class Sound
{
public:
    Sound(const QString& file, Vorn::Media::SoundKind kind, AudioHandler* handler);
    ~Sound();

    QString file() const { return m_File; }
    // False when it cannot play: no media back end, no audio, an unreadable file.
    bool play(bool loop);
    void stop();
    bool isPlaying() const;
    // Called when a play ends by itself (never for stop()).
    void setEndedCallback(std::function<void()> ended) { m_Ended = std::move(ended); }

private:
    QString m_File;
    Vorn::Media::SoundKind m_Kind;
    QPointer<AudioHandler> m_Handler;
    std::unique_ptr<Vorn::Media::Sound> m_Sound;
    std::function<void()> m_Ended;
};

} // namespace MediaEngine
} // namespace Vorn
