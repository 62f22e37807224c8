/*
 * Collects every item under the pane's root and keeps the texts of the visible name labels that
 * overlap the pane, so that rows scrolled out of view are left out. No window, a hidden pane or
 * one without height gives an empty list.
 */
#pragma once

#include "libqml/components/communications/communications_window.h"
#include "libqml/window/qml_view.h"
#include "support/scene_items.h"

#include <QQuickItem>
#include <QStringList>

// The names a communications window's participants pane shows now: its rows that lie in the visible
// pane, sorted.
inline QStringList shownParticipants(const QML::CommunicationsWindow* window)
{
    auto* pane = window ? qobject_cast<QML::View*>(window->pane(QStringLiteral("ParticipantsPane"))) : nullptr;
    if (!pane || !pane->isVisible() || !pane->rootObject() || pane->height() <= 0)
        return {};
    QList<QQuickItem*> items;
    SceneItems::collect(pane->rootObject(), &items);
    QStringList names;
    for (QQuickItem* item : items) {
        if (item->objectName() != QLatin1String("participantName") || !item->isVisible())
            continue;
        // Touching an edge is not enough: in a pane 100 high, a label from 90 to 110 counts, one
        // from 100 to 120 doesn't.
        const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (shown.bottom() > 0 && shown.top() < pane->height() && shown.right() > 0 && shown.left() < pane->width())
            names.append(item->property("text").toString());
    }
    names.sort();
    return names;
}
