/*
 * Stores the latest picture from the engine and paints it centred; stopping stores a null image,
 * which paints black. Registration lasts from constructor to destructor.
 */
#include "Widgets/Custom/video_preview.h"

#include <QPainter>

namespace Widgets {
namespace Custom {

VideoPreview::VideoPreview(QWidget* parent)
    : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_WindowId = Vorn::MediaEngine::VideoSurfaces::add(this);
}

VideoPreview::~VideoPreview()
{
    Vorn::MediaEngine::VideoSurfaces::remove(this);
}

void VideoPreview::cbVideoFrame(const QImage& frame)
{
    m_Frame = frame;
    paintNow();
}

void VideoPreview::cbVideoStopped()
{
    m_Frame = QImage();
    paintNow();
}

void VideoPreview::paintNow()
{
    if (!isVisible())
        return;
    if (updatesEnabled()) {
        update();
        return;
    }
    // Updates are off on an ancestor (the window turns them off once the call has its surfaces).
    QWidget* off = this;
    // Climbs to the topmost disabled ancestor, because a child cannot be enabled beneath a
    // disabled parent.
    while (off->parentWidget() && !off->parentWidget()->updatesEnabled())
        off = off->parentWidget();
    off->setUpdatesEnabled(true);
    // Must be the synchronous repaint: a queued update would run after updates are off again.
    repaint();
    off->setUpdatesEnabled(false);
}

void VideoPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_Frame.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 640x480 picture in an 800x450 widget becomes 600x450 at x 100.
    const QSize size = m_Frame.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_Frame);
}

} // namespace Custom
} // namespace Widgets
