#pragma once

#include "libqml/window/scene_tab_chain.h"
#include "support/scene_items.h"
#include "support/tab_walk.h"

#include <QImage>
#include <QMap>
#include <QQuickItem>
#include <QQuickWidget>
#include <QString>
#include <QWidget>

// Whether a window can be worked by keyboard alone: from the control that has the keys, Tab goes
// through every control the window shows (its Qt Quick scenes' buttons, check boxes and fields
// among them) and comes back round, and each control looks different while it has the keys.
namespace KeyboardReach {

// The kinds of scene item a user works with, by their QML type, while enabled.
inline bool isSceneControl(const QQuickItem* item)
{
    const QString type = QString::fromLatin1(item->metaObject()->className());
    for (const char* control :
        {"Button_QMLTYPE", "TextButton_QMLTYPE", "Checkbox_QMLTYPE", "RequestButton_QMLTYPE", "StripButton_QMLTYPE"})
        if (type.startsWith(QLatin1String(control)))
            return item->property("enabled").toBool();
    return false;
}

// The scenes' controls the user sees.
inline QList<QQuickItem*> sceneControls(QWidget* window)
{
    QList<QQuickItem*> found;
    for (QQuickWidget* scene : window->findChildren<QQuickWidget*>()) {
        if (!scene->isVisibleTo(window) || !scene->rootObject())
            continue;
        QList<QQuickItem*> items;
        SceneItems::collect(scene->rootObject(), &items);
        for (QQuickItem* item : items) {
            if (item->isVisible() && isSceneControl(item))
                found << item;
        }
    }
    return found;
}

// Walks the active window round by Tab and returns what is wrong, empty when nothing is; the stops
// met, in their order, go to *walk.
inline QString check(QWidget* window, QList<TabWalk::Stop>* walk = nullptr)
{
    QMap<QWidget*, QImage> looks;
    QList<TabWalk::Stop> stops;
    QStringList faults;
    for (int press = 0; press < 120; ++press) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Tab);
        const TabWalk::Stop stop = TabWalk::current();
        if (stops.contains(stop))
            break;
        stops << stop;
        if (stop.item) {
            // A scene's control shows its frame; a field its cursor.
            QQuickItem* frame = SceneItems::named(stop.item, QStringLiteral("keyFocusFrame"));
            const bool field = stop.item->property("cursorVisible").toBool();
            if (!field && !(frame && frame->isVisible()))
                faults << stop.name() + QStringLiteral(" shows no focus");
        } else if (stop.widget && !qobject_cast<QQuickWidget*>(stop.widget.data())) {
            looks.insert(stop.widget, stop.widget->grab().toImage());
        }
    }
    if (walk)
        *walk = stops;
    const QString walked = TabWalk::names(stops).join(QLatin1Char(' '));
    if (stops.isEmpty() || stops.constFirst().isNull())
        return QStringLiteral("Tab reaches nothing: ") + walked;
    for (QWidget* control : TabWalk::controls(window)) {
        // A scene is reached through its controls; one without any is no stop.
        auto* scene = qobject_cast<QQuickWidget*>(control);
        if (scene && QML::SceneTabChain::stops(scene).isEmpty())
            continue;
        if (!TabWalk::reached(stops, control))
            faults << control->objectName() + QLatin1Char(' ') + control->metaObject()->className()
                    + QStringLiteral(" not reached");
    }
    for (QQuickItem* control : sceneControls(window)) {
        bool reached = false;
        for (const TabWalk::Stop& stop : stops)
            reached = reached || stop.item == control;
        if (!reached)
            faults << control->objectName() + QStringLiteral(" not reached");
    }
    // Without the keys each looks otherwise.
    for (auto it = looks.cbegin(); it != looks.cend(); ++it) {
        if (it.key()->hasFocus())
            continue;
        if (it.key()->grab().toImage() == it.value())
            faults << it.key()->objectName() + QLatin1Char(' ') + it.key()->metaObject()->className()
                    + QStringLiteral(" looks the same with the keys");
    }
    return faults.isEmpty() ? QString() : faults.join(QStringLiteral("; ")) + QStringLiteral(" (walk: ") + walked + ')';
}

// The number of Tab presses from the stop that has the keys to the item or widget, -1 when the walk
// does not meet it; it then has the keys.
inline int tabTo(QWidget* window, const QObject* target, int limit = 120)
{
    for (int press = 0; press <= limit; ++press) {
        const TabWalk::Stop stop = TabWalk::current();
        if ((stop.item && stop.item == target) || (!stop.item && stop.widget == target))
            return press;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
    }
    return -1;
}

} // namespace KeyboardReach
