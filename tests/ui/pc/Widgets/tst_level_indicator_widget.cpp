#include "Widgets/level_indicator_widget.h"

#include <QtTest>

using Widgets::LevelIndicatorWidget;

namespace {

// The coloured runs of one row of the bar as drawn, each as its colour's letter and first column:
// "g0 g5 y70 r90".
QString drawnRuns(LevelIndicatorWidget& bar)
{
    const QImage image = bar.grab().toImage();
    const int y = image.height() / 2;
    QStringList runs;
    QChar previous;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        QChar colour;
        if (pixel == QColor(Qt::darkGreen))
            colour = QLatin1Char('g');
        else if (pixel == QColor(Qt::yellow))
            colour = QLatin1Char('y');
        else if (pixel == QColor(Qt::red))
            colour = QLatin1Char('r');
        if (!colour.isNull() && colour != previous)
            runs.append(colour + QString::number(x));
        previous = colour;
    }
    return runs.join(QLatin1Char(' '));
}

// Segments of one colour every 5 pixels from first to last.
QStringList segments(char colour, int first, int last)
{
    QStringList result;
    for (int x = first; x <= last; x += 5)
        result.append(QLatin1Char(colour) + QString::number(x));
    return result;
}

} // namespace

// The microphone level bar: how long its green, yellow and red runs are for a level, and the
// 3-pixel segments every 5 pixels that it draws for them.
class TestLevelIndicatorWidget : public QObject
{
    Q_OBJECT

private slots:
    void segments_data();
    void segments();
    void limitOfZeroLeavesTheBar();
    void emptyBeforeAnyLevel();
};

void TestLevelIndicatorWidget::segments_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<long>("level"); // against the limit 32768; -1: the fraction below instead
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("red");
    QTest::addColumn<QStringList>("runs");

    QTest::newRow("half") << 100 << 16384L << 0.0 << 50 << 0 << 0 << ::segments('g', 0, 45);
    // 1.0 - 0.9 is just below 0.1 in double arithmetic.
    QTest::newRow("full, 100 px") << 100 << 32768L << 0.0 << 70 << 20 << 9
                                  << ::segments('g', 0, 65) + ::segments('y', 70, 85) + ::segments('r', 90, 95);
    QTest::newRow("full, 75 px") << 75 << 32768L << 0.0 << 52 << 15 << 7
                                 << ::segments('g', 0, 50) + ::segments('y', 52, 62) + ::segments('r', 67, 72);
    QTest::newRow("exactly 0.7") << 100 << -1L << 0.7 << 70 << 0 << 0 << ::segments('g', 0, 65);
    QTest::newRow("exactly 0.9") << 100 << -1L << 0.9 << 70 << 20 << 0
                                 << ::segments('g', 0, 65) + ::segments('y', 70, 85);
    // Beyond the limit the red run is longer than the bar; what does not fit is not drawn.
    QTest::newRow("twice the limit") << 100 << 65536L << 0.0 << 70 << 20 << 110
                                     << ::segments('g', 0, 65) + ::segments('y', 70, 85) + ::segments('r', 90, 95);
    QTest::newRow("silence") << 100 << 0L << 0.0 << 0 << 0 << 0 << QStringList();
}

void TestLevelIndicatorWidget::segments()
{
    QFETCH(int, width);
    QFETCH(long, level);
    QFETCH(double, fraction);
    QFETCH(int, green);
    QFETCH(int, yellow);
    QFETCH(int, red);
    QFETCH(QStringList, runs);

    LevelIndicatorWidget bar;
    bar.resize(width, 10);
    if (level >= 0) {
        bar.onSignalLimitAbsChanged(32768);
        bar.onSignalLevelAbsChanged(level);
    } else {
        bar.onSignalLevelNormChanged(fraction);
    }
    QCOMPARE(bar.greenLength(), green);
    QCOMPARE(bar.yellowLength(), yellow);
    QCOMPARE(bar.redLength(), red);
    QCOMPARE(drawnRuns(bar), runs.join(QLatin1Char(' ')));
}

void TestLevelIndicatorWidget::limitOfZeroLeavesTheBar()
{
    LevelIndicatorWidget bar;
    bar.resize(100, 10);
    bar.onSignalLimitAbsChanged(32768);
    bar.onSignalLevelAbsChanged(32768);
    const QString drawn = drawnRuns(bar);

    bar.onSignalLimitAbsChanged(0);
    bar.onSignalLevelAbsChanged(100);
    QCOMPARE(bar.greenLength(), 70);
    QCOMPARE(bar.redLength(), 9);
    QCOMPARE(drawnRuns(bar), drawn);

    // A limit again measures the level kept meanwhile against it.
    bar.onSignalLimitAbsChanged(200);
    QCOMPARE(bar.greenLength(), 50);
    QCOMPARE(bar.yellowLength(), 0);
    QCOMPARE(bar.redLength(), 0);
}

void TestLevelIndicatorWidget::emptyBeforeAnyLevel()
{
    LevelIndicatorWidget bar;
    bar.resize(75, 10);
    QCOMPARE(drawnRuns(bar), QString());
    // The default limit is 100.
    bar.onSignalLevelAbsChanged(100);
    QCOMPARE(bar.greenLength(), 52);
    QCOMPARE(bar.redLength(), 7);
}

QTEST_MAIN(TestLevelIndicatorWidget)
#include "tst_level_indicator_widget.moc"
