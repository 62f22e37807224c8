/*
 * Keeps the audio settings and device lists and runs the input level meter. Setters announce only
 * real changes through settingsChanged(), while the output and ring devices are also passed
 * straight to the AudioHandler, if there is one. The meter exists only while a measurement runs,
 * so its pointer doubles as the running flag.
 */
#include "vorn/media_engine/media_handler_audio.h"

#include "vorn/media_engine/audio_handler.h"
#include "zu/core/logging/logging.h"

#include <algorithm>

namespace Vorn {
namespace MediaEngine {

namespace {

const long kFullScale = 32768;

bool sameDevices(const QList<Vorn::Media::Device>& a, const QList<Vorn::Media::Device>& b)
{
    // Order counts: the same devices listed in another order are a change. Lists of different
    // length compare unequal without reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const Vorn::Media::Device& x, const Vorn::Media::Device& y) { return x.id == y.id && x.name == y.name; });
}

} // namespace

IMediaHandlerAudio::IMediaHandlerAudio(QObject* parent)
    : QObject(parent)
{
}

IMediaHandlerAudio::~IMediaHandlerAudio() = default;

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
    // Done before the comparison, so the speaker gets the device even when the stored setting
    // already matches.
    if (AudioHandler* speaker = AudioHandler::instance())
        speaker->setCallDevice(device);
    if (device == m_OutputDevice)
        return;
    m_OutputDevice = device;
    emit settingsChanged();
}

void IMediaHandlerAudio::setRingDevice(const QByteArray& device)
{
    if (AudioHandler* speaker = AudioHandler::instance())
        speaker->setRingDevice(device);
    if (device == m_RingDevice)
        return;
    m_RingDevice = device;
    emit settingsChanged();
}

void IMediaHandlerAudio::refresh()
{
    emit refreshRequested();
}

void IMediaHandlerAudio::setInputDevice(const QByteArray& device)
{
    if (device == m_InputDevice)
        return;
    m_InputDevice = device;
    // The restart reads m_InputDevice, so the new device must be stored first. If it can't be
    // opened, no measurement is left running.
    if (m_Meter)
        startInputLevel(true);
    emit settingsChanged();
}

void IMediaHandlerAudio::startInputLevel(bool restart)
{
    if (m_Meter && !restart)
        return;
    stopInputLevel();
    Vorn::Media::Backend* backend = Vorn::Media::backend();
    if (!backend)
        return;
    std::unique_ptr<Vorn::Media::LevelMeter> meter = backend->createLevelMeter(m_InputDevice);
    if (!meter || !meter->start()) {
        ZU_LOG_WARNING << "The input level cannot be measured on " << QString::fromUtf8(m_InputDevice);
        return;
    }
    m_Meter = std::move(meter);
}

bool IMediaHandlerAudio::inputLevel(long& level, bool absolute) const
{
    level = 0;
    if (!m_Meter)
        return false;
    // Clamping keeps the result in range whatever the meter returns. The percentage is rounded
    // down: 16384 gives 50, 327 gives 0 and 328 gives 1.
    const long peak = std::clamp<long>(m_Meter->level(), 0, kFullScale);
    level = absolute ? peak : peak * 100 / kFullScale;
    return true;
}

void IMediaHandlerAudio::stopInputLevel()
{
    if (!m_Meter)
        return;
    m_Meter->stop();
    m_Meter.reset();
}

void IMediaHandlerAudio::setDevices(const QList<Vorn::Media::Device>& inputs, const QList<Vorn::Media::Device>& outputs)
{
    // Set before the comparison, because a machine without devices matches the initial empty lists
    // and must still count as read.
    m_Read = true;
    if (sameDevices(inputs, m_Inputs) && sameDevices(outputs, m_Outputs))
        return;
    m_Inputs = inputs;
    m_Outputs = outputs;
    emit audioDeviceAvailabilityChanged(!m_Inputs.isEmpty() || !m_Outputs.isEmpty());
}

} // namespace MediaEngine
} // namespace Vorn
