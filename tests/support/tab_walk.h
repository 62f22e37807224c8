#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QWidget>

// A window's Tab order as the user meets it: Tab pressed again and again, and what has the keys
// after each press (a widget, or inside a Qt Quick scene the scene's item).
namespace TabWalk {

struct Stop
{
    QPointer<QWidget> widget;
    QPointer<QQuickItem> item;

    bool operator==(const Stop& other) const { return widget == other.widget && item == other.item; }
    bool isNull() const { return !widget; }
    // Its object name, else its class, for messages.
    QString name() const
    {
        const QObject* object = item ? static_cast<const QObject*>(item.data()) : widget.data();
        if (!object)
            return QStringLiteral("(nothing)");
        return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                              : object->objectName();
    }
};

inline Stop current()
{
    Stop stop;
    stop.widget = QApplication::focusWidget();
    if (auto* scene = qobject_cast<QQuickWidget*>(stop.widget.data())) {
        QQuickItem* item = scene->quickWindow() ? scene->quickWindow()->activeFocusItem() : nullptr;
        if (item && item != scene->quickWindow()->contentItem())
            stop.item = item;
    }
    return stop;
}

// Presses Tab (Shift+Tab backwards) until the keys come back to a stop met before, at most limit
// times; the stops in the order met.
inline QList<Stop> walk(QWidget* window, bool forward = true, int limit = 120)
{
    QList<Stop> stops;
    for (int press = 0; press < limit; ++press) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, forward ? Qt::Key_Tab : Qt::Key_Backtab);
        const Stop stop = current();
        if (stops.contains(stop))
            break;
        stops << stop;
    }
    return stops;
}

inline QStringList names(const QList<Stop>& stops)
{
    QStringList result;
    for (const Stop& stop : stops)
        result << stop.name();
    return result;
}

// The window's widgets a user works with by keyboard: shown, enabled and taking the focus by Tab
// themselves (not through another, as a tab widget through its tab bar).
inline QList<QWidget*> controls(QWidget* window)
{
    QList<QWidget*> found;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        if (widget->isVisibleTo(window) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy() && widget->window() == window)
            found << widget;
    }
    return found;
}

// Whether the walk reached the widget.
inline bool reached(const QList<Stop>& stops, const QWidget* widget)
{
    for (const Stop& stop : stops) {
        if (stop.widget == widget)
            return true;
    }
    return false;
}

} // namespace TabWalk
