#include "vorn/media_engine/media_handler_audio.h"

#include "vorn/media_engine/audio_handler.h"

namespace Vorn {
namespace MediaEngine {

void IMediaHandlerAudio::setAutomaticGainControl(bool on)
{
    if (on == m_Agc)
        return;
    m_Agc = on;
    emit settingsChanged();
}

void IMediaHandlerAudio::setRecordingDirectory(const QString& directory)
{
    if (directory == m_RecordingDirectory)
        return;
    m_RecordingDirectory = directory;
    emit settingsChanged();
}

void IMediaHandlerAudio::setOutputDevice(const QByteArray& device)
{
    if (AudioHandler* speaker = AudioHandler::instance())
        speaker->setOutputDevice(device);
    if (device == m_OutputDevice)
        return;
    m_OutputDevice = device;
    emit settingsChanged();
}

void IMediaHandlerAudio::refresh()
{
    emit refreshRequested();
}

} // namespace MediaEngine
} // namespace Vorn
