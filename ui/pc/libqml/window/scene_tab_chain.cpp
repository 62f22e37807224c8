/*
 * Filters the key presses of several QQuickWidgets and moves focus between them, while Tab steps
 * inside one scene are left to Qt Quick. eventFilter() picks out the Tab keys, onTab() decides
 * whether the focus has to leave the scene, and enter() puts it on the first or last stop of the
 * target. Stops and scene order are worked out anew at each key, so scenes may be shown, hidden or
 * moved at any time.
 */
#include "libqml/window/scene_tab_chain.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

#include <algorithm>

namespace QML {

// The first scene must already sit in its final window, since that window becomes the parent. An
// empty list leaves the object without a parent.
SceneTabChain::SceneTabChain(const QList<QQuickWidget*>& scenes)
    : QObject(scenes.isEmpty() ? nullptr : scenes.constFirst()->window())
{
    for (QQuickWidget* scene : scenes) {
        m_Scenes << scene;
        scene->installEventFilter(this);
    }
}

QList<QQuickItem*> SceneTabChain::stops(QQuickWidget* scene)
{
    QList<QQuickItem*> found;
    QQuickItem* root = scene && scene->quickWindow() ? scene->quickWindow()->contentItem() : nullptr;
    if (!root)
        return found;
    // The chain wraps round, and without a stop it returns where it started.
    for (QQuickItem* item = root->nextItemInFocusChain(true); item && item != root && !found.contains(item);
         item = item->nextItemInFocusChain(true))
        found << item;
    return found;
}

bool SceneTabChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    // The filter is installed on the scenes alone, so the cast holds. True swallows the key; false
    // lets the scene handle it.
    return onTab(static_cast<QQuickWidget*>(watched), forward, key->modifiers() & Qt::ControlModifier);
}

bool SceneTabChain::onTab(QQuickWidget* scene, bool forward, bool leave)
{
    const QList<QQuickItem*> own = stops(scene);
    QQuickItem* current = scene->quickWindow() ? scene->quickWindow()->activeFocusItem() : nullptr;
    if (!leave) {
        // A field that takes Tab itself keeps it.
        if (current && !own.contains(current) && current != scene->quickWindow()->contentItem())
            return false;
        // With stops A, B and C, Tab on C leaves the scene, while on B it returns false and Qt
        // Quick moves to C. When no stop has the focus, the scene's own first or last one is
        // entered.
        const bool atEnd = own.isEmpty() || (current && current == (forward ? own.constLast() : own.constFirst()));
        if (!atEnd) {
            if (!own.contains(current)) {
                enter(scene, forward);
                return true;
            }
            return false;
        }
    }
    const QList<QQuickWidget*> shown = shownInOrder();
    const int at = shown.indexOf(scene);
    for (int step = 1; step <= shown.size(); ++step) {
        // Adding the size keeps the remainder from going negative: of three scenes, back from 0
        // gives (0 - 1 + 3) % 3 = 2. The last step comes back to the scene itself, so a single
        // scene wraps round. A scene that is not shown starts the search at either end.
        const int index = at < 0 ? (forward ? step - 1 : shown.size() - step)
                                 : (at + (forward ? step : -step) + shown.size()) % shown.size();
        QQuickWidget* next = shown.at(index);
        if (!stops(next).isEmpty()) {
            enter(next, forward);
            return true;
        }
    }
    return false;
}

void SceneTabChain::enter(QQuickWidget* scene, bool forward)
{
    const QList<QQuickItem*> own = stops(scene);
    if (own.isEmpty())
        return;
    // The widget needs the window's focus first, as an item in an unfocused scene receives no
    // keys.
    scene->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    (forward ? own.constFirst() : own.constLast())
        ->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QList<QQuickWidget*> SceneTabChain::shownInOrder() const
{
    QList<QQuickWidget*> shown;
    for (const QPointer<QQuickWidget>& scene : m_Scenes)
        if (scene && scene->isVisible())
            shown << scene.data();
    const auto place = [](const QQuickWidget* scene) { return scene->mapTo(scene->window(), QPoint(0, 0)); };
    std::stable_sort(shown.begin(), shown.end(), [&place](const QQuickWidget* a, const QQuickWidget* b) {
        const QPoint pa = place(a);
        const QPoint pb = place(b);
        // Tops are compared exactly, so a scene one pixel higher comes first wherever it stands
        // across. Equal positions keep the order of the constructor's list.
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return shown;
}

} // namespace QML
