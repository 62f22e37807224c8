/*
 * Loads a 100 x 100 view with a scroll bar from QML text, moves either the content or the mouse,
 * and checks the slider's geometry and opacity, the content's position and the scrollEnded signal.
 * Control runs both ways: content moves the slider, and clicks or drags on the bar move the
 * content. The vertical tests share one scene builder and one drag helper, while the horizontal
 * test writes its own scene. Each scene turns on the manual clock before it loads, so that the
 * fade can be checked at chosen moments.
 */
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

class TstScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void visibleWhenContentOverflows_data();
    void visibleWhenContentOverflows();
    void sliderLength_data();
    void sliderLength();
    void sliderFollowsContent();
    void clickOnTheBarScrolls_data();
    void clickOnTheBarScrolls();
    void draggingTheSliderScrolls();
    void draggingOverAListPositionsAtItems_data();
    void draggingOverAListPositionsAtItems();
    void sliderShowsWhileInUseThenFades();
    void horizontalBar_data();
    void horizontalBar();

private:
    // A 100 x 100 Flickable "flick" with the content height given and a ScrollBar "bar" along
    // its right side, or a ListView of 20 rows 20 high with list set.
    bool load(QmlScene& scene, int contentHeight, const QByteArray& barProperties = QByteArray(), bool list = false);
    // Drags the slider by dy from its centre.
    void dragSlider(QmlScene& scene, int dx, int dy);

    QML::Style m_Style;
};

// With list set, contentHeight is ignored: 20 rows of 20 give a content height of 400. The result
// is false when the text fails to load, and the callers then print the scene's errors.
bool TstScrollBar::load(QmlScene& scene, int contentHeight, const QByteArray& barProperties, bool list)
{
    scene.useManualClock();
    const QByteArray flickable = list
        ? QByteArray("ListView { id: flick; objectName: \"flick\"; width: 100; height: 100; model: 20\n"
                     "    delegate: Rectangle { width: 100; height: 20 } }\n")
        : "Flickable { id: flick; objectName: \"flick\"; width: 100; height: 100; contentWidth: 100; contentHeight: "
            + QByteArray::number(contentHeight) + " }\n";
    // The bar's x of 89 and its width of 11 bring it flush with the view's right side. "away" lies
    // outside both, so hovering over it takes the mouse off the bar. barProperties stands on its
    // own line within the bar's braces, so it may be empty or hold a property binding.
    return scene.loadText("import QtQuick 2.15\n"
                          "import controls.ScrollBar 1.0\n"
                          "Item { width: 200; height: 150\n"
                          "  Item { objectName: \"away\"; x: 150; y: 120; width: 20; height: 20 }\n"
                          "  "
        + flickable + "  ScrollBar { objectName: \"bar\"; x: 89; height: 100; flickableArea: flick\n" + barProperties
        + "\n  }\n}\n");
}

void TstScrollBar::dragSlider(QmlScene& scene, int dx, int dy)
{
    QQuickItem* slider = scene.item(QStringLiteral("slider"));
    // Taken before the press, because the slider moves during the drag: every later point is
    // counted from this fixed start and not from where the slider has got to.
    const QPoint start = scene.viewPos(slider);
    scene.press(QStringLiteral("slider"));
    // The mouse goes by way of a point halfway. Integer division may shorten that step (35 gives
    // 17), but the second move uses the full distance, so the end point is exact.
    scene.moveMouseTo(start + QPoint(dx / 2, dy / 2), Qt::LeftButton);
    scene.moveMouseTo(start + QPoint(dx, dy), Qt::LeftButton);
    // In a release event the left button is the one that changed, and the set of buttons still
    // held is empty. sendEvent() delivers at once and does not take ownership, so the event can
    // live on the stack and callers can check the result straight away.
    QMouseEvent release(QEvent::MouseButtonRelease, start + QPoint(dx, dy),
        scene.view()->mapToGlobal(start + QPoint(dx, dy)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &release);
}

void TstScrollBar::visibleWhenContentOverflows_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<bool>("visible");

    QTest::newRow("no content") << 0 << QByteArray() << false;
    QTest::newRow("shorter content") << 50 << QByteArray() << false;
    QTest::newRow("content just fits") << 100 << QByteArray() << false;
    // One pixel more than the view is enough, while content of exactly 100 needs no bar.
    QTest::newRow("taller content") << 101 << QByteArray() << true;
    QTest::newRow("shown anyway") << 50 << QByteArray("visibilityOverride: true") << true;
}

