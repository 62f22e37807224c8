/*
 * Runs the layout of a positioner's children and decides when it is needed, while the subclass's
 * positionChildren() decides where they go. Changes of spacing, of a watched child or of the child
 * list end in prePositioning(), which holds back until the component is complete and turns
 * requests made during a layout into another round. Each round of layout() rebuilds the entries
 * from childItems(), watches newcomers, has the subclass place them and publishes the resulting
 * size as the implicit size.
 */
#include "libqml/items/declarative_base_positioner.h"

#include <algorithm>

namespace {

// A layout that keeps changing what it depends on (a child sized after the positioner) stops here.
const int MaxLayoutRounds = 4;

} // namespace

DeclarativeBasePositioner::DeclarativeBasePositioner(QQuickItem* parent)
    : QQuickItem(parent)
{
}

DeclarativeBasePositioner::~DeclarativeBasePositioner()
{
    // Children still alive must not call back into a positioner being torn down.
    for (const PositionedItem& entry : qAsConst(m_PositionedItems))
        unwatch(entry.item.data());
}

void DeclarativeBasePositioner::setSpacing(int spacing)
{
    if (spacing == m_Spacing)
        return;
    m_Spacing = spacing;
    prePositioning();
    emit spacingChanged();
}

void DeclarativeBasePositioner::graphicsWidgetGeometryChanged()
{
    prePositioning();
}

void DeclarativeBasePositioner::componentComplete()
{
    // The base call marks the component complete; without it prePositioning() would return at
    // once.
    QQuickItem::componentComplete();
    m_PositionedItems.reserve(childItems().size());
    prePositioning();
}

void DeclarativeBasePositioner::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange) {
        prePositioning();
    } else if (change == ItemChildRemovedChange) {
        unwatch(value.item);
        // With the entry gone, a child that comes back counts as new in layout() and is watched
        // again.
        for (int i = 0; i < m_PositionedItems.size(); ++i) {
            if (m_PositionedItems.at(i).item == value.item) {
                m_PositionedItems.remove(i);
                break;
            }
        }
        prePositioning();
    }
}

void DeclarativeBasePositioner::prePositioning()
{
    if (!isComponentComplete())
        return;
    // Our own implicit size can change our size, which asks for a layout while one runs.
    if (m_Positioning) {
        m_PositionAgain = true;
        return;
    }
    m_Positioning = true;
    int rounds = 0;
    // At most four layouts run: if every round asks for another, rounds reaches 4 after the fourth
    // and the loop ends, dropping the last request.
    do {
        m_PositionAgain = false;
        layout();
    } while (m_PositionAgain && ++rounds < MaxLayoutRounds);
    m_Positioning = false;
}

void DeclarativeBasePositioner::layout()
{
    QVector<PositionedItem> entries;
    const QList<QQuickItem*> children = childItems();
    entries.reserve(children.size());
    for (QQuickItem* child : children) {
        PositionedItem entry;
        entry.item = child;
        // Connecting a known child again would run the handler twice for each change.
        const bool known = std::any_of(m_PositionedItems.cbegin(), m_PositionedItems.cend(),
            [child](const PositionedItem& old) { return old.item == child; });
        if (!known)
            watch(child);
        entry.isVisible = child->isVisible() && child->opacity() > 0 && child->width() != 0 && child->height() != 0;
        // Children that take no place are listed too, so they stay watched and showing one later
        // brings a new layout.
        entries.append(entry);
    }
    m_PositionedItems = entries;

    QSizeF contentSize(-1, -1);
    positionChildren(contentSize);
    setImplicitSize(contentSize.width(), contentSize.height());
}

void DeclarativeBasePositioner::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::widthChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    connect(child, &QQuickItem::heightChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    connect(child, &QQuickItem::opacityChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    connect(child, &QQuickItem::visibleChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
}

void DeclarativeBasePositioner::unwatch(QQuickItem* child)
{
    if (child)
        disconnect(child, nullptr, this, nullptr);
}
