/*
 * Routes a window's keys and the video pane's signals to full screen, the dial pad, the debug
 * window and closing. Shortcuts are tied to the whole window, so they work whichever of its panes
 * has the focus, while keyPressed() takes the keys that the window passes on. Full screen is
 * changed by setting what the window wants.
 */
#include "libqml/components/communications/window_keys.h"

#include "libqml/components/communications/call_pane.h"
#include "libqml/components/communications/video_call.h"
#include "libqml/window/qml_window.h"
#include "zu/core/logging/logging.h"

#include <QKeyEvent>
#include <QShortcut>

namespace QML {
namespace Communications {

WindowKeys::WindowKeys(Window* window, CallPane* call, VideoCall* video)
    : QObject(window)
    , m_Window(window)
    , m_Call(call)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    ZU_CONNECT(escape, &QShortcut::activated, this, &WindowKeys::onEscapePressed);
    auto* close = new QShortcut(QKeySequence::Close, window);
    close->setContext(Qt::WindowShortcut);
    ZU_CONNECT(close, &QShortcut::activated, window, &QWidget::close);
    for (const Qt::Key key : {Qt::Key_F10, Qt::Key_Menu}) {
        auto* menu = new QShortcut(QKeySequence(key), window);
        menu->setContext(Qt::WindowShortcut);
        ZU_CONNECT(menu, &QShortcut::activated, this, &WindowKeys::optionsMenuRequested);
    }
    ZU_CONNECT(video, &VideoCall::videoDoubleClicked, this, &WindowKeys::toggleFullScreen);
    ZU_CONNECT(video, &VideoCall::videoEscapePressed, this, &WindowKeys::exitFullScreen);
}

void WindowKeys::keyPressed(QKeyEvent* event)
{
    // Either modifier is enough; D without them goes to the call pane like other keys.
    if (event->key() == Qt::Key_D && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        m_Call->showDebugWindow();
    else
        m_Call->keyPressed(event);
}

void WindowKeys::toggleFullScreen()
{
    m_Window->setWantsFullscreen(!m_Window->isFullScreen());
}

void WindowKeys::exitFullScreen()
{
    // Leaving is a separate step from toggling, so Escape on a video in a normal window never
    // enters full screen.
    if (m_Window->isFullScreen())
        m_Window->setWantsFullscreen(false);
}

void WindowKeys::onEscapePressed()
{
    // One press does one step: the dial pad is tried only when full screen is not wanted, and the
    // window closes only if hideDialpad() returns false.
    if (m_Window->wantsFullscreen())
        m_Window->setWantsFullscreen(false);
    else if (!m_Call->hideDialpad())
        m_Window->close();
}

} // namespace Communications
} // namespace QML
