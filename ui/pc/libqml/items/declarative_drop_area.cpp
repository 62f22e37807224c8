/*
 * Answers Qt's drag events for a QML item: the MIME list filters first, then the dragEnter handler
 * decides. The decision is kept in m_DragAccepted and m_DragAction, repeated on each move and used
 * again for the action of the drop. The event objects given to QML live on the stack, so a handler
 * must not keep them.
 */
#include "libqml/items/declarative_drop_area.h"

#include <QMimeData>

DeclarativeDropArea::DeclarativeDropArea(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
}

DeclarativeDropArea::~DeclarativeDropArea() = default;

bool DeclarativeDropArea::acceptsDrops() const
{
    return flags().testFlag(ItemAcceptsDrops);
}

void DeclarativeDropArea::setAcceptsDrops(bool accepts)
{
    if (accepts == acceptsDrops())
        return;
    setFlag(ItemAcceptsDrops, accepts);
    emit enabledChanged();
}

bool DeclarativeDropArea::carriesListedType(const QMimeData* data) const
{
    if (!data)
        return false;
    for (const QString& type : m_MimeTypes) {
        if (data->hasFormat(type))
            return true;
    }
    return false;
}

void DeclarativeDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    m_DragAccepted = false;
    m_DragAction = Qt::IgnoreAction;
    // Left unanswered, a foreign drag (a file onto a contact row) would be taken and then dropped here.
    if (!carriesListedType(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepted before the signal, so that a handler that does nothing leaves a yes; whatever it
    // changes is read back from the event afterwards.
    event->acceptProposedAction();
    DeclarativeDragDropEvent dragEvent(event, this);
    emit dragEnter(&dragEvent);
    m_DragAccepted = event->isAccepted();
    m_DragAction = event->dropAction();
}

void DeclarativeDropArea::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(m_DragAction);
    event->setAccepted(m_DragAccepted);
}

void DeclarativeDropArea::dragLeaveEvent(QDragLeaveEvent*)
{
    m_DragAccepted = false;
    emit dragLeave();
}

void DeclarativeDropArea::dropEvent(QDropEvent* event)
{
    const bool entered = m_DragAccepted;
    const Qt::DropAction action = m_DragAction;
    m_DragAccepted = false;
    // The data may differ from what entered; only a listed type is ever handed to the handler.
    if (!carriesListedType(event->mimeData())) {
        event->ignore();
        return;
    }
    // Leaving the area clears only the flag, so without an accepted entry m_DragAction may stem
    // from an earlier drag and the proposed action is used.
    event->setDropAction(entered ? action : event->proposedAction());
    event->accept();
    DeclarativeDragDropEvent dropEvent(event, this);
    emit drop(&dropEvent);
}
