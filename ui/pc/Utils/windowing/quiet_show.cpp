/*
 * Brings a window forward without activating it and, given a notice, lets a later click on that
 * notice activate it. The overload with a notice runs the plain one first, so the window appears
 * even when the notice is null.
 */
#include "Utils/windowing/quiet_show.h"

#include "Widgets/Notifications/notification.h"
#include "zu/core/logging/logging.h"

#include <QApplication>
#include <QWidget>

namespace Utils {

void showWithoutKeyboard(QWidget* window)
{
    if (!window)
        return;
    // Has to be set before the window is shown, because Qt consults it while showing.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    // A duration of 0 keeps the alert going until the window becomes active.
    QApplication::alert(window, 0);
}

void showWithoutKeyboard(QWidget* window, Widgets::Notifications::Notification* notice)
{
    showWithoutKeyboard(window);
    if (!window || !notice)
        return;
    // The window is the connection's context: a notice clicked after the window went does nothing.
    ZU_CONNECT(notice, &Widgets::Notifications::Notification::clicked, window, [window] {
        // The window may have been minimised or hidden between the notice and the click.
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->raise();
        window->activateWindow();
    });
}

} // namespace Utils
