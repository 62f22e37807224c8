/*
 * Turns keys and double clicks on the video into signals, with one shared step for leaving full
 * screen.
 */
#include "full_screen_video.h"

#include <QKeyEvent>

namespace QML {

FullScreenVideo::FullScreenVideo(QWidget* parent)
    : QVideoWidget(parent)
{
    setAspectRatioMode(Qt::KeepAspectRatio);
}

void FullScreenVideo::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F11:
        leaveFullScreen();
        break;
    case Qt::Key_Space:
        emit spacePressed();
        break;
    default:
        break;
    }
    // Keys handled above go on to the base class too.
    QVideoWidget::keyPressEvent(event);
}

void FullScreenVideo::mouseDoubleClickEvent(QMouseEvent* event)
{
    leaveFullScreen();
    QVideoWidget::mouseDoubleClickEvent(event);
}

void FullScreenVideo::leaveFullScreen()
{
    // Signalled first, so directly connected receivers run before the widget is hidden.
    emit exitFullScreen();
    hide();
}

} // namespace QML
