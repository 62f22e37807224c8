/*
 * Copies position, buttons, modifiers and data out of a Qt drop event for QML, while the action
 * queries and the handler's answer go straight to the event. The event is not owned and must
 * outlive this object.
 */
#include "libqml/items/declarative_drag_drop_event.h"

#include <QDropEvent>

DeclarativeDragDropEvent::DeclarativeDragDropEvent(QDropEvent* event, QObject* parent)
    : QObject(parent)
    , m_Event(event)
    , m_X(int(event->posF().x()))
    , m_Y(int(event->posF().y()))
    , m_Buttons(int(event->mouseButtons()))
    , m_Modifiers(int(event->keyboardModifiers()))
    , m_Data(new DeclarativeMimeData(event->mimeData()))
{
    // The data copy is created without a parent; this ties its lifetime to the event object.
    m_Data->setParent(this);
}

DeclarativeDragDropEvent::~DeclarativeDragDropEvent() = default;

Qt::DropActions DeclarativeDragDropEvent::possibleActions() const
{
    return m_Event->possibleActions();
}

Qt::DropAction DeclarativeDragDropEvent::proposedAction() const
{
    return m_Event->proposedAction();
}

void DeclarativeDragDropEvent::accept(int action)
{
    m_Event->setDropAction(Qt::DropAction(action));
    m_Event->accept();
}

void DeclarativeDragDropEvent::setAccepted(bool accepted)
{
    m_Event->setAccepted(accepted);
}
