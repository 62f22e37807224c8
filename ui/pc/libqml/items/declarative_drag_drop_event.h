#pragma once

#include "libqml/items/declarative_mime_data.h"

#include <QObject>

class QDropEvent;

// What a drop area's handlers receive: where the drag is, its data, and the means to accept or refuse
// it. It lives only while the signal is being emitted.
class DeclarativeDragDropEvent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int x READ x CONSTANT)
    Q_PROPERTY(int y READ y CONSTANT)
    Q_PROPERTY(int buttons READ buttons CONSTANT)
    Q_PROPERTY(int modifiers READ modifiers CONSTANT)
    Q_PROPERTY(DeclarativeMimeData* data READ data CONSTANT)
    Q_PROPERTY(Qt::DropActions possibleActions READ possibleActions CONSTANT)
    Q_PROPERTY(Qt::DropAction proposedAction READ proposedAction CONSTANT)

public:
    // event carries its position in the coordinates of parent, the drop area.
    DeclarativeDragDropEvent(QDropEvent* event, QObject* parent);
    ~DeclarativeDragDropEvent() override;

    int x() const { return m_X; }
    int y() const { return m_Y; }
    int buttons() const { return m_Buttons; }
    int modifiers() const { return m_Modifiers; }
    DeclarativeMimeData* data() const { return m_Data; }
    Qt::DropActions possibleActions() const;
    Qt::DropAction proposedAction() const;

public slots:
    // Accepts the drag with this drop action.
    void accept(int action);
    void setAccepted(bool accepted);

private:
    QDropEvent* m_Event;
    int m_X;
    int m_Y;
    int m_Buttons;
    int m_Modifiers;
    DeclarativeMimeData* m_Data;
};
