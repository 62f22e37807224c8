#pragma once

#include "sound_server.h"
#include "vorn/media/media_backend.h"

#include <QObject>

namespace Media {

// The plugin's entry point: players, sounds and cameras over Qt Multimedia, the full-screen video
// widget, the machine's audio and video devices and the input level of a microphone.
class MediaPlugin : public QObject, public Vorn::Media::Backend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZARN_MEDIA_BACKEND_IID)
    Q_INTERFACES(Vorn::Media::Backend)

public:
    std::unique_ptr<Vorn::Media::Player> createPlayer(Vorn::Media::PlayerListener* listener) override;
    QWidget* createFullScreenVideo() override;
    Vorn::Media::Devices devices() override;
    std::unique_ptr<Vorn::Media::Sound> createSound(const QString& path, Vorn::Media::SoundKind kind) override;
    std::unique_ptr<Vorn::Media::Camera> createCamera(
        const QByteArray& device, const QSize& resolution, Vorn::Media::FrameListener* listener) override;
    std::unique_ptr<Vorn::Media::LevelMeter> createLevelMeter(const QByteArray& device) override;

private:
    SoundServer m_SoundServer;
};

} // namespace Media