void TstScrollBar::visibleWhenContentOverflows()
{
    QFETCH(int, contentHeight);
    QFETCH(QByteArray, properties);
    QFETCH(bool, visible);

    QmlScene scene;
    QVERIFY2(load(scene, contentHeight, properties), qPrintable(scene.errors()));
    QQuickItem* bar = scene.item(QStringLiteral("bar"));
    QCOMPARE(bar->isVisible(), visible);
    QCOMPARE(bar->width(), 11.0);
    // It follows the content as it changes.
    scene.setProperty(QStringLiteral("flick"), "contentHeight", 400);
    QCOMPARE(bar->isVisible(), true);
}

// The length is bar height x view height / content height, but not below 30. A content height of
// 200 gives 50; 400 would give 25 and 10000 would give 1, so both are raised to 30.
void TstScrollBar::sliderLength_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<double>("length");

    QTest::newRow("twice the view") << 200 << 50.0;
    QTest::newRow("a third more") << 150 << 100.0 * 100 / 150;
    QTest::newRow("at least 30") << 400 << 30.0;
    QTest::newRow("far longer content") << 10000 << 30.0;
}

void TstScrollBar::sliderLength()
{
    QFETCH(int, contentHeight);
    QFETCH(double, length);

    QmlScene scene;
    QVERIFY2(load(scene, contentHeight), qPrintable(scene.errors()));
    QQuickItem* slider = scene.item(QStringLiteral("slider"));
    QCOMPARE(slider->height(), length);
    // 5 pixels from the bar's right side.
    QCOMPARE(slider->x() + slider->width(), 11.0 - 5);
    QCOMPARE(slider->property("color").value<QColor>(),
        QColor(m_Style.colors().value(QStringLiteral("sliderColor")).toString()));
}

void TstScrollBar::sliderFollowsContent()
{
    QmlScene scene;
    QVERIFY2(load(scene, 400), qPrintable(scene.errors()));
    QQuickItem* slider = scene.item(QStringLiteral("slider"));
    QCOMPARE(slider->y(), 0.0);
    // The slider (30 high) travels 70 pixels while the content travels 300.
    scene.setProperty(QStringLiteral("flick"), "contentY", 150);
    // 150 / 300 of the content's way is half of the slider's 70 pixels.
    QCOMPARE(slider->y(), 35.0);
    scene.setProperty(QStringLiteral("flick"), "contentY", 300);
    QCOMPARE(slider->y(), 70.0);
}

void TstScrollBar::clickOnTheBarScrolls_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<int>("clickY");
    QTest::addColumn<double>("contentY");

    // (click y / ratio) x (content height - bar height) / content height
    QTest::newRow("middle") << 400 << 50 << 150.0;
    QTest::newRow("near the top") << 400 << 10 << 30.0;
    QTest::newRow("near the bottom") << 400 << 95 << 285.0;
    QTest::newRow("shorter overflow") << 200 << 40 << 40.0;
}

