#pragma once

#include "wave_file.h"

#include <QAudioDeviceInfo>
#include <QBuffer>
#include <QObject>

#include <functional>

class QAudioOutput;

namespace Media {

// A WAV sound played on one chosen output device through QAudioOutput, the one Qt 5 player that
// takes a device: the sound effect always plays on the default.
class DeviceSound : public QObject
{
    Q_OBJECT
public:
    DeviceSound(const QAudioDeviceInfo& device, const WaveFile& wave, QObject* parent);
    ~DeviceSound() override;

    // The output device of that id (QAudioDeviceInfo::deviceName); null when there is none now.
    static QAudioDeviceInfo outputDevice(const QByteArray& id);

    QString deviceName() const { return m_Device.deviceName(); }
    // False when the device does not open.
    bool play(bool loop, int volume);
    void stop();
    // Called when a play ends by itself: its end, or the device failing.
    void setEndedCallback(std::function<void()> ended) { m_Ended = std::move(ended); }

private:
    void onStateChanged();

    QAudioDeviceInfo m_Device;
    QByteArray m_Samples;
    QAudioFormat m_Format;
    QBuffer m_Buffer;
    QAudioOutput* m_Output = nullptr; // a child, while playing
    bool m_Loop = false;
    std::function<void()> m_Ended;
};

} // namespace Media
