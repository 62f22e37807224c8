#pragma once

#include "vorn/media/media_backend.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace Vorn {
namespace MediaEngine {

// The media engine's audio side: automatic gain control, where call recordings go, the machine's
// audio devices and the capture device in use, with a meter of its input level. Every setting is
// handed to the service; refresh() has the engine read the machine's devices again.
class IMediaHandlerAudio : public QObject
{
    Q_OBJECT
public:
    // What the machine offers a call.
    enum AvailableAudioDevices {
        NoAudioDevices = 0,
        NoOutputDevice = 1, // a microphone but nothing to play on
        NoInputDevice = 2, // something to play on but no microphone
        AllAudioDevices = 3,
    };
    Q_ENUM(AvailableAudioDevices)

    explicit IMediaHandlerAudio(QObject* parent = nullptr);
    ~IMediaHandlerAudio() override;

    bool automaticGainControl() const { return m_Agc; }
    QString recordingDirectory() const { return m_RecordingDirectory; }

    void setAutomaticGainControl(bool on);
    void setRecordingDirectory(const QString& directory);

    // The output device calls play on, and the sounds while a call is up (AudioHandler); empty is
    // the system's default.
    QByteArray outputDevice() const { return m_OutputDevice; }
    void setOutputDevice(const QByteArray& device);
    // The device the engine's sounds (ring signals, alerts) play on while no call is up; empty plays
    // them where calls play.
    QByteArray ringDevice() const { return m_RingDevice; }
    void setRingDevice(const QByteArray& device);

    // Reads the devices again once the engine has read them; before, there is nothing to refresh.
    void refresh();

    // Devices and input level. The lists are empty until the engine has read the machine's devices
    // (CallControllerBase::loadDevices), in the media stack's order.
    QList<Vorn::Media::Device> outputDevices() const { return m_Outputs; }
    QList<Vorn::Media::Device> inputDevices() const { return m_Inputs; }
    // The capture device of calls and of the meter; empty for the system's default.
    QByteArray inputDevice() const { return m_InputDevice; }
    // A running measurement moves to the new device.
    void setInputDevice(const QByteArray& device);
    // Measures the peak level of the input device in use. restart: a running measurement starts
    // afresh; otherwise it goes on. A device that cannot be opened measures nothing.
    void startInputLevel(bool restart);
    // The last peak: absolute on a 16-bit sample's scale (0 to 32768), otherwise in percent of it.
    // False, with 0, while nothing is measured.
    bool inputLevel(long& level, bool absolute) const;
    void stopInputLevel();
    // The engine's reading of the machine's audio devices.
    void setDevices(const QList<Vorn::Media::Device>& inputs, const QList<Vorn::Media::Device>& outputs);
    // Whether the engine has read the machine's devices yet: before, the lists say nothing.
    bool devicesRead() const { return m_Read; }

signals:
    // The audio devices changed; available: the machine has at least one.
    void audioDeviceAvailabilityChanged(bool available);
    void settingsChanged();
    void refreshRequested();
    // The engine found no working audio device for a call.
    void audioDeviceError();

private:
    bool m_Agc = true;
    QString m_RecordingDirectory;
    QByteArray m_OutputDevice;
    QByteArray m_RingDevice;
    QList<Vorn::Media::Device> m_Inputs;
    QList<Vorn::Media::Device> m_Outputs;
    bool m_Read = false;
    QByteArray m_InputDevice;
    std::unique_ptr<Vorn::Media::LevelMeter> m_Meter;
};

} // namespace MediaEngine
} // namespace Vorn
