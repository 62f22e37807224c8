#pragma once

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlListProperty>
#include <QQuickItem>

// A row of a QML list that the user can drag out: a press and a move of at least the start-drag
// distance ask the application, through startDrag(), to run a drag of data under mimeType with a
// picture of the delegate. The request is queued, so the drag starts after the mouse event.
// The press may also go to a mouse area inside the row: the area keeps its clicks and hover, and
// loses the mouse to the drag only once the move is long enough.
class DeclarativeDragArea : public QQuickItem
{
    Q_OBJECT
    // "data" is the payload here, so what QML declares inside the area goes to "content".
    Q_CLASSINFO("DefaultProperty", "content")
    Q_PROPERTY(QQmlListProperty<QObject> content READ content DESIGNABLE false)
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE setDelegate RESET resetDelegate NOTIFY delegateChanged)
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource RESET resetSource NOTIFY sourceChanged)
    Q_PROPERTY(QByteArray data READ data WRITE setData)
    Q_PROPERTY(QString mimeType READ mimeType WRITE setMimeType)
    Q_PROPERTY(QQuickItem* target READ target CONSTANT)
    // Only whether a move starts a drag; presses and clicks are reported either way.
    Q_PROPERTY(bool enabled READ dragEnabled WRITE setDragEnabled NOTIFY enabledChanged)
    Q_PROPERTY(
        Qt::DropActions supportedActions READ supportedActions WRITE setSupportedActions NOTIFY supportedActionsChanged)
    Q_PROPERTY(Qt::DropAction defaultAction READ defaultAction WRITE setDefaultAction NOTIFY defaultActionChanged)
    Q_PROPERTY(Qt::MouseButtons acceptedMouseButtons READ acceptedMouseButtons WRITE setAcceptedMouseButtons)
    Q_PROPERTY(bool containsMouse READ containsMouse NOTIFY containsMouseChanged)
    Q_PROPERTY(bool hoverEnabled READ hoverEnabled WRITE setHoverEnabled)

public:
    explicit DeclarativeDragArea(QQuickItem* parent = nullptr);
    ~DeclarativeDragArea() override;

    QQmlListProperty<QObject> content();
    QQmlComponent* delegate() const { return m_Delegate.data(); }
    void setDelegate(QQmlComponent* delegate);
    void resetDelegate() { setDelegate(nullptr); }
    QQuickItem* source() const { return m_Source.data(); }
    void setSource(QQuickItem* source);
    void resetSource() { setSource(nullptr); }
    QByteArray data() const { return m_Data; }
    void setData(const QByteArray& data) { m_Data = data; }
    QString mimeType() const { return m_MimeType; }
    void setMimeType(const QString& mimeType) { m_MimeType = mimeType; }
    // A drop target is never reported.
    QQuickItem* target() const { return nullptr; }
    bool dragEnabled() const { return m_DragEnabled; }
    void setDragEnabled(bool enabled);
    // Kept for QML; every drag runs as a move.
    Qt::DropActions supportedActions() const { return m_SupportedActions; }
    void setSupportedActions(Qt::DropActions actions);
    Qt::DropAction defaultAction() const { return m_DefaultAction; }
    void setDefaultAction(Qt::DropAction action);
    bool containsMouse() const { return m_ContainsMouse; }
    bool hoverEnabled() const { return m_HoverEnabled; }
    void setHoverEnabled(bool enabled) { m_HoverEnabled = enabled; }

signals:
    // Just before startDrag(): the last moment to set mimeType and data.
    void dragStarting();
    void startDrag(const QString& mimeType, const QByteArray& d, const QPixmap& pixmap);
    void pressed(int button, int modifiers);
    void clicked(int button, int modifiers);
    void doubleClicked(int button, int modifiers);
    void delegateChanged();
    void sourceChanged();
    void enabledChanged();
    void supportedActionsChanged();
    void defaultActionChanged();
    void containsMouseChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void setContainsMouse(bool contains, QHoverEvent* event);
    void notePress(const QMouseEvent* event);
    // The left button went down here and has moved at least the start-drag distance since.
    bool movedFarEnough(const QMouseEvent* event) const;
    void requestDrag();

    QPointer<QQmlComponent> m_Delegate;
    QPointer<QQuickItem> m_Source;
    QByteArray m_Data;
    QString m_MimeType;
    bool m_DragEnabled = true;
    Qt::DropActions m_SupportedActions = Qt::MoveAction;
    Qt::DropAction m_DefaultAction = Qt::MoveAction;
    bool m_ContainsMouse = false;
    bool m_HoverEnabled = false;
    // Where the left button went down, while it is down and no drag has been asked for yet.
    bool m_LeftDown = false;
    QPointF m_PressScreenPos;
};
