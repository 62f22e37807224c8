/*
 * Plays a WAV's samples from memory on one output device, once or looping. Each play feeds the
 * samples through a buffer into a new QAudioOutput, whose state changes then decide whether to
 * rewind, carry on or end. A new play, a failed start and a finished play all pass through the
 * same teardown, which does nothing when no output exists.
 */
#include "device_sound.h"

#include <QAudioOutput>

namespace Media {

DeviceSound::DeviceSound(const QAudioDeviceInfo& device, const WaveFile& wave, QObject* parent)
    : QObject(parent)
    , m_Device(device)
    , m_Samples(wave.samples)
    , m_Format(wave.format)
{
    m_Buffer.setBuffer(&m_Samples);
}

DeviceSound::~DeviceSound()
{
    stop();
}

QAudioDeviceInfo DeviceSound::outputDevice(const QByteArray& id)
{
    const QString name = QString::fromUtf8(id);
    for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (info.deviceName() == name)
            return info;
    }
    return QAudioDeviceInfo();
}

bool DeviceSound::play(bool loop, int volume)
{
    stop();
    m_Loop = loop;
    m_Output = new QAudioOutput(m_Device, m_Format, this);
    // Percent to a factor: 35 gives 0.35, 150 is held to 100 and gives 1.0.
    m_Output->setVolume(qBound(0, volume, 100) / 100.0);
    connect(m_Output, &QAudioOutput::stateChanged, this, &DeviceSound::onStateChanged);
    m_Buffer.open(QIODevice::ReadOnly);
    m_Output->start(&m_Buffer);
    if (m_Output->error() == QAudio::NoError)
        return true;
    stop();
    return false;
}

void DeviceSound::stop()
{
    if (!m_Output)
        return;
    QAudioOutput* output = m_Output;
    m_Output = nullptr;
    // Disconnected before the stop, so its state change does not come back here; deleted later, as
    // this can run inside the output's own signal.
    output->disconnect(this);
    output->stop();
    output->deleteLater();
    m_Buffer.close();
}

void DeviceSound::onStateChanged()
{
    if (!m_Output)
        return;
    const QAudio::State state = m_Output->state();
    // Idle: every sample has been played; stopped with an error: the device went away.
    const bool ranOut = state == QAudio::IdleState;
    const bool failed = state == QAudio::StoppedState && m_Output->error() != QAudio::NoError;
    if (!ranOut && !failed)
        return;
    if (ranOut && m_Loop) {
        m_Output->stop();
        m_Buffer.seek(0);
        m_Output->start(&m_Buffer);
        return;
    }
    // Torn down before the callback, which may therefore start a new play.
    stop();
    if (m_Ended)
        m_Ended();
}

} // namespace Media
