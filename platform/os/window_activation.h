#pragma once

class QWidget;

namespace Os {

// Bringing a window to the user's attention and pinning it above others, with Qt's own calls.
// Both act on the widget's top-level window; a null widget does nothing.
class WindowActivation
{
public:
    // Shows a hidden window, restores a minimised one, raises it and asks for the focus. The window
    // manager may still refuse to move the focus away from another program.
    static void forceActivate(QWidget* widget);
    // Sets or clears Qt::WindowStaysOnTopHint and no other flag. A window that already exists
    // natively is changed in place, so it stays shown (or hidden) where it was.
    static void setStayOnTop(QWidget* widget, bool onTop);
};

} // namespace Os
