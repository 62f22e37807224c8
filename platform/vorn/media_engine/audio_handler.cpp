/*
 * Keeps the speaker volume and mute, announcing real changes only, and chooses the playback device
 * from the ring and call devices each time it is asked.
 */
#include "vorn/media_engine/audio_handler.h"

#include "vorn/media_engine/sound.h"

#include <QtGlobal>

namespace Vorn {
namespace MediaEngine {

namespace {

AudioHandler* s_Instance = nullptr;

} // namespace

AudioHandler::AudioHandler(QObject* parent)
    : QObject(parent)
{
    if (!s_Instance)
        s_Instance = this;
}

AudioHandler::~AudioHandler()
{
    // Only the registered handler clears the pointer; destroying a second one must leave the first
    // reachable.
    if (s_Instance == this)
        s_Instance = nullptr;
}

AudioHandler* AudioHandler::instance()
{
    return s_Instance;
}

QByteArray AudioHandler::outputDevice() const
{
    if (m_RingDevice.isEmpty() || isCallUp())
        return m_CallDevice;
    return m_RingDevice;
}

std::unique_ptr<Sound> AudioHandler::createSound(const QString& file, Vorn::Media::SoundKind kind)
{
    return std::make_unique<Sound>(file, kind, this);
}

void AudioHandler::setOutputVolume(int volume)
{
    // Clamped before the comparison, so 150 while at 100 emits nothing.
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