void TstScrollBar::clickOnTheBarScrolls()
{
    QFETCH(int, contentHeight);
    QFETCH(int, clickY);
    QFETCH(double, contentY);

    QmlScene scene;
    QVERIFY2(load(scene, contentHeight, "usedWithListView: false"), qPrintable(scene.errors()));
    // For a click at 10 in content of 400, the content goes to 300 and the slider covers 70 to
    // 100. For a click at 50 the content stays at 0 and the slider covers 0 to 30.
    QQuickItem* flick = scene.item(QStringLiteral("flick"));
    // The slider out of the way, at the other end, so that the click lands on the bar itself.
    flick->setProperty("contentY", clickY < 50 ? contentHeight - 100 : 0);
    // Watched only from here on, after the content has been placed, so the count covers the click
    // alone.
    QSignalSpy ended(scene.item(QStringLiteral("bar")), SIGNAL(scrollEnded()));
    scene.click(QStringLiteral("bar"), Qt::LeftButton, Qt::NoModifier, QPointF(3, clickY));
    QCOMPARE(flick->property("contentY").toReal(), contentY);
    QCOMPARE(ended.count(), 1);
}

void TstScrollBar::draggingTheSliderScrolls()
{
    QmlScene scene;
    // With usedWithListView false the content moves by pixels in proportion to the slider; the
    // list test leaves it out and expects whole rows.
    QVERIFY2(load(scene, 400, "usedWithListView: false"), qPrintable(scene.errors()));
    QSignalSpy ended(scene.item(QStringLiteral("bar")), SIGNAL(scrollEnded()));
    // y / (bar height - slider height) x (content height - bar height)
    dragSlider(scene, 0, 35);
    // 35 / 70 x 300 = 150.
    QCOMPARE(scene.property(QStringLiteral("flick"), "contentY").toReal(), 150.0);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(scene.item(QStringLiteral("slider"))->y(), 35.0);

    // The slider stops at the bar's ends.
    dragSlider(scene, 0, 200);
    QCOMPARE(scene.property(QStringLiteral("flick"), "contentY").toReal(), 300.0);
    // The spy keeps counting across both drags, one signal for each. The second drag starts from y
    // 35 and would reach 235, but the slider is held at 70, which is the content's end at 300.
    QCOMPARE(ended.count(), 2);
}

void TstScrollBar::draggingOverAListPositionsAtItems_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("contentY");

    // Slider 30 of 100: item y / 100 x 20 comes to the top, the last item at the lowest position.
    QTest::newRow("to item 7") << 35 << 140.0;
    QTest::newRow("to item 12") << 60 << 240.0;
    // The formula alone would give item 14 and a contentY of 280. At the slider's lowest position,
    // 100 - 30 = 70, the last item is used instead, which brings the list to its end at 400 - 100
    // = 300.
    QTest::newRow("to the end") << 70 << 300.0;
    QTest::newRow("past the end") << 150 << 300.0;
}

void TstScrollBar::draggingOverAListPositionsAtItems()
{
    QFETCH(int, dy);
    QFETCH(double, contentY);

    QmlScene scene;
    // The content height of 0 plays no part here, as the list's rows set it.
    QVERIFY2(load(scene, 0, QByteArray(), true), qPrintable(scene.errors()));
    QSignalSpy ended(scene.item(QStringLiteral("bar")), SIGNAL(scrollEnded()));
    dragSlider(scene, 0, dy);
    QCOMPARE(scene.property(QStringLiteral("flick"), "contentY").toReal(), contentY);
    QCOMPARE(ended.count(), 1);

    // Back at the top, the list starts at its first item.
    dragSlider(scene, 0, -200);
    QCOMPARE(scene.property(QStringLiteral("flick"), "contentY").toReal(), 0.0);
}

