/*
 * Turns each reading of the machine's devices into a list of shared camera handles and keeps one
 * of them as the capture camera. A handle's identity is its shared data block, so a camera that
 * stays plugged in keeps its block, and with it the selected level, from one reading to the next.
 * Each block points back at the handler, so a level set through a copy can announce
 * captureChanged; that pointer is cleared when the camera or the handler goes.
 */
#include "vorn/media_engine/media_handler_video.h"

#include "vorn/media/media_backend.h"
#include "zu/core/logging/logging.h"

#include <algorithm>

namespace Vorn {
namespace MediaEngine {

namespace {

const IMediaHandlerVideo::ProfileLevel Levels[]
    = {IMediaHandlerVideo::Small, IMediaHandlerVideo::Medium, IMediaHandlerVideo::Large, IMediaHandlerVideo::Hd};

bool covers(const QSize& resolution, const QSize& size)
{
    return resolution.width() >= size.width() && resolution.height() >= size.height();
}

qint64 area(const QSize& size)
{
    // Widening one factor first makes the product 64-bit, so large sizes cannot overflow an int.
    return qint64(size.width()) * size.height();
}

// The smallest resolution that holds the size, else the largest there is.
QSize captureResolution(const QList<QSize>& resolutions, const QSize& size)
{
    QSize best;
    QSize largest;
    for (const QSize& resolution : resolutions) {
        if (!resolution.isValid() || resolution.isEmpty())
            continue;
        // The strict comparison keeps the first of two equal areas. For 1280 x 720 out of 640 x
        // 480, 1920 x 1080 and 1600 x 900 the last one wins; with just 640 x 480 and 800 x 600
        // nothing covers it, and 800 x 600 is returned as the largest.
        if (covers(resolution, size) && (!best.isValid() || area(resolution) < area(best)))
            best = resolution;
        if (!largest.isValid() || area(resolution) > area(largest))
            largest = resolution;
    }
    return best.isValid() ? best : largest;
}

} // namespace

QSize IMediaHandlerVideo::profileLevelSize(int level)
{
    switch (level) {
    case Small:
        return QSize(320, 240);
    case Medium:
        return QSize(640, 480);
    case Large:
        return QSize(1280, 720);
    case Hd:
        return QSize(1920, 1080);
    default:
        // A default QSize is invalid, which selectedProfileLevel() tests to report no resolution.
        return QSize();
    }
}

int IMediaHandlerVideo::storedProfileLevel(int stored)
{
    switch (stored) {
    case 1:
        return Small;
    case 2:
        return Medium;
    case 3:
        return Large;
    default:
        // So 0 gives 20, while 31 passes through unchanged, as does a number that is no level.
        return stored <= 0 ? DefaultProfileLevel : stored;
    }
}

QMap<IMediaHandlerVideo::ProfileLevel, QSize> IMediaHandlerVideo::Camera::getProfileLevels() const
{
    QMap<ProfileLevel, QSize> levels;
    const QList<QSize> offered = resolutions();
    for (ProfileLevel level : Levels) {
        const QSize size = profileLevelSize(level);
        if (offered.contains(size))
            levels.insert(level, size);
    }
    return levels;
}

int IMediaHandlerVideo::Camera::selectedProfileLevel(QSize* size, QSize* resolution) const
{
    // A null handle reads like one with nothing selected: -1 is no level, so both sizes come out
    // invalid.
    const int level = m_Data ? m_Data->level : -1;
    const QSize levelSize = profileLevelSize(level);
    if (size)
        *size = levelSize;
    if (resolution)
        *resolution = levelSize.isValid() ? captureResolution(resolutions(), levelSize) : QSize();
    return level;
}

void IMediaHandlerVideo::Camera::setSelectedProfileLevel(int level)
{
    if (!m_Data || m_Data->level == level)
        return;
    m_Data->level = level;
    // The level is kept in either case but announced only for the capture camera; a handle whose
    // camera has gone has no handler to tell.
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

IMediaHandlerVideo::Camera IMediaHandlerVideo::findCamera(const QByteArray& name) const
{
    for (const Camera& camera : m_Cameras) {
        if (camera.name() == name)
            return camera;
    }
    return Camera();
}

bool IMediaHandlerVideo::setCaptureCamera(const Camera& camera)
{
    // contains() compares data blocks, not names: a handle on a camera that was reported gone is
    // refused even after the same device returns, because its return makes a new block.
    if (camera.isNull() || !m_Cameras.contains(camera))
        return false;
    if (!(m_Capture == camera)) {
        m_Capture = camera;
        emit captureChanged();
    }
    return true;
}

void IMediaHandlerVideo::setDevices(const Vorn::Media::Devices& devices)
{
    const QList<Vorn::Media::Device>& cameras = devices.cameras;
    const QByteArray& defaultCamera = devices.defaultCamera;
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
        const auto known = std::find_if(
            kept.begin(), kept.end(), [&device](const Camera& camera) { return camera.name() == device.id; });
        if (known != kept.end()) {
            // The handles in kept share their blocks with the copies given out, so this refreshes
            // the resolutions for all of them and leaves the selected level alone.
            known->m_Data->resolutions = devices.cameraResolutions.value(device.id);
            continue;
        }
        Camera camera;
        camera.m_Data = QSharedPointer<Camera::Data>::create();
        camera.m_Data->name = device.id;
        camera.m_Data->dispname = device.name;
        camera.m_Data->resolutions = devices.cameraResolutions.value(device.id);
        camera.m_Data->handler = this;
        added.append(camera);
    }
    m_Cameras = kept + added;
    for (Camera& camera : gone)
        camera.m_Data->handler = nullptr;

    if (m_Capture.isNull() || gone.contains(m_Capture)) {
        Camera fallback;
        // The first camera fills the empty fallback and then only the default replaces it: of a,
        // b, c with default b, a is taken, then b, and c is passed over.
        for (const Camera& camera : qAsConst(m_Cameras)) {
            if (camera.name() == defaultCamera || fallback.isNull())
                fallback = camera;
        }
        m_Capture = fallback;
        emit captureChanged();
    }
    if (!added.isEmpty() || !gone.isEmpty())
        emit videoDeviceAvailabilityChanged(!m_Cameras.isEmpty());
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
