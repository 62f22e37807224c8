/*
 * Carries the stored audio and video preferences over to the media engine, once at construction
 * and again at each preferencesChanged. configChanged() does the whole transfer and reads the
 * settings afresh each time, so no copy of them is held here. Between changes, cameraAdded()
 * brings the preferred camera back as soon as it is plugged in.
 */
#include "media_engine_configurator.h"

#include "Utils/settings/preferences_watcher.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QStandardPaths>

using Vorn::SettingsCatalogue;
using Vorn::MediaEngine::IMediaHandlerVideo;

namespace {

// The Audio page stores a device's identifier as the bytes it is.
QByteArray storedDevice(const Vorn::TextSetting& key)
{
    return Vorn::Settings(key.store).value(key.key()).toByteArray();
}

} // namespace

MediaEngineConfigurator::MediaEngineConfigurator(Preferences::Watcher* watcher,
    Vorn::MediaEngine::IMediaHandlerAudio* audio, Vorn::MediaEngine::IMediaHandlerVideo* video, QObject* parent)
    : QObject(parent)
    , m_Watcher(watcher)
    , m_Audio(audio)
    , m_Video(video)
{
    // Watcher and handlers may be null: the connections are then left out, and configChanged()
    // returns early when either handler is absent.
    if (watcher) {
        ZU_CONNECT(watcher, &Preferences::Watcher::preferencesChanged, this, &MediaEngineConfigurator::configChanged);
        if (video)
            ZU_CONNECT(
                watcher, &Preferences::Watcher::preferencesChanged, video, &IMediaHandlerVideo::preferencesChanged);
    }
    if (video) {
        ZU_CONNECT(video, &IMediaHandlerVideo::cameraAdded, this, &MediaEngineConfigurator::cameraAdded);
        ZU_CONNECT(video, &IMediaHandlerVideo::cameraRemoved, this, &MediaEngineConfigurator::cameraRemoved);
    }
    configChanged();
}

void MediaEngineConfigurator::configChanged()
{
    if (!m_Audio || !m_Video)
        return;
    // An empty directory gets a default that is written back to the settings, such as "My
    // Recording Files" under the user's documents. The name is translated only at that moment; a
    // later change of language leaves the stored path alone.
    if (Vorn::readSetting(SettingsCatalogue::AudioSaveDirectory).isEmpty()) {
        Vorn::writeSetting(SettingsCatalogue::AudioSaveDirectory,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                + tr("My Recording Files"));
    }

    const int resolution = IMediaHandlerVideo::storedProfileLevel(
        Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution, m_Video->defaultProfileLevel()));

    const QByteArray device = Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice).toUtf8();
    ZU_LOG_INFO << "device: " << QString::fromUtf8(device);

    bool applied = false;
    const QList<IMediaHandlerVideo::Camera> cameras = m_Video->cameras();
    if (!device.isEmpty()) {
        // Each camera is taken by value, since its profile level may be changed before it is
        // handed over.
        for (IMediaHandlerVideo::Camera camera : cameras) {
            ZU_LOG_INFO << "Comparing: " << QString::fromUtf8(device) << ", " << QString::fromUtf8(camera.name());
            if (camera.name() != device)
                continue;
            // -1 means that no level is selected. A level the camera already has is kept over the
            // stored resolution.
            if (camera.selectedProfileLevel() == -1)
                camera.setSelectedProfileLevel(resolution);
            // The call stands left of the || so that it runs for every camera with the stored
            // name. One success is enough: true followed by false stays true.
            applied = m_Video->setCaptureCamera(camera) || applied;
        }
    }
    // Without a stored device, or when none could be set, the capture camera is not switched and
    // only the resolution is dealt with.
    if (!applied) {
        IMediaHandlerVideo::Camera current = m_Video->captureCamera();
        if (!current.isNull())
            current.setSelectedProfileLevel(resolution);
    }

    m_Audio->refresh();
    // The ringing device last: the sounds go where it says, not where calls play.
    m_Audio->setInputDevice(storedDevice(SettingsCatalogue::AudioRecordingDevice));
    m_Audio->setOutputDevice(storedDevice(SettingsCatalogue::AudioDuringCallDevice));
    m_Audio->setRingDevice(storedDevice(SettingsCatalogue::AudioWithoutCallDevice));
    m_Audio->setAutomaticGainControl(Vorn::readSetting(SettingsCatalogue::AutomaticGainControl));
    // Read again here, so that a default directory written above is the one used.
    m_Audio->setRecordingDirectory(Vorn::readSetting(SettingsCatalogue::AudioSaveDirectory));
}

void MediaEngineConfigurator::cameraAdded(IMediaHandlerVideo::Camera camera)
{
    ZU_LOG_INFO << "Camera added: " << camera.dispname();
    // Names are compared as UTF-8 bytes, as in configChanged(). Other cameras are only logged and
    // do not replace the one in use.
    if (!m_Video || camera.name() != Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice).toUtf8())
        return;
    ZU_LOG_INFO << "Setting plugged in capture device as default";
    m_Video->setCaptureCamera(camera);
}

// The stored device is left untouched, so plugging the same camera in again makes cameraAdded()
// select it.
void MediaEngineConfigurator::cameraRemoved(IMediaHandlerVideo::Camera camera)
{
    ZU_LOG_INFO << "Camera removed: " << camera.dispname();
}
