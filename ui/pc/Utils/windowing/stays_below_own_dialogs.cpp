/*
 * Lets a window stay on top only while no other dialog of the program is shown and no visible work
 * window overlaps it. An application-wide event filter notices windows that appear, vanish, move
 * or resize and queues one apply(), which works the answer out again from the current top-level
 * windows. setOnTop() stores the wish and applies it at once.
 */
#include "Utils/windowing/stays_below_own_dialogs.h"

#include "Widgets/window.h"
#include "os/window_activation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace Utils {

namespace OwnDialogs {

namespace {

const char* const DialogProperty = "zarnOwnDialog";
const char* const WorkWindowProperty = "zarnWorkWindow";

} // namespace

// Setting the mark triggers no new check, so mark a window before showing it; otherwise it counts
// only from the next apply().
void markAsDialog(QWidget* window)
{
    if (window)
        window->setProperty(DialogProperty, true);
}

bool isDialog(const QWidget* window)
{
    // Only top-level windows count: a QDialog embedded in another widget is no dialog here, even
    // when marked.
    return window && window->isWindow()
        && (qobject_cast<const QDialog*>(window) || qobject_cast<const Widgets::Window*>(window)
            || window->property(DialogProperty).toBool());
}

void markAsWorkWindow(QWidget* window)
{
    if (window)
        window->setProperty(WorkWindowProperty, true);
}

bool isWorkWindow(const QWidget* window)
{
    return window && window->isWindow() && window->property(WorkWindowProperty).toBool();
}

QList<QWidget*> overlapping(const QWidget* window)
{
    QList<QWidget*> found;
    if (!window || !window->isVisible())
        return found;
    const QRect frame = window->frameGeometry();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* other : windows) {
        // Windows that merely touch do not overlap: a frame covering x 0 to 99 does not intersect
        // one that starts at x 100.
        if (other != window && other->isVisible() && isWorkWindow(other) && other->frameGeometry().intersects(frame))
            found.append(other);
    }
    return found;
}

QList<QWidget*> shown(const QWidget* except)
{
    QList<QWidget*> dialogs;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Without the exception, a window that is itself a dialog by isDialog() would count as its
        // own and could not stay on top while visible.
        if (window != except && window->isVisible() && isDialog(window))
            dialogs.append(window);
    }
    return dialogs;
}

} // namespace OwnDialogs

StaysBelowOwnDialogs::StaysBelowOwnDialogs(QWidget* window)
    : QObject(window)
    , m_Window(window)
{
    qApp->installEventFilter(this);
}

void StaysBelowOwnDialogs::setOnTop(bool onTop)
{
    // The wish is kept apart from the result, so the window can return to the top after the last
    // dialog closes.
    m_OnTop = onTop;
    apply();
}

bool StaysBelowOwnDialogs::dialogShown() const
{
    return !OwnDialogs::shown(m_Window).isEmpty() || !OwnDialogs::overlapping(m_Window).isEmpty();
}

void StaysBelowOwnDialogs::raiseDialogs() const
{
    const QList<QWidget*> dialogs = OwnDialogs::shown(m_Window) + OwnDialogs::overlapping(m_Window);
    for (QWidget* dialog : dialogs)
        dialog->raise();
}

bool StaysBelowOwnDialogs::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool shownOrHidden = type == QEvent::Show || type == QEvent::Hide;
    const bool placed = type == QEvent::Move || type == QEvent::Resize;
    // While a check is queued, further events add none: a drag that sends many moves before the
    // event loop gets to the timer costs one apply().
    if ((shownOrHidden || placed) && !m_Scheduled) {
        // The window's own moves matter because they change what it overlaps, dialogs matter only
        // when they appear or vanish, and work windows matter for all four events.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Once the event is done: a dialog deleted while hidden is gone from the list by then.
        const bool counts = widget
            && ((widget == m_Window && placed) || (shownOrHidden && OwnDialogs::isDialog(widget))
                || OwnDialogs::isWorkWindow(widget));
        if (counts) {
            m_Scheduled = true;
            QTimer::singleShot(0, this, [this] {
                m_Scheduled = false;
                apply();
            });
        }
    }
    // The event is passed on, so watching does not keep it from its receiver.
    return QObject::eventFilter(watched, event);
}

void StaysBelowOwnDialogs::apply()
{
    if (m_Window)
        Os::WindowActivation::setStayOnTop(m_Window, m_OnTop && !dialogShown());
}

} // namespace Utils
