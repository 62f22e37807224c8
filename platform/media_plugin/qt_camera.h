#pragma once

#include "vorn/media/media_backend.h"

#include <QAbstractVideoSurface>
#include <QCamera>
#include <QPointer>

namespace Media {

// Takes each picture the camera presents and hands a copy to the listener on the GUI thread; the
// media stack may present from a thread of its own.
class FrameGrabber : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    explicit FrameGrabber(Vorn::Media::FrameListener* listener);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override;
    bool present(const QVideoFrame& frame) override;

private:
    Vorn::Media::FrameListener* m_Listener;
};

// One camera of the machine over QCamera.
class QtCamera : public QObject, public Vorn::Media::Camera
{
    Q_OBJECT
public:
    // An invalid resolution leaves the camera at its own default size.
    QtCamera(const QByteArray& device, const QSize& resolution, Vorn::Media::FrameListener* listener);
    ~QtCamera() override;

    bool start() override;
    void stop() override;

private:
    QCamera m_Camera;
    FrameGrabber m_Grabber;
};

} // namespace Media
