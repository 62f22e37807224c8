/*
 * Watches a Qt Quick scene's events to join its Tab order to that of the surrounding widgets.
 * Focus arriving by Tab is put on an end stop, and Tab presses are either answered by onTab(),
 * which may call leave(), or passed on to the scene.
 */
#include "libqml/window/form_scene_tabs.h"

#include "libqml/window/scene_tab_chain.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

namespace QML {

FormSceneTabs::FormSceneTabs(QQuickWidget* scene)
    : QObject(scene)
    , m_Scene(scene)
{
    scene->installEventFilter(this);
}

bool FormSceneTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_Scene)
        return false;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            const QList<QQuickItem*> stops = SceneTabChain::stops(m_Scene);
            if (!stops.isEmpty())
                (reason == Qt::TabFocusReason ? stops.constFirst() : stops.constLast())->forceActiveFocus(reason);
        }
        // Not consumed, as the scene must still handle the focus event itself.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Backward is either Key_Backtab or Key_Tab with Shift.
    return onTab(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
}

bool FormSceneTabs::onTab(bool forward)
{
    const QList<QQuickItem*> stops = SceneTabChain::stops(m_Scene);
    QQuickWindow* window = m_Scene->quickWindow();
    QQuickItem* current = window ? window->activeFocusItem() : nullptr;
    const bool onStop = current && stops.contains(current);
    // Focus on an item outside the chain leaves the key to that item. The content item counts as
    // no focus at all.
    if (current && !onStop && current != window->contentItem())
        return false;
    // With stops A, B, C, Tab on C and Shift+Tab on A leave; Tab on B falls through to the scene's
    // own handling.
    if (stops.isEmpty() || (onStop && current == (forward ? stops.constLast() : stops.constFirst()))) {
        leave(forward);
        return true;
    }
    if (!onStop) {
        (forward ? stops.constFirst() : stops.constLast())
            ->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void FormSceneTabs::leave(bool forward)
{
    // Walks the circular focus chain and ends at the scene itself when no other widget qualifies;
    // the focus then stays put.
    QWidget* next = m_Scene;
    do {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    } while (next != m_Scene
        && !(next->window() == m_Scene->window() && next->isVisible() && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()));
    if (next != m_Scene)
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace QML
