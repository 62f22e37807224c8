#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QVector>

// Base of a small positioner: keeps its child items in order, watches their size, opacity and
// visibility, and lays them out again at once whenever one of those, a child or the spacing changes.
// Meant for a handful of children.
class DeclarativeBasePositioner : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit DeclarativeBasePositioner(QQuickItem* parent = nullptr);
    ~DeclarativeBasePositioner() override;

    int spacing() const { return m_Spacing; }
    void setSpacing(int spacing);

public slots:
    // Both lay the children out again; nothing happens before the component is complete.
    void prePositioning();
    void graphicsWidgetGeometryChanged();

signals:
    void spacingChanged();

protected:
    struct PositionedItem
    {
        QPointer<QQuickItem> item;
        // Shown, not transparent and with an area: only such children take a place.
        bool isVisible = false;
    };

    // Places the positioned items; contentSize arrives as (-1, -1) and leaves as the size they take,
    // which becomes the implicit size.
    virtual void positionChildren(QSizeF& contentSize) = 0;
    const QVector<PositionedItem>& positionedItems() const { return m_PositionedItems; }

    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void layout();
    void watch(QQuickItem* child);
    void unwatch(QQuickItem* child);

    QVector<PositionedItem> m_PositionedItems;
    int m_Spacing = 0;
    bool m_Positioning = false;
    bool m_PositionAgain = false;
};
