#pragma once

#include <QVideoWidget>

namespace QML {

// The full-screen surface of a video voice mail. Escape, F11 and a double click leave full screen
// (exitFullScreen, then hidden); Space asks to toggle playing.
class FullScreenVideo : public QVideoWidget
{
    Q_OBJECT
public:
    explicit FullScreenVideo(QWidget* parent = nullptr);

signals:
    void exitFullScreen();
    void spacePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void leaveFullScreen();
};

} // namespace QML
