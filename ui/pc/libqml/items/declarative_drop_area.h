#pragma once

#include "libqml/items/declarative_drag_drop_event.h"

#include <QQuickItem>
#include <QStringList>

class QMimeData;

// An area of a QML list that takes drags of the MIME types it lists and tells QML when one enters,
// leaves or is dropped. A drag carrying none of those types is refused.
class DeclarativeDropArea : public QQuickItem
{
    Q_OBJECT
    // Only whether drops are taken; the item keeps its mouse handling and children when disabled.
    Q_PROPERTY(bool enabled READ acceptsDrops WRITE setAcceptsDrops NOTIFY enabledChanged)
    Q_PROPERTY(QStringList mimeTypes READ mimeTypes WRITE setMimeTypes)

public:
    explicit DeclarativeDropArea(QQuickItem* parent = nullptr);
    ~DeclarativeDropArea() override;

    bool acceptsDrops() const;
    void setAcceptsDrops(bool accepts);
    QStringList mimeTypes() const { return m_MimeTypes; }
    void setMimeTypes(const QStringList& mimeTypes) { m_MimeTypes = mimeTypes; }

signals:
    // The handler may refuse the drag with event.setAccepted(false) or choose the action with
    // event.accept(action); left alone, the proposed action is taken.
    void dragEnter(DeclarativeDragDropEvent* event);
    void dragLeave();
    void drop(DeclarativeDragDropEvent* event);
    void enabledChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool carriesListedType(const QMimeData* data) const;

    QStringList m_MimeTypes;
    // What the handler decided when the drag entered; moves over the area keep that decision.
    bool m_DragAccepted = false;
    Qt::DropAction m_DragAction = Qt::IgnoreAction;
};
