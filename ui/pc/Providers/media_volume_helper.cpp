/*
 * Passes volume and mute between QML and the audio handler without keeping a copy of either. The
 * setters emit nothing themselves: systemVolumeChanged and systemMuteChanged follow from the
 * handler's own signals, with the value read back from it at that moment.
 */
#include "Providers/media_volume_helper.h"

#include "vorn/media_engine/audio_handler.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

namespace Providers {

using Vorn::SettingsCatalogue;
using Vorn::MediaEngine::AudioHandler;

MediaVolumeHelper::MediaVolumeHelper(AudioHandler* audioHandler, QObject* parent)
    : QObject(parent)
    , m_AudioHandler(audioHandler)
{
    if (!audioHandler)
        return;
    // With no stored volume the handler's current one is the fallback, so it stays as it is. This
    // comes before the connections, so restoring the volume does not emit systemVolumeChanged.
    audioHandler->setOutputVolume(Vorn::readSetting(SettingsCatalogue::MediaVolumeLevel, audioHandler->outputVolume()));
    ZU_CONNECT(audioHandler, &AudioHandler::outputMuteChanged, this, &MediaVolumeHelper::outputMuteChanged);
    ZU_CONNECT(audioHandler, &AudioHandler::outputVolumeChanged, this, &MediaVolumeHelper::outputVolumeChanged);
}

MediaVolumeHelper::~MediaVolumeHelper()
{
    // If the handler was destroyed first, the pointer is null and the volume stored earlier stays
    // untouched.
    if (m_AudioHandler)
        Vorn::writeSetting(SettingsCatalogue::MediaVolumeLevel, m_AudioHandler->outputVolume());
}

int MediaVolumeHelper::systemVolume() const
{
    return m_AudioHandler ? m_AudioHandler->outputVolume() : 0;
}

bool MediaVolumeHelper::systemMute() const
{
    return m_AudioHandler && m_AudioHandler->isOutputMuted();
}

void MediaVolumeHelper::setSystemVolume(int volume)
{
    if (m_AudioHandler)
        m_AudioHandler->setOutputVolume(volume);
}

void MediaVolumeHelper::setSystemMute(bool mute)
{
    if (m_AudioHandler)
        m_AudioHandler->setOutputMute(mute);
}

void MediaVolumeHelper::outputMuteChanged()
{
    emit systemMuteChanged(systemMute());
}

void MediaVolumeHelper::outputVolumeChanged()
{
    emit systemVolumeChanged(systemVolume());
}

} // namespace Providers
