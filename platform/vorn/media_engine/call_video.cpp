/*
 * Routes one call's pictures to two surfaces, remote and preview. Setters record the state (window
 * ids, active flag, who makes the pictures) and then call update(), which alone decides whether
 * the test picture and the camera run. Frames made here and frames sent by the service end in the
 * same two functions, which look the surface up anew for each frame. The preview's size is tracked
 * alongside and announced when it changes.
 */
#include "vorn/media_engine/call_video.h"

#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/media_engine/video_surfaces.h"
#include "vorn/settings/settings_catalogue.h"

namespace Vorn {
namespace MediaEngine {

namespace {

void stopped(const QVariant& windowId)
{
    if (VideoSink* sink = VideoSurfaces::find(windowId))
        sink->cbVideoStopped();
}

} // namespace

CallVideo::CallVideo(QObject* parent)
    : QObject(parent)
{
    connect(&m_Picture, &TestPicture::frameReady, this, &CallVideo::onRemoteFrame);
}

CallVideo::~CallVideo()
{
    // Its call may be half gone already: nothing is reported while the pictures stop.
    blockSignals(true);
    setActive(false);
}

CallVideo* CallVideo::follow(CallBasePtr* call)
{
    auto* video = new CallVideo(call);
    // The lambdas can hold raw pointers because video is both the connection context and the
    // call's child: the connections go with it, and it doesn't outlive the call.
    const auto windows = [video, call] {
        video->setRemoteVideoWindow(call->remoteVideoWindow());
        video->setLocalVideoWindow(call->previewVideoWindow());
    };
    const auto state = [video, call] {
        const int callState = call->getCallState();
        video->setActive(
            call->hasVideo() && (callState == CallBasePtr::Connected || callState == CallBasePtr::ConnectedVideo));
    };
    connect(call, &CallBasePtr::videoWindowsChanged, video, windows);
    connect(call, &CallBasePtr::callStateChanged, video, state);
    connect(call, &CallBasePtr::videoStateChanged, video, state);
    connect(call, &CallBasePtr::typeChanged, video, state);
    connect(
        call, &CallBasePtr::displayNameChanged, video, [video, call] { video->setCaption(call->getDisplayName()); });
    connect(video, &CallVideo::localVideoSizeChanged, call, &CallBasePtr::setLocalVideoSize);
    video->setCaption(call->getDisplayName());
    // The signals report only later changes, so both are run once by hand to pick up a call that
    // already has windows or is already connected.
    windows();
    state();
    return video;
}

void CallVideo::setRemoteVideoWindow(const QVariant& windowId)
{
    if (windowId == m_Remote)
        return;
    // The old surface is told before its id is overwritten; afterwards it could no longer be found
    // and would not hear that its picture ended.
    stopped(m_Remote);
    m_Remote = windowId;
    update();
}

void CallVideo::setLocalVideoWindow(const QVariant& windowId)
{
    if (windowId == m_Local)
        return;
    stopped(m_Local);
    m_Local = windowId;
    update();
}

void CallVideo::setVideoHandler(IMediaHandlerVideo* handler)
{
    m_Handler = handler;
}

void CallVideo::setActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (!active) {
        stopped(m_Remote);
        stopped(m_Local);
        // Needed for service frames: no camera exists then, so stopCamera() returns early and
        // would leave the last size standing.
        forgetLocalSize();
    }
    update();
}

void CallVideo::setServiceFrames(bool service)
{
    if (service == m_ServiceFrames)
        return;
    m_ServiceFrames = service;
    update();
}

void CallVideo::showFrame(bool preview, const QImage& frame)
{
    // Service frames count only in service mode; otherwise they would mix with the pictures made
    // here on the same surface.
    if (!m_Active || !m_ServiceFrames)
        return;
    if (preview)
        showLocal(frame);
    else
        onRemoteFrame(frame);
}

// Safe to repeat after any change of state. Each picture needs an active call, a window id for its
// side and no service frames; for example, an active call with only a remote window runs the test
// picture but no camera.
void CallVideo::update()
{
    if (m_Active && m_Remote.isValid() && !m_ServiceFrames)
        m_Picture.start();
    else
        m_Picture.stop();
    if (m_Active && m_Local.isValid() && !m_ServiceFrames)
        startCamera();
    else
        stopCamera();
}

void CallVideo::startCamera()
{
    // One attempt per call: a machine without a camera keeps the preview empty.
    if (m_Camera || m_CameraTried)
        return;
    m_CameraTried = true;
    Vorn::Media::Backend* backend = Vorn::Media::backend();
    if (!backend)
        return;
    QByteArray device = Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice).toUtf8();
    QSize resolution;
    const IMediaHandlerVideo::Camera capture = m_Handler ? m_Handler->captureCamera() : IMediaHandlerVideo::Camera();
    // The handler's camera replaces the stored device name and fills in the resolution; without
    // one the resolution stays an invalid QSize.
    if (!capture.isNull()) {
        device = capture.name();
        capture.selectedProfileLevel(nullptr, &resolution);
    }
    m_Camera = backend->createCamera(device, resolution, static_cast<Vorn::Media::FrameListener*>(this));
    if (m_Camera && !m_Camera->start())
        m_Camera.reset();
}

void CallVideo::stopCamera()
{
    if (!m_Camera)
        return;
    m_Camera->stop();
    m_Camera.reset();
    // Cleared only after a camera really ran, so a preview taken away and given back opens it
    // again. After a failed attempt there is no camera, the early return is taken and the flag
    // stays set.
    m_CameraTried = false;
    forgetLocalSize();
}

void CallVideo::forgetLocalSize()
{
    if (m_LocalSize.isValid()) {
        m_LocalSize = QSize(-1, -1);
        emit localVideoSizeChanged(m_LocalSize);
    }
}

void CallVideo::onRemoteFrame(const QImage& frame)
{
    if (VideoSink* sink = VideoSurfaces::find(m_Remote))
        sink->cbVideoFrame(frame);
}

void CallVideo::cbFrame(const QImage& frame)
{
    // Drops pictures that arrive once the camera is released, which would otherwise bring back the
    // forgotten size.
    if (m_Camera)
        showLocal(frame);
}

void CallVideo::showLocal(const QImage& frame)
{
    // With the size at -1 x -1, a first 640 x 480 frame emits the signal; further frames of that
    // size don't.
    if (frame.size() != m_LocalSize) {
        m_LocalSize = frame.size();
        emit localVideoSizeChanged(m_LocalSize);
    }
    if (VideoSink* sink = VideoSurfaces::find(m_Local))
        sink->cbVideoFrame(frame);
}

} // namespace MediaEngine
} // namespace Vorn