void TstScrollBar::sliderShowsWhileInUseThenFades()
{
    QmlScene scene;
    QVERIFY2(load(scene, 400), qPrintable(scene.errors()));
    QQuickItem* slider = scene.item(QStringLiteral("slider"));
    QCOMPARE(slider->opacity(), 0.0);

    // The slider covers 0 to 30 while the content is at its top, so y 80 is on the bare bar:
    // hovering there is enough to show the slider.
    scene.hover(QStringLiteral("bar"), QPointF(3, 80));
    QCOMPARE(slider->opacity(), 0.7);
    scene.advance(1000);
    QCOMPARE(slider->opacity(), 0.7); // still under the mouse

    scene.hover(QStringLiteral("away"));
    // After the mouse leaves, the slider is still at full strength at 350 ms, partly faded at 500
    // and gone by 900. The steps add up, so changing one shifts all the later checks.
    scene.advance(350);
    QCOMPARE(slider->opacity(), 0.7);
    scene.advance(150);
    QVERIFY(slider->opacity() > 0.0 && slider->opacity() < 0.7);
    scene.advance(400);
    QCOMPARE(slider->opacity(), 0.0);

    // Content moved from elsewhere shows it again, and the wait starts over.
    scene.setProperty(QStringLiteral("flick"), "contentY", 100);
    QCOMPARE(slider->opacity(), 0.7);
    scene.advance(300);
    scene.setProperty(QStringLiteral("flick"), "contentY", 120);
    // By now 600 ms have passed since the first move, by which time the fade would have begun, as
    // the 500 ms check above shows. Full opacity therefore proves that the second move restarted
    // the wait.
    scene.advance(300);
    QCOMPARE(slider->opacity(), 0.7);
    scene.advance(500);
    QCOMPARE(slider->opacity(), 0.0);
}

void TstScrollBar::horizontalBar_data()
{
    QTest::addColumn<int>("contentWidth");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("clickX");
    QTest::addColumn<double>("contentX");

    // The slider fills the whole bar when the content fits. The click columns are not used in this
    // row, because the test returns before the click.
    QTest::newRow("fits") << 100 << false << 100.0 << 50 << 0.0;
    QTest::newRow("twice as wide") << 200 << true << 50.0 << 20 << 20.0;
    QTest::newRow("four times as wide") << 400 << true << 30.0 << 50 << 150.0;
}

void TstScrollBar::horizontalBar()
{
    QFETCH(int, contentWidth);
    QFETCH(bool, visible);
    QFETCH(double, length);
    QFETCH(int, clickX);
    QFETCH(double, contentX);

    QmlScene scene;
    scene.useManualClock();
    QVERIFY2(
        scene.loadText("import QtQuick 2.15\n"
                       "import controls.ScrollBar 1.0\n"
                       "Item { width: 200; height: 150\n"
                       "  Flickable { id: flick; objectName: \"flick\"; width: 100; height: 100; contentHeight: 100\n"
                       "    contentWidth: "
            + QByteArray::number(contentWidth)
            + " }\n"
              "  HScrollBar { objectName: \"bar\"; y: 89; width: 100; flickableArea: flick }\n"
              "}\n"),
        qPrintable(scene.errors()));
    QQuickItem* bar = scene.item(QStringLiteral("bar"));
    QQuickItem* slider = scene.item(QStringLiteral("slider"));
    QCOMPARE(bar->height(), 11.0);
    QCOMPARE(bar->isVisible(), visible);
    QCOMPARE(slider->width(), length);
    QCOMPARE(slider->y() + slider->height(), 11.0 - 5);
    // A hidden bar takes no clicks, so the rest applies only to overflowing content.
    if (!visible)
        return;
    QQuickItem* flick = scene.item(QStringLiteral("flick"));
    // Sends the slider to the far right, which checks that it follows the content and also clears
    // the place of the click: with a width of 400 it covers 70 to 100 and the click at 50 meets
    // the bar.
    flick->setProperty("contentX", contentWidth - 100);
    QCOMPARE(slider->x(), 100 - length);
    QSignalSpy ended(bar, SIGNAL(scrollEnded()));
    scene.click(QStringLiteral("bar"), Qt::LeftButton, Qt::NoModifier, QPointF(clickX, 3));
    // Same rule as for the vertical bar: 50 x 300 / 100 = 150.
    QCOMPARE(flick->property("contentX").toReal(), contentX);
    QCOMPARE(ended.count(), 1);
}

QTEST_MAIN(TstScrollBar)
#include "tst_scroll_bar.moc"
