#pragma once

#include <QObject>

class QKeyEvent;

namespace QML {

class Window;

namespace Communications {

class CallPane;
class VideoCall;

// The keys of a communications window and its full screen. Escape undoes the last thing first (full
// screen, then an open dial pad, then the window) and the platform's Close keys close it, as window
// shortcuts: the panes' scenes keep the keys no item took. F10 and the menu key ask for the window's
// menu (optionsMenuRequested). Ctrl or Shift with D opens the call's debug window; other keys the
// window gets become the dial pad's tones. A double click on the video toggles full screen, its own
// Escape leaves it.
class WindowKeys : public QObject
{
    Q_OBJECT

public:
    WindowKeys(Window* window, CallPane* call, VideoCall* video);

    void keyPressed(QKeyEvent* event);
    void toggleFullScreen();
    void exitFullScreen();

signals:
    void optionsMenuRequested();

private:
    void onEscapePressed();

    Window* m_Window;
    CallPane* m_Call;
};

} // namespace Communications
} // namespace QML
