#pragma once

#include "vorn/media_engine/video_surfaces.h"

#include <QImage>
#include <QVariant>
#include <QWidget>

namespace Widgets {
namespace Custom {

// A surface the media engine draws a call's pictures into: it registers itself under its window
// id and shows the latest picture, scaled to fit with black around it. Without pictures it is black.
class VideoPreview : public QWidget, public Vorn::MediaEngine::VideoSink
{
    Q_OBJECT
public:
    explicit VideoPreview(QWidget* parent = nullptr);
    ~VideoPreview() override;

    // What the call is given to draw here.
    QVariant windowId() const { return m_WindowId; }
    QImage frame() const { return m_Frame; }

    void cbVideoFrame(const QImage& frame) override;
    void cbVideoStopped() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints at once, also while updates are off on the video widget: the engine draws its
    // pictures whatever the window does.
    void paintNow();

    QVariant m_WindowId;
    QImage m_Frame;
};

} // namespace Custom
} // namespace Widgets
