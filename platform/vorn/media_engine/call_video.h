#pragma once

#include "vorn/backend/media_engine/test_picture.h"
#include "vorn/media/media_backend.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>

#include <memory>

namespace Vorn {
namespace MediaEngine {

class CallBasePtr;
class IMediaHandlerVideo;

// The video of one call: the remote party's picture (the service's moving test picture) goes to
// the remote surface, the camera's pictures (when the media plugin finds a camera) to the preview
// surface. A service whose media engine makes the pictures itself sends them instead (showFrame):
// then neither the test picture nor the camera runs here. Surfaces are named by the window ids the
// widgets hand out (VideoSurfaces); a surface that has gone simply receives nothing.
class CallVideo : public QObject, private Vorn::Media::FrameListener
{
    Q_OBJECT
public:
    explicit CallVideo(QObject* parent = nullptr);
    ~CallVideo() override;

    // A call's video, its child: it takes the call's windows and party's name, runs while the call
    // is connected with video, and reports the camera's picture size to the call.
    static CallVideo* follow(CallBasePtr* call);

    // Drawn into the remote picture: the remote party's name.
    void setCaption(const QString& caption) { m_Picture.setCaption(caption); }
    // An empty id takes the picture off the surface it had.
    void setRemoteVideoWindow(const QVariant& windowId);
    void setLocalVideoWindow(const QVariant& windowId);
    QVariant remoteVideoWindow() const { return m_Remote; }
    // The engine whose capture camera opens, at the resolution of its level. Without one, or
    // before the engine has read the devices, the stored camera opens at its own default size.
    void setVideoHandler(IMediaHandlerVideo* handler);
    // Pictures flow while the call carries video.
    void setActive(bool active);
    // The service sends the call's pictures (showFrame) rather than this object making them.
    void setServiceFrames(bool service);
    // A picture the service sent: the other party's, or the camera's (preview); shown while active.
    void showFrame(bool preview, const QImage& frame);
    bool isActive() const { return m_Active; }

    // The camera delivers pictures.
    bool isLocalVideoActive() const { return m_LocalSize.isValid(); }
    // The size of the camera's pictures; -1 x -1 before the first.
    QSize localVideoSize() const { return m_LocalSize; }

signals:
    void localVideoSizeChanged(const QSize& size);

private:
    void cbFrame(const QImage& frame) override;
    void showLocal(const QImage& frame);
    void onRemoteFrame(const QImage& frame);
    void update();
    void startCamera();
    void stopCamera();
    void forgetLocalSize();

    TestPicture m_Picture;
    QPointer<IMediaHandlerVideo> m_Handler;
    std::unique_ptr<Vorn::Media::Camera> m_Camera;
    QVariant m_Remote;
    QVariant m_Local;
    QSize m_LocalSize {-1, -1};
    bool m_Active = false;
    bool m_CameraTried = false;
    bool m_ServiceFrames = false;
};

} // namespace MediaEngine
} // namespace Vorn
