/*
 * Feeds a camera's pictures to a FrameListener. QtCamera makes its FrameGrabber the viewfinder of
 * the QCamera, which hands its frames to present(); that copies the picture and queues it to the
 * grabber's thread, where cbFrame() receives it.
 */
#include "qt_camera.h"

#include <QCameraInfo>
#include <QCameraViewfinderSettings>

namespace Media {

FrameGrabber::FrameGrabber(Vorn::Media::FrameListener* listener)
    : m_Listener(listener)
{
}

QList<QVideoFrame::PixelFormat> FrameGrabber::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    // present() reads the pixels through QVideoFrame::image(), so only frames in plain memory are
    // accepted, not those behind a graphics handle.
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_RGB24,
        QVideoFrame::Format_YUV420P, QVideoFrame::Format_YUYV, QVideoFrame::Format_UYVY, QVideoFrame::Format_NV12};
}

bool FrameGrabber::present(const QVideoFrame& frame)
{
    const QImage image = frame.image().copy();
    // A frame that gives no image is dropped; returning false would tell the media stack that
    // presenting failed.
    if (image.isNull())
        return true;
    QMetaObject::invokeMethod(
        this, [this, image] { m_Listener->cbFrame(image); }, Qt::QueuedConnection);
    return true;
}

namespace {

QCameraInfo cameraInfo(const QByteArray& device)
{
    if (device.isEmpty())
        return QCameraInfo::defaultCamera();
    return QCameraInfo(device);
}

} // namespace

QtCamera::QtCamera(const QByteArray& device, const QSize& resolution, Vorn::Media::FrameListener* listener)
    : m_Camera(cameraInfo(device))
    , m_Grabber(listener)
{
    m_Camera.setViewfinder(&m_Grabber);
    if (resolution.isValid()) {
        QCameraViewfinderSettings settings;
        settings.setResolution(resolution);
        m_Camera.setViewfinderSettings(settings);
    }
}

QtCamera::~QtCamera()
{
    // m_Grabber is declared after m_Camera and so destroyed before it: the camera has to stop
    // while its surface still exists.
    m_Camera.stop();
}

bool QtCamera::start()
{
    if (!m_Camera.isAvailable() || m_Camera.error() != QCamera::NoError)
        return false;
    m_Camera.start();
    return true;
}

void QtCamera::stop()
{
    m_Camera.stop();
}

} // namespace Media
