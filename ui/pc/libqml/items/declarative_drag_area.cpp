/*
 * Recognises a left-button drag on a QML item and asks the application object to run it. Presses
 * and moves arrive either as the area's own mouse events or, when a child gets them, through
 * childMouseEventFilter(); both paths share notePress(), movedFarEnough() and requestDrag(). The
 * state between them is m_LeftDown and m_PressScreenPos: a left press sets both, and a release, a
 * lost grab or the drag request itself clears the flag. Around this sit property setters that
 * signal only real changes, the list behind the default property, and hover tracking.
 */
#include "libqml/items/declarative_drag_area.h"

#include "libqml/items/drag_picture.h"
#include "zu/core/logging/logging.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>

namespace {

// Written in normalised form, without spaces, const or references, because indexOfSlot() compares
// the text as given.
const char* const StartDragSlot = "startDrag(QString,QByteArray,QPixmap)";

// What QML declares inside the area: items become its children, other objects its resources.
void appendContent(QQmlListProperty<QObject>* list, QObject* object)
{
    auto* area = static_cast<QQuickItem*>(list->object);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        item->setParentItem(area);
    else
        object->setParent(area);
}

int contentCount(QQmlListProperty<QObject>* list)
{
    return list->object->children().size();
}

QObject* contentAt(QQmlListProperty<QObject>* list, int index)
{
    // An index out of range gives null.
    return list->object->children().value(index);
}

} // namespace

DeclarativeDragArea::DeclarativeDragArea(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    // Without this, childMouseEventFilter() is not called and a press on a mouse area inside could
    // not become a drag.
    setFiltersChildMouseEvents(true);

    // The application runs the drag; queued, so that its loop starts once this mouse event is over.
    QObject* application = QCoreApplication::instance();
    if (application && application->metaObject()->indexOfSlot(StartDragSlot) >= 0)
        connect(this, SIGNAL(startDrag(QString, QByteArray, QPixmap)), application,
            SLOT(startDrag(QString, QByteArray, QPixmap)), Qt::QueuedConnection);
    else
        ZU_LOG_WARNING << "Drag area not connected: the application has no slot " << StartDragSlot;
}

DeclarativeDragArea::~DeclarativeDragArea() = default;

QQmlListProperty<QObject> DeclarativeDragArea::content()
{
    // No clear function is given, so QML can append, count and read but not empty the list.
    return QQmlListProperty<QObject>(this, nullptr, &appendContent, &contentCount, &contentAt, nullptr);
}

void DeclarativeDragArea::setDelegate(QQmlComponent* delegate)
{
    if (delegate == m_Delegate)
        return;
    m_Delegate = delegate;
    emit delegateChanged();
}

void DeclarativeDragArea::setSource(QQuickItem* source)
{
    if (source == m_Source)
        return;
    m_Source = source;
    emit sourceChanged();
}

void DeclarativeDragArea::setDragEnabled(bool enabled)
{
    if (enabled == m_DragEnabled)
        return;
    m_DragEnabled = enabled;
    emit enabledChanged();
}

void DeclarativeDragArea::setSupportedActions(Qt::DropActions actions)
{
    if (actions == m_SupportedActions)
        return;
    m_SupportedActions = actions;
    emit supportedActionsChanged();
}

void DeclarativeDragArea::setDefaultAction(Qt::DropAction action)
{
    if (action == m_DefaultAction)
        return;
    m_DefaultAction = action;
    emit defaultActionChanged();
}

void DeclarativeDragArea::mousePressEvent(QMouseEvent* event)
{
    notePress(event);
    grabMouse();
    // A list's flickable must not take the mouse away while the row is being dragged.
    setKeepMouseGrab(true);
    event->accept();
    emit pressed(int(event->button()), int(event->modifiers()));
}

void DeclarativeDragArea::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (movedFarEnough(event))
        requestDrag();
}

void DeclarativeDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_LeftDown = false;
    // Ends the hold taken on press, so that a list can scroll again with the next gesture.
    setKeepMouseGrab(false);
    ungrabMouse();
    event->accept();
    emit clicked(int(event->button()), int(event->modifiers()));
}

void DeclarativeDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit doubleClicked(int(event->button()), int(event->modifiers()));
}

void DeclarativeDragArea::mouseUngrabEvent()
{
    // The mouse can be taken away without a release arriving here, so the press must not count for
    // later moves.
    m_LeftDown = false;
    setKeepMouseGrab(false);
}

bool DeclarativeDragArea::childMouseEventFilter(QQuickItem* item, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is only noted: it still goes on to the child, which keeps its click if no drag
        // follows.
        notePress(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        if (!movedFarEnough(static_cast<QMouseEvent*>(event)))
            break;
        // The drag takes the mouse from the child, whose press then ends without a click, and
        // keeps it against the list, which would otherwise scroll.
        grabMouse();
        setKeepMouseGrab(true);
        requestDrag();
        // The move that became the drag is swallowed, so the child does not handle it as well.
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_LeftDown = false;
        break;
    default:
        break;
    }
    return QQuickItem::childMouseEventFilter(item, event);
}

void DeclarativeDragArea::notePress(const QMouseEvent* event)
{
    // Another button leaves a left press noted earlier untouched.
    if (event->button() != Qt::LeftButton)
        return;
    m_LeftDown = true;
    // Screen coordinates, since the events may be delivered to different items, each with its own
    // local ones.
    m_PressScreenPos = event->screenPos();
}

bool DeclarativeDragArea::movedFarEnough(const QMouseEvent* event) const
{
    // The press is noted even while dragging is disabled, so the property counts at the moment of
    // the move. buttons() covers a release that never came here.
    if (!m_DragEnabled || !m_LeftDown || !(event->buttons() & Qt::LeftButton))
        return false;
    // A press at (100, 100) and a move to (106, 108) give a length of 10, which is enough for a
    // start distance of 10, as the limit itself counts.
    return QLineF(m_PressScreenPos, event->screenPos()).length() >= QGuiApplication::styleHints()->startDragDistance();
}

void DeclarativeDragArea::requestDrag()
{
    // One drag per press: further moves before the queued drag starts must not queue more drags.
    m_LeftDown = false;
    // This signal must come first: its handlers may still set mimeType and data, which are read
    // only for startDrag(). The queued connection copies the arguments, so later changes do not
    // reach this drag.
    emit dragStarting();
    emit startDrag(m_MimeType, m_Data, renderDragPicture(m_Delegate.data()));
}

void DeclarativeDragArea::hoverEnterEvent(QHoverEvent* event)
{
    setContainsMouse(true, event);
}

void DeclarativeDragArea::hoverLeaveEvent(QHoverEvent* event)
{
    setContainsMouse(false, event);
}

void DeclarativeDragArea::setContainsMouse(bool contains, QHoverEvent* event)
{
    // The constructor turns hover events on whatever hoverEnabled says, so the property takes
    // effect here.
    if (!m_HoverEnabled) {
        event->ignore();
        return;
    }
    event->accept();
    if (contains == m_ContainsMouse)
        return;
    m_ContainsMouse = contains;
    emit containsMouseChanged();
}
