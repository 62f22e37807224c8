#include "vorn/media_engine/media_handler_video.h"

#include "vorn/media/media_backend.h"
#include "zu/core/logging/logging.h"

#include <algorithm>

namespace Vorn {
namespace MediaEngine {

void IMediaHandlerVideo::Camera::setSelectedProfileLevel(int level)
{
    if (!m_Data || m_Data->level == level)
        return;
    m_Data->level = level;
    if (m_Data->handler && m_Data->handler->m_Capture == *this)
        emit m_Data->handler->captureChanged();
}

IMediaHandlerVideo::IMediaHandlerVideo(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<Camera>();
}

IMediaHandlerVideo::~IMediaHandlerVideo()
{
    // Handles kept elsewhere must not reach a handler that is gone.
    for (Camera& camera : m_Cameras)
        camera.m_Data->handler = nullptr;
}

bool IMediaHandlerVideo::setCaptureCamera(const Camera& camera)
{
    if (camera.isNull() || !m_Cameras.contains(camera))
        return false;
    if (!(m_Capture == camera)) {
        m_Capture = camera;
        emit captureChanged();
    }
    return true;
}

void IMediaHandlerVideo::setDevices(const QList<Vorn::Media::Device>& cameras, const QByteArray& defaultCamera)
{
    const bool first = !m_Read;
    m_Read = true;
    QList<Camera> kept;
    QList<Camera> gone;
    for (const Camera& camera : qAsConst(m_Cameras)) {
        const bool present = std::any_of(cameras.cbegin(), cameras.cend(),
            [&camera](const Vorn::Media::Device& device) { return device.id == camera.name(); });
        (present ? kept : gone).append(camera);
    }
    QList<Camera> added;
    for (const Vorn::Media::Device& device : cameras) {
        const bool known = std::any_of(
            kept.cbegin(), kept.cend(), [&device](const Camera& camera) { return camera.name() == device.id; });
        if (known)
            continue;
        Camera camera;
        camera.m_Data = QSharedPointer<Camera::Data>::create();
        camera.m_Data->name = device.id;
        camera.m_Data->dispname = device.name;
        camera.m_Data->handler = this;
        added.append(camera);
    }
    m_Cameras = kept + added;
    for (Camera& camera : gone)
        camera.m_Data->handler = nullptr;

    if (m_Capture.isNull() || gone.contains(m_Capture)) {
        Camera fallback;
        for (const Camera& camera : qAsConst(m_Cameras)) {
            if (camera.name() == defaultCamera || fallback.isNull())
                fallback = camera;
        }
        m_Capture = fallback;
        emit captureChanged();
    }
    if (first)
        return;
    for (const Camera& camera : qAsConst(gone))
        emit cameraRemoved(camera);
    for (const Camera& camera : qAsConst(added))
        emit cameraAdded(camera);
}

void IMediaHandlerVideo::preferencesChanged()
{
    ZU_LOG_DEBUG << "Video handler: preferences saved";
}

} // namespace MediaEngine
} // namespace Vorn
