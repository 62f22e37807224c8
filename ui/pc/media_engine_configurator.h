#pragma once

#include "vorn/media_engine/media_handler_video.h"

#include <QObject>
#include <QPointer>

namespace Preferences {
class Watcher;
}
namespace Vorn {
namespace MediaEngine {
class IMediaHandlerAudio;
}
} // namespace Vorn

// Applies the user's media settings to the session's media engine: the recording directory, the
// capture camera and its resolution, the input, output and ringing devices, and automatic gain
// control. Runs when made, after every save
// of the preferences, and makes the preferred camera the capture camera when it is plugged in.
class MediaEngineConfigurator : public QObject
{
    Q_OBJECT
public:
    MediaEngineConfigurator(Preferences::Watcher* watcher, Vorn::MediaEngine::IMediaHandlerAudio* audio,
        Vorn::MediaEngine::IMediaHandlerVideo* video, QObject* parent);

public slots:
    void configChanged();
    void cameraAdded(Vorn::MediaEngine::IMediaHandlerVideo::Camera camera);
    void cameraRemoved(Vorn::MediaEngine::IMediaHandlerVideo::Camera camera);

private:
    QPointer<Preferences::Watcher> m_Watcher;
    QPointer<Vorn::MediaEngine::IMediaHandlerAudio> m_Audio;
    QPointer<Vorn::MediaEngine::IMediaHandlerVideo> m_Video;
};
