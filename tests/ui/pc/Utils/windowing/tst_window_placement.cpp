#include "Utils/windowing/window_placement.h"

#include <QtTest>

namespace Placement = Utils::WindowPlacement;

Q_DECLARE_METATYPE(std::optional<QPoint>)
Q_DECLARE_METATYPE(std::optional<QSize>)

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void centeredRect_data();
    void centeredRect();
    void cascade_data();
    void cascade();
    void keepOnScreen_data();
    void keepOnScreen();
    void restoreGeometry_data();
    void restoreGeometry();
    void besideFrame_data();
    void besideFrame();
    void clampToAvailable_data();
    void clampToAvailable();
};

void TestWindowPlacement::centeredRect_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("box");

    // Centre of (0,0)-(1199,899) is (599,449); a third is 400 x 300.
    QTest::newRow("small frame takes a third")
        << QRect(0, 0, 1200, 900) << QSize(300, 200) << QRect() << QPoint(399, 299) << QSize(400, 300);
    QTest::newRow("large frame keeps its size")
        << QRect(0, 0, 1200, 900) << QSize(600, 500) << QRect() << QPoint(299, 199) << QSize(600, 500);
    QTest::newRow("wanted widens the frame")
        << QRect(0, 0, 1200, 900) << QSize(300, 200) << QRect(7, 7, 700, 100) << QPoint(249, 299) << QSize(700, 300);
    // Odd sizes: thirds 333 x 233, centre (500,350), half box 166 x 116.
    QTest::newRow("odd geometry rounds down")
        << QRect(0, 0, 1001, 701) << QSize(100, 100) << QRect() << QPoint(334, 234) << QSize(333, 233);
    // Second screen to the right below a 40 px bar: centre (2559,531), box 426 x 328.
    QTest::newRow("second screen") << QRect(1920, 40, 1280, 984) << QSize(100, 100) << QRect() << QPoint(2346, 367)
                                   << QSize(426, 328);
    // Screen left of the primary: (-1280 + -1) / 2 truncates toward zero to -640.
    QTest::newRow("negative coordinates")
        << QRect(-1280, 0, 1280, 1024) << QSize(100, 100) << QRect() << QPoint(-853, 341) << QSize(426, 341);
}

void TestWindowPlacement::centeredRect()
{
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QRect, wanted);
    QFETCH(QPoint, position);
    QFETCH(QSize, box);

    const Placement::CenteredRect centred = Placement::centeredRect(available, frame, wanted);
    QCOMPARE(centred.position, position);
    QCOMPARE(centred.box, box);
}

