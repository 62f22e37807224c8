/*
 * Checks how CenteredFlow lays out its children: in rows that wrap at the flow's width, each row
 * centred and as high as its highest child. init() loads a small QML scene with an empty flow, the
 * tests add plain items with addChild(), and positions() reads back where the flow put them.
 * Positions are compared straight after a change, with no waiting, so the flow must lay out at
 * once. The scene is new for each test, and the flow starts without a width or spacing.
 */
#include "libqml/items/centered_flow.h"
#include "support/qml_scene.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// One child of the flow: its size, and whether it should take a place at all.
struct Child
{
    qreal width;
    qreal height;
    // The defaults make a bare width and height a child that takes a place.
    bool visible = true;
    qreal opacity = 1;
};

using Children = QVector<Child>;
using Points = QVector<QPointF>;

} // namespace

// Lets a vector of these be a column of test data; Qt handles the vector by itself once its
// element type is declared.
Q_DECLARE_METATYPE(Child)

// The flow in a scene, its children made by QML; positions are read back from the children.
class TstCenteredFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placesRowsCentred_data();
    void placesRowsCentred();
    void withoutWidthIsOneRowAsWideAsItsChildren();
    void followsChildrenAndItsOwnSize();
    void followsAddedAndRemovedChildren();

private:
    CenteredFlow* flow() const;
    QQuickItem* addChild(const Child& child);
    Points positions() const;

    std::unique_ptr<QmlScene> m_Scene;
};

void TstCenteredFlow::init()
{
    m_Scene = std::make_unique<QmlScene>();
    QVERIFY2(m_Scene->loadText("import QtQuick 2.15\n"
                               "import Kalvos 1.0 as K\n"
                               "Item { width: 400; height: 300\n"
                               "  K.CenteredFlow { objectName: \"flow\" } }\n"),
        qPrintable(m_Scene->errors()));
    QVERIFY(flow());
}

void TstCenteredFlow::cleanup()
{
    m_Scene.reset();
}

CenteredFlow* TstCenteredFlow::flow() const
{
    return qobject_cast<CenteredFlow*>(m_Scene->item(QStringLiteral("flow")));
}

// The size, visibility and opacity are set before the item joins, so the flow first meets it in
// its final state. The object parent makes the flow its owner and the parent item puts it in the
// layout; both are needed.
QQuickItem* TstCenteredFlow::addChild(const Child& child)
{
    auto* item = new QQuickItem;
    item->setSize(QSizeF(child.width, child.height));
    item->setVisible(child.visible);
    item->setOpacity(child.opacity);
    item->setParent(flow());
    item->setParentItem(flow());
    return item;
}

// In the order of adding and with hidden children included, so the expected points have an entry
// for those too.
Points TstCenteredFlow::positions() const
{
    Points points;
    const QList<QQuickItem*> children = flow()->childItems();
    for (const QQuickItem* child : children)
        points << child->position();
    return points;
}

void TstCenteredFlow::placesRowsCentred_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<Children>("children");
    QTest::addColumn<Points>("expected");
    QTest::addColumn<QSizeF>("implicitSize");

    const Child hidden {40, 10, false};
    const Child clear {40, 10, true, 0};
    // 4 x 40 + 3 x 5 = 175 of 200 leaves 25; half is 12.5, cut to 12. The next children follow 45
    // apart.
    QTest::newRow("one row, half the free space truncated")
        << 200.0 << 5 << Children {{40, 10}, {40, 10}, {40, 10}, {40, 10}}
        << Points {{12, 0}, {57, 0}, {102, 0}, {147, 0}} << QSizeF(200, 10);
    QTest::newRow("two rows, each centred")
        << 100.0 << 5 << Children {{60, 30}, {60, 20}} << Points {{20, 0}, {20, 35}} << QSizeF(100, 55);
    // The third child would need 118 of 100, so it starts a row below the highest child of the
    // first: 25 + 4 = 29. The total is 29 + 12.5 = 41.5.
    QTest::newRow("rows as high as their highest child")
        << 100.0 << 4 << Children {{30, 10}, {30, 25}, {50, 8}, {20, 12.5}}
        << Points {{18, 0}, {52, 0}, {13, 29}, {67, 29}} << QSizeF(100, 41.5);
    // Centring would give (100 - 150) / 2 = -25; the start is held at 0.
    QTest::newRow("a child wider than the flow starts at 0") << 100.0 << 5 << Children {{30, 10}, {150, 20}, {30, 10}}
                                                             << Points {{35, 0}, {0, 15}, {35, 40}} << QSizeF(100, 50);
    // The widths count as 33 each: (100 - 66) / 2 = 17, then 17 + 33 = 50. With 33.5 the row would
    // start at 16.
    QTest::newRow("fractional widths") << 100.0 << 0 << Children {{33.5, 10}, {33.5, 10}} << Points {{17, 0}, {50, 0}}
                                       << QSizeF(100, 10);
    QTest::newRow("no spacing, exact fit") << 90.0 << 0 << Children {{30, 10}, {30, 10}, {30, 10}, {30, 10}}
                                           << Points {{0, 0}, {30, 0}, {60, 0}, {30, 10}} << QSizeF(90, 20);
    QTest::newRow("hidden and transparent children take no place")
        << 200.0 << 5 << Children {{40, 10}, hidden, {40, 10}, clear} << Points {{57, 0}, {0, 0}, {102, 0}, {0, 0}}
        << QSizeF(200, 10);
    QTest::newRow("children without area take no place")
        << 200.0 << 5 << Children {{0, 10}, {40, 10}, {40, 0}} << Points {{0, 0}, {80, 0}, {0, 0}} << QSizeF(200, 10);
    // A width set to 0 is still a set width, unlike in the test that never sets one: nothing fits
    // beside anything, and rows start at 0.
    QTest::newRow("width 0: every child a row of its own")
        << 0.0 << 5 << Children {{20, 10}, {30, 15}, {10, 5}} << Points {{0, 0}, {0, 15}, {0, 35}} << QSizeF(0, 40);
    // With nothing placed, the implicit height is -1, not 0.
    QTest::newRow("no visible children") << 150.0 << 5 << Children {hidden} << Points {{0, 0}} << QSizeF(150, -1);
}

