/*
 * Shows, raises and pins top-level windows, resolving the given widget to its window first and
 * changing only what differs.
 */
#include "os/window_activation.h"

#include <QWidget>
#include <QWindow>

namespace Os {

void WindowActivation::forceActivate(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    // Tested before visibility because Qt counts a minimised window as visible; the other branch
    // would not restore it.
    if (window->isMinimized())
        window->showNormal();
    else if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}

void WindowActivation::setStayOnTop(QWidget* widget, bool onTop)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowFlags wanted = onTop ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint;
    if (wanted == flags)
        return;
    if (QWindow* handle = window->windowHandle()) {
        // QWidget::setWindowFlags would recreate the native window and hide it.
        window->overrideWindowFlags(wanted);
        // overrideWindowFlags() only records the flags in the widget; this call applies them to
        // the native window.
        handle->setFlags(wanted);
    } else {
        window->setWindowFlags(wanted);
    }
}

} // namespace Os