void TestWindowPlacement::cascade_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("margins");
    QTest::addColumn<QList<QPoint>>("others");
    QTest::addColumn<QPoint>("position");

    // 1200 x 900 with a 300 x 200 frame: the centred spot is (399,299), the hit area
    // (394,294)-(403,303), and a lone window lands one pixel up and left of the spot.
    const QRect desk(0, 0, 1200, 900);
    const QSize frame(300, 200);
    const QSize none(-1, -1);
    const QSize decoration(8, 30);
    QTest::newRow("first window") << desk << frame << none << QList<QPoint>() << QPoint(398, 298);
    QTest::newRow("second window moves 20 px")
        << desk << frame << decoration << QList<QPoint> {{398, 298}} << QPoint(418, 318);
    QTest::newRow("third window moves 40 px")
        << desk << frame << decoration << QList<QPoint> {{398, 298}, {418, 318}} << QPoint(438, 338);
    QTest::newRow("order of the others does not matter")
        << desk << frame << decoration << QList<QPoint> {{418, 318}, {398, 298}} << QPoint(438, 338);
    QTest::newRow("gap in the cascade is filled")
        << desk << frame << decoration << QList<QPoint> {{398, 298}, {438, 338}} << QPoint(418, 318);
    QTest::newRow("same position twice counts once")
        << desk << frame << decoration << QList<QPoint> {{398, 298}, {398, 298}} << QPoint(418, 318);

    // The hit area is -5..+4 around the spot.
    QTest::newRow("hit at -5") << desk << frame << decoration << QList<QPoint> {{394, 294}} << QPoint(418, 318);
    QTest::newRow("miss at -6") << desk << frame << decoration << QList<QPoint> {{393, 298}} << QPoint(398, 298);
    QTest::newRow("hit at +4") << desk << frame << decoration << QList<QPoint> {{403, 303}} << QPoint(418, 318);
    QTest::newRow("miss at +5") << desk << frame << decoration << QList<QPoint> {{398, 304}} << QPoint(398, 298);
    QTest::newRow("far away window") << desk << frame << decoration << QList<QPoint> {{0, 0}, {900, 600}}
                                     << QPoint(398, 298);

    // 300 x 1000 with a 100 x 100 frame: box 100 x 333 at (99,333). After five shifts the box
    // ends at x 298 (inside, not touching 299); the sixth crosses the right edge only, so the
    // cascade starts again at (20,20) and lands at (19,19).
    const QRect narrow(0, 0, 300, 1000);
    const QSize square(100, 100);
    const QSize flat(0, 0);
    QList<QPoint> column;
    for (int step = 0; step < 6; ++step)
        column.append(QPoint(98 + 20 * step, 332 + 20 * step));
    QTest::newRow("right edge restarts at 20,20") << narrow << square << flat << column << QPoint(19, 19);
    QList<QPoint> columnAndCorner = column;
    columnAndCorner.append(QPoint(19, 19));
    QTest::newRow("restart spot taken moves on from there")
        << narrow << square << flat << columnAndCorner << QPoint(39, 39);
    QList<QPoint> fiveOnly = column.mid(0, 5);
    QTest::newRow("touching room stays in cascade") << narrow << square << flat << fiveOnly << QPoint(198, 432);

    // 1000 x 300: the bottom edge is crossed first; x from the column offset, y from the row offset.
    const QRect wide(0, 0, 1000, 300);
    QList<QPoint> row;
    for (int step = 0; step < 6; ++step)
        row.append(QPoint(332 + 20 * step, 98 + 20 * step));
    QTest::newRow("bottom edge restarts at 20,20") << wide << square << flat << row << QPoint(19, 19);

    // 300 x 300: both edges at once; the row offset has grown by the time y is taken.
    const QRect small(0, 0, 300, 300);
    QList<QPoint> diagonal;
    for (int step = 0; step < 6; ++step)
        diagonal.append(QPoint(98 + 20 * step, 98 + 20 * step));
    QTest::newRow("both edges") << small << square << flat << diagonal << QPoint(19, 39);

    // The same rules on a screen right of the primary, below a bar.
    const QRect second(1920, 40, 300, 1000);
    QList<QPoint> secondColumn;
    for (int step = 0; step < 6; ++step)
        secondColumn.append(QPoint(2018 + 20 * step, 372 + 20 * step));
    QTest::newRow("second screen first window") << second << square << none << QList<QPoint>() << QPoint(2018, 372);
    QTest::newRow("second screen restart") << second << square << flat << secondColumn << QPoint(1939, 59);
}

void TestWindowPlacement::cascade()
{
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QSize, margins);
    QFETCH(QList<QPoint>, others);
    QFETCH(QPoint, position);

    QCOMPARE(Placement::cascadePosition(available, frame, margins, others), position);
}

