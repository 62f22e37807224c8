#include "vorn/media_engine/sound.h"

#include "vorn/media_engine/audio_handler.h"

namespace Vorn {
namespace MediaEngine {

Sound::Sound(const QString& file, Vorn::Media::SoundKind kind, AudioHandler* handler)
    : m_File(file)
    , m_Kind(kind)
    , m_Handler(handler)
{
}

Sound::~Sound()
{
    stop();
}

bool Sound::play(bool loop)
{
    if (!m_Sound) {
        Vorn::Media::Backend* backend = Vorn::Media::backend();
        if (!backend)
            return false;
        m_Sound = backend->createSound(m_File, m_Kind);
        if (!m_Sound)
            return false;
        m_Sound->setEndedCallback([this] {
            if (m_Ended)
                m_Ended();
        });
    }
    // Alerts follow the speaker volume but not a call's mute: a second call must still be heard.
    m_Sound->setVolume(m_Handler ? m_Handler->outputVolume() : AudioHandler::DefaultVolume);
    m_Sound->setOutputDevice(m_Handler ? m_Handler->outputDevice() : QByteArray());
    return m_Sound->play(loop);
}

void Sound::stop()
{
    if (m_Sound)
        m_Sound->stop();
}

bool Sound::isPlaying() const
{
    return m_Sound && m_Sound->isPlaying();
}

} // namespace MediaEngine
} // namespace Vorn
