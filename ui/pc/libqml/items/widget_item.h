#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QWidget>

namespace QML {

// Shows a widget where the item is. A QtQuick 2 scene cannot hold widgets, so the widget becomes a
// child of the QQuickWidget that shows the scene and follows the item's place, size, visibility,
// opacity (hidden at 0) and enabled state. It is drawn over the scene, unscaled and unclipped.
class WidgetItem : public QQuickItem
{
    Q_OBJECT

public:
    explicit WidgetItem(QQuickItem* parent = nullptr);
    // The widget is deleted later: the item may go away inside one of the widget's own signals.
    ~WidgetItem() override;

    QWidget* widget() const { return m_Widget.data(); }
    // The view the widget is shown in; null while the item is in no view.
    QQuickWidget* view() const { return m_View.data(); }

protected:
    // Takes the widget over; call once, from the constructor.
    void setWidget(QWidget* widget);
    // The item's implicit size becomes the widget's size hint (after a style change, say).
    void updateImplicitSize();

    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void attach();
    void trackAncestors();
    void place();
    void hideWidget();
    bool shown() const;

    QPointer<QWidget> m_Widget;
    QPointer<QQuickWidget> m_View;
    QList<QMetaObject::Connection> m_AncestorConnections;
};

} // namespace QML