void TestWindowPlacement::keepOnScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("wantedClient");
    QTest::addColumn<std::optional<QPoint>>("position");

    // Frames carry 10 x 30 of decoration around a 300 x 200 client.
    const QRect desk(0, 0, 1200, 900);
    const QSize client(300, 200);
    QTest::newRow("fits") << desk << QRect(100, 100, 310, 230) << client << std::optional<QPoint>();
    // A frame of the screen's size is left alone wherever it stands.
    QTest::newRow("exactly the screen") << desk << QRect(0, 0, 1200, 900) << client << std::optional<QPoint>();
    QTest::newRow("screen size shifted") << desk << QRect(10, 10, 1200, 900) << client << std::optional<QPoint>();
    // Right edge 1199 = the screen's last column: not inside, but nothing to correct.
    QTest::newRow("touching the right edge")
        << desk << QRect(890, 100, 310, 230) << client << std::optional<QPoint>(QPoint(890, 100));
    QTest::newRow("one pixel over the right edge")
        << desk << QRect(891, 100, 310, 230) << client << std::optional<QPoint>(QPoint(885, 100));
    QTest::newRow("over the bottom edge")
        << desk << QRect(100, 800, 310, 230) << client << std::optional<QPoint>(QPoint(100, 665));
    QTest::newRow("left of the screen") << desk << QRect(-1, 100, 310, 230) << client
                                        << std::optional<QPoint>(QPoint(5, 100));
    QTest::newRow("above the screen") << desk << QRect(100, -40, 310, 230) << client
                                      << std::optional<QPoint>(QPoint(100, 5));
    QTest::newRow("left wins over right")
        << desk << QRect(-10, 100, 1300, 230) << client << std::optional<QPoint>(QPoint(5, 100));
    // Growing from 300 x 200 to 600 x 400 at (800,600): the new frame would end at (1409,1029).
    QTest::newRow("growing client") << desk << QRect(800, 600, 310, 230) << QSize(600, 400)
                                    << std::optional<QPoint>(QPoint(585, 465));
    QTest::newRow("shrinking client fits")
        << desk << QRect(1000, 100, 310, 230) << QSize(100, 100) << std::optional<QPoint>();
    const QRect second(1920, 40, 1280, 984);
    QTest::newRow("second screen left edge")
        << second << QRect(1900, 100, 310, 230) << client << std::optional<QPoint>(QPoint(1925, 100));
    QTest::newRow("second screen under the bar")
        << second << QRect(2000, 39, 310, 230) << client << std::optional<QPoint>(QPoint(2000, 45));
}

void TestWindowPlacement::keepOnScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, frame);
    QFETCH(QSize, wantedClient);
    QFETCH(std::optional<QPoint>, position);

    const auto moved = Placement::keepOnScreen(available, frame, QSize(300, 200), wantedClient);
    QCOMPARE(moved.has_value(), position.has_value());
    if (position)
        QCOMPARE(*moved, *position);
}

void TestWindowPlacement::restoreGeometry_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<std::optional<QPoint>>("position");
    QTest::addColumn<std::optional<QSize>>("size");

    // Primary 1920 x 1040 (centre (959,519), thirds 640 x 346), a second screen to its right.
    const QList<QRect> two {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
    using P = std::optional<QPoint>;
    using S = std::optional<QSize>;
    QTest::newRow("on the primary") << two << QRect(100, 100, 800, 600) << P(QPoint(100, 100)) << S(QSize(800, 600));
    QTest::newRow("on the second") << two << QRect(2000, 50, 800, 600) << P(QPoint(2000, 50)) << S(QSize(800, 600));
    QTest::newRow("last pixel inside") << two << QRect(1119, 100, 800, 600) << P(QPoint(1119, 100))
                                       << S(QSize(800, 600));
    // Touching the edge is not inside: centred on the primary at the stored size.
    QTest::newRow("touching the edge") << two << QRect(1120, 100, 800, 600) << P(QPoint(559, 219))
                                       << S(QSize(800, 600));
    QTest::newRow("across two screens") << two << QRect(1800, 100, 400, 300) << P(QPoint(639, 346))
                                        << S(QSize(400, 300));
    QTest::newRow("no longer connected") << two << QRect(5000, 5000, 800, 600) << P(QPoint(559, 219))
                                         << S(QSize(800, 600));
    QTest::newRow("too big to fit") << two << QRect(5000, 5000, 3000, 2000) << P(QPoint(-541, -481)) << S();
    QTest::newRow("nothing stored") << two << QRect() << P(QPoint(639, 346)) << S();
    // A screen left of the origin contains (0,0); that position is not applied.
    const QList<QRect> around {QRect(-1280, -200, 2560, 1400)};
    QTest::newRow("origin keeps position") << around << QRect(0, 0, 800, 600) << P() << S(QSize(800, 600));
}