void TstCenteredFlow::placesRowsCentred()
{
    QFETCH(qreal, width);
    QFETCH(int, spacing);
    QFETCH(Children, children);
    QFETCH(Points, expected);
    QFETCH(QSizeF, implicitSize);
    flow()->setWidth(width);
    flow()->setSpacing(spacing);
    for (const Child& child : qAsConst(children))
        addChild(child);

    QCOMPARE(positions(), expected);
    QCOMPARE(QSizeF(flow()->implicitWidth(), flow()->implicitHeight()), implicitSize);
}

// The width is never set, so the flow takes its implicit one: 3 x 100 + 2 x 5 = 310. Its height is
// that of the highest child, 20.
void TstCenteredFlow::withoutWidthIsOneRowAsWideAsItsChildren()
{
    flow()->setSpacing(5);
    for (int i = 0; i < 3; ++i)
        addChild({100, 10 + 5.0 * i});

    QCOMPARE(positions(), (Points {{0, 0}, {105, 0}, {210, 0}}));
    QCOMPARE(flow()->width(), 310.0);
    QCOMPARE(flow()->height(), 20.0);
}

void TstCenteredFlow::followsChildrenAndItsOwnSize()
{
    flow()->setWidth(200);
    QSignalSpy spacingChanged(flow(), &DeclarativeBasePositioner::spacingChanged);
    flow()->setSpacing(5);
    // Setting the same value again must not signal a change.
    flow()->setSpacing(5);
    QCOMPARE(spacingChanged.count(), 1);
    QQuickItem* first = addChild({40, 10});
    QQuickItem* second = addChild({40, 10});
    QCOMPARE(positions(), (Points {{57, 0}, {102, 0}}));

    second->setWidth(120); // 40 + 5 + 120 = 165 of 200
    QCOMPARE(positions(), (Points {{17, 0}, {62, 0}}));
    flow()->setWidth(150); // no longer fits: two rows
    QCOMPARE(positions(), (Points {{55, 0}, {15, 15}}));
    first->setHeight(30);
    QCOMPARE(positions(), (Points {{55, 0}, {15, 35}}));
    QCOMPARE(flow()->implicitHeight(), 45.0);
    // The hidden child's row goes together with the spacing above it: 45 - 10 - 5 = 30.
    second->setVisible(false);
    QCOMPARE(first->position(), QPointF(55, 0));
    QCOMPARE(flow()->implicitHeight(), 30.0);
    second->setVisible(true);
    first->setOpacity(0);
    QCOMPARE(second->position(), QPointF(15, 0));
    // Changed while one child is transparent. At opacity 0.5 that child takes its place again, and
    // 40 + 120 = 160 still does not fit in 150, so the second row starts at 30 without a gap.
    flow()->setSpacing(0);
    first->setOpacity(0.5);
    QCOMPARE(positions(), (Points {{55, 0}, {15, 30}}));
}

void TstCenteredFlow::followsAddedAndRemovedChildren()
{
    flow()->setWidth(200);
    flow()->setSpacing(5);
    QQuickItem* first = addChild({40, 10});
    QCOMPARE(first->position(), QPointF(80, 0));
    std::unique_ptr<QQuickItem> second(addChild({40, 10}));
    QCOMPARE(first->position(), QPointF(57, 0));

    // Leaves the flow's layout but keeps the item alive; the other child is centred alone again.
    second->setParentItem(nullptr);
    QCOMPARE(first->position(), QPointF(80, 0));
    // A child that left is no longer watched.
    first->setX(3);
    // Moving the first child by hand does not lay the flow out again. If this width change did,
    // the child would jump from 3 back to 80.
    second->setWidth(90);
    QCOMPARE(first->x(), 3.0);
    second.reset();
    // The flow still follows the child that stayed: (200 - 50) / 2 = 75.
    first->setWidth(50);
    QCOMPARE(first->position(), QPointF(75, 0));
}

QTEST_MAIN(TstCenteredFlow)

#include "tst_centered_flow.moc"
