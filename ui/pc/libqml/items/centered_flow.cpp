#include "libqml/items/centered_flow.h"

#include <QtMath>

#include <utility>

CenteredFlow::CenteredFlow(QQuickItem* parent)
    : DeclarativeBasePositioner(parent)
{
    connect(this, &QQuickItem::widthChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    connect(this, &QQuickItem::heightChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
}

CenteredFlow::~CenteredFlow() = default;

void CenteredFlow::positionChildren(QSizeF& contentSize)
{
    const bool wraps = widthValid();
    const qreal rowWidth = width();
    const int gap = spacing();
    // x always ends one spacing past the last child, so (width - x + spacing) / 2 is half the free
    // space. A row wider than the item starts at 0.
    int x = 0;
    int rowTop = 0;
    int rowHeight = 0;
    QVector<std::pair<QQuickItem*, int>> row;
    const auto closeRow = [&]() {
        const int shift = wraps ? int((rowWidth - x + gap) / 2) : 0;
        for (const auto& placed : qAsConst(row))
            placed.first->setX(qMax(0, placed.second + shift));
        row.clear();
    };

    for (const PositionedItem& entry : positionedItems()) {
        QQuickItem* child = entry.item.data();
        if (!child || !entry.isVisible)
            continue;
        if (wraps && x != 0 && x + child->width() > rowWidth) {
            closeRow();
            x = 0;
            rowTop += gap + rowHeight;
            rowHeight = 0;
        }
        row.append({child, x});
        if (child->y() != rowTop)
            child->setY(rowTop);
        contentSize.setHeight(qMax(contentSize.height(), rowTop + child->height()));
        x = gap + int(x + child->width());
        rowHeight = qMax(rowHeight, qCeil(child->height()));
    }
    closeRow();
    // Unsized, the flow takes the width of its one row, so its children cannot overlap.
    contentSize.setWidth(wraps ? rowWidth : qMax(0, x - gap));
}
