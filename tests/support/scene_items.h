#pragma once

#include <QList>
#include <QMap>
#include <QQuickItem>
#include <QStringList>

// Walks of a scene's visual tree: the rows a list or a Repeater made have no QObject parent in the
// scene, only a parent item.
namespace SceneItems {

inline void collect(QQuickItem* item, QList<QQuickItem*>* into)
{
    if (!item)
        return;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        into->append(child);
        collect(child, into);
    }
}

// The first item under item with this objectName, or null.
inline QQuickItem* named(QQuickItem* item, const QString& name)
{
    QList<QQuickItem*> items;
    collect(item, &items);
    for (QQuickItem* child : items) {
        if (child->objectName() == name)
            return child;
    }
    return nullptr;
}

// The contacts a contact list shows, top to bottom: the "uiName" of its visible "contact_<id>" rows
// that lie in its viewport.
inline QStringList shownContactNames(QQuickItem* list)
{
    QMap<qreal, QString> byPosition;
    QList<QQuickItem*> items;
    collect(list, &items);
    for (QQuickItem* item : items) {
        if (!item->objectName().startsWith(QLatin1String("contact_")) || !item->isVisible())
            continue;
        const QPointF pos = item->mapToItem(list, QPointF(0, 0));
        if (pos.y() + item->height() > 0 && pos.y() < list->height())
            byPosition.insert(pos.y(), item->property("uiName").toString());
    }
    return byPosition.values();
}

} // namespace SceneItems
