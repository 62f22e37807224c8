#include "vorn/media_engine/audio_handler.h"

#include <QtGlobal>

namespace Vorn {
namespace MediaEngine {

void AudioHandler::setOutputVolume(int volume)
{
    volume = qBound(0, volume, 100);
    if (volume == m_Volume)
        return;
    m_Volume = volume;
    emit outputVolumeChanged();
}

void AudioHandler::setOutputMute(bool mute)
{
    if (mute == m_Muted)
        return;
    m_Muted = mute;
    emit outputMuteChanged();
}

} // namespace MediaEngine
} // namespace Vorn
