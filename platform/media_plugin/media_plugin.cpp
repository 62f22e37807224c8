/*
 * Creates the media objects over Qt Multimedia and lists the machine's devices. A device's id is
 * its name in UTF-8, for list entries and defaults alike, so a default can be matched against its
 * list. The lists are built afresh on each call, while the sound server object lives as long as
 * the plugin and is told at each listing that devices may have changed.
 */
#include "media_plugin.h"

#include "full_screen_video.h"
#include "qt_camera.h"
#include "qt_level_meter.h"
#include "qt_player.h"
#include "qt_sound.h"

#include <QAudioDeviceInfo>
#include <QCamera>
#include <QCameraInfo>

namespace Media {

namespace {

QList<Vorn::Media::Device> audioDevices(QAudio::Mode mode)
{
    QList<Vorn::Media::Device> devices;
    // Without a sound server the stack lists a null device with no name: nothing a user can choose.
    for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(mode)) {
        if (!info.isNull() && !info.deviceName().isEmpty())
            devices.append({info.deviceName().toUtf8(), info.deviceName()});
    }
    return devices;
}

QByteArray defaultAudioDevice(const QAudioDeviceInfo& info)
{
    // Empty when there is no default device.
    return info.isNull() ? QByteArray() : info.deviceName().toUtf8();
}

// The stack lists a camera's sizes only while it is loaded; one it cannot load lists none.
QList<QSize> cameraResolutions(const QCameraInfo& info)
{
    QCamera camera(info);
    camera.load();
    const QList<QSize> resolutions = camera.supportedViewfinderResolutions();
    camera.unload();
    return resolutions;
}

} // namespace

std::unique_ptr<Vorn::Media::Player> MediaPlugin::createPlayer(Vorn::Media::PlayerListener* listener)
{
    return std::make_unique<QtPlayer>(listener);
}

QWidget* MediaPlugin::createFullScreenVideo()
{
    // Made without a parent, so no Qt parent deletes it: that is left to the caller.
    return new QML::FullScreenVideo();
}

Vorn::Media::Devices MediaPlugin::devices()
{
    // Read again when they change: a sound server may have come or gone.
    m_SoundServer.devicesChanged();
    Vorn::Media::Devices found;
    found.audioInputs = audioDevices(QAudio::AudioInput);
    found.audioOutputs = audioDevices(QAudio::AudioOutput);
    found.defaultAudioInput = defaultAudioDevice(QAudioDeviceInfo::defaultInputDevice());
    found.defaultAudioOutput = defaultAudioDevice(QAudioDeviceInfo::defaultOutputDevice());
    for (const QCameraInfo& camera : QCameraInfo::availableCameras()) {
        const QByteArray id = camera.deviceName().toUtf8();
        found.cameras.append({id, camera.description()});
        // Loads and unloads each camera in turn to learn its sizes, so listing devices touches the
        // camera hardware.
        found.cameraResolutions.insert(id, cameraResolutions(camera));
    }
    const QCameraInfo defaultCamera = QCameraInfo::defaultCamera();
    if (!defaultCamera.isNull())
        found.defaultCamera = defaultCamera.deviceName().toUtf8();
    return found;
}

std::unique_ptr<Vorn::Media::Sound> MediaPlugin::createSound(const QString& path, Vorn::Media::SoundKind kind)
{
    // The server is asked about only for a sound that plays from memory; for any other the first
    // test already gives true and no query is made.
    const bool soundServer = !QtSound::playsFromMemory(path, kind) || m_SoundServer.isAvailable();
    return std::make_unique<QtSound>(path, kind, soundServer);
}

std::unique_ptr<Vorn::Media::Camera> MediaPlugin::createCamera(
    const QByteArray& device, const QSize& resolution, Vorn::Media::FrameListener* listener)
{
    // Null only when the machine has no camera at all; an id that matches none of those present is
    // still handed on.
    if (QCameraInfo::availableCameras().isEmpty())
        return nullptr;
    return std::make_unique<QtCamera>(device, resolution, listener);
}

std::unique_ptr<Vorn::Media::LevelMeter> MediaPlugin::createLevelMeter(const QByteArray& device)
{
    return std::make_unique<QtLevelMeter>(device);
}

} // namespace Media