void TestWindowPlacement::restoreGeometry()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, stored);
    QFETCH(std::optional<QPoint>, position);
    QFETCH(std::optional<QSize>, size);

    const Placement::Restored restored = Placement::restoreGeometry(screens, screens.first(), QSize(300, 200), stored);
    QCOMPARE(restored.position.has_value(), position.has_value());
    if (position)
        QCOMPARE(*restored.position, *position);
    QCOMPARE(restored.size.has_value(), size.has_value());
    if (size)
        QCOMPARE(*restored.size, *size);
}

void TestWindowPlacement::besideFrame_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("room on the right") << QRect(0, 0, 1280, 1024) << QRect(100, 50, 400, 600) << 250 << QPoint(500, 50);
    // Right edge at 1100: 1101 + 250 passes 1280, so the window goes left of the main window.
    QTest::newRow("near the right edge goes left")
        << QRect(0, 0, 1280, 1024) << QRect(700, 50, 401, 600) << 250 << QPoint(450, 50);
    QTest::newRow("exactly fits on the right")
        << QRect(0, 0, 1280, 1024) << QRect(600, 0, 430, 600) << 250 << QPoint(1030, 0);
    // A second screen to the right: its edges count, not the width alone.
    QTest::newRow("second screen, room on the right")
        << QRect(1280, 0, 1920, 1080) << QRect(1400, 100, 400, 600) << 250 << QPoint(1800, 100);
    QTest::newRow("second screen, near its right edge")
        << QRect(1280, 0, 1920, 1080) << QRect(2700, 100, 400, 600) << 250 << QPoint(2450, 100);
    // A panel on the left: going left of a main window at the edge stays right of the panel.
    QTest::newRow("panel on the left") << QRect(64, 0, 1216, 1024) << QRect(70, 30, 1200, 600) << 250 << QPoint(64, 30);
    // A panel on top: a main window above the available area stays below the panel.
    QTest::newRow("panel on top") << QRect(0, 32, 1280, 992) << QRect(100, 0, 400, 600) << 250 << QPoint(500, 32);
}

void TestWindowPlacement::besideFrame()
{
    QFETCH(QRect, available);
    QFETCH(QRect, mainFrame);
    QFETCH(int, width);
    QFETCH(QPoint, position);
    QCOMPARE(
        Utils::WindowPlacement::besideFrame(available, mainFrame.left(), mainFrame.top(), mainFrame.right(), width),
        position);
}

void TestWindowPlacement::clampToAvailable_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("inside stays") << QRect(0, 0, 1280, 1024) << QPoint(100, 100) << 250 << 520 << QPoint(100, 100);
    QTest::newRow("left of the screen") << QRect(0, 0, 1280, 1024) << QPoint(-40, 100) << 250 << 156 << QPoint(0, 100);
    QTest::newRow("past the right edge") << QRect(0, 0, 1280, 1024) << QPoint(1200, 100) << 250 << 156
                                         << QPoint(1030, 100);
    QTest::newRow("past the bottom") << QRect(0, 0, 1280, 1024) << QPoint(100, 700) << 250 << 520 << QPoint(100, 504);
    QTest::newRow("second screen, past its right edge")
        << QRect(1280, 0, 1920, 1080) << QPoint(3100, 100) << 250 << 156 << QPoint(2950, 100);
    QTest::newRow("second screen, on the first")
        << QRect(1280, 0, 1920, 1080) << QPoint(1000, 100) << 250 << 156 << QPoint(1280, 100);
    QTest::newRow("panel on the left") << QRect(64, 0, 1216, 1024) << QPoint(10, 10) << 250 << 156 << QPoint(64, 10);
    QTest::newRow("panel on top") << QRect(0, 32, 1280, 992) << QPoint(10, 0) << 250 << 156 << QPoint(10, 32);
    QTest::newRow("screen below another")
        << QRect(0, 1024, 1280, 1024) << QPoint(0, 1900) << 250 << 520 << QPoint(0, 1528);
    QTest::newRow("taller than the screen keeps the top")
        << QRect(0, 32, 1280, 400) << QPoint(0, 100) << 250 << 520 << QPoint(0, 32);
}

void TestWindowPlacement::clampToAvailable()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, wanted);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QPoint, position);
    QCOMPARE(Utils::WindowPlacement::clampToAvailable(available, wanted, width, height), position);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)

#include "tst_window_placement.moc"
