#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace Vorn {
namespace MediaEngine {

// The media engine's capture side: automatic gain control and where call recordings go. Every
// change is handed to the service; refresh() has the engine read the machine's devices again.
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

    explicit IMediaHandlerAudio(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    bool automaticGainControl() const { return m_Agc; }
    QString recordingDirectory() const { return m_RecordingDirectory; }

    void setAutomaticGainControl(bool on);
    void setRecordingDirectory(const QString& directory);

    // The output device calls and sounds play on; empty is the system's default. Setting it also
    // moves the engine's sounds (AudioHandler) there.
    QByteArray outputDevice() const { return m_OutputDevice; }
    void setOutputDevice(const QByteArray& device);

    // Reads the devices again once the engine has read them; before, there is nothing to refresh.
    void refresh();

signals:
    void settingsChanged();
    void refreshRequested();
    // The engine found no working audio device for a call.
    void audioDeviceError();

private:
    bool m_Agc = true;
    QString m_RecordingDirectory;
    QByteArray m_OutputDevice;
};

} // namespace MediaEngine
} // namespace Vorn
