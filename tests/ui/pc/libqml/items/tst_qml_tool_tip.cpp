/*
 * Tests the tool tip item and the separate window it opens: the delay before showing, the place
 * beside the cursor, the text's look, the time it stays up and the ways it is hidden. One timer
 * leads to showing and another to hiding, and the tests read their state and interval directly
 * instead of sitting through long waits. Placement is checked twice, as plain arithmetic on
 * made-up screen areas and with a real window in the corner of the primary screen. Every test
 * starts with a new scene and the cursor at a known point.
 */
#include "libqml/items/qml_tool_tip.h"
#include "libqml/items/tool_tip_view.h"
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QCursor>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// showDefault passes the text alone, so the call from QML has to fill in the default delay and
// display time.
const QByteArray Scene = "import QtQuick 2.15\n"
                         "import Zelvana 1.0 as Z\n"
                         "Item { width: 200; height: 100\n"
                         "  Z.ToolTip { id: tip; objectName: \"tip\" }\n"
                         "  function showDefault(text) { tip.showToolTip(text) }\n"
                         "}\n";

// Where the window is expected to be after hiding: far off any usual screen, besides being
// invisible.
const QPoint Away(-10000, -10000);

} // namespace

class TstQmlToolTip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsNearTheCursorAfterTheDelay();
    void contentIsPlainTextInTheStyle();
    void displayTime_data();
    void displayTime();
    void hidesWhenItsTimeIsUp();
    void emptyTextOrHideHidesAtOnce();
    void placementStaysOnTheScreen_data();
    void placementStaysOnTheScreen();

private:
    QML::QmlToolTip* tip() const { return qobject_cast<QML::QmlToolTip*>(m_Scene->item(QStringLiteral("tip"))); }
    QQuickItem* label() const;

    // Shared by all tests of the class, so a test that changes it has to put the defaults back.
    QML::Style m_Style;
    QScopedPointer<QmlScene> m_Scene;
};

void TstQmlToolTip::init()
{
    m_Scene.reset(new QmlScene);
    QVERIFY2(m_Scene->loadText(Scene), qPrintable(m_Scene->errors()));
    QVERIFY(tip());
    // The expected window position in the first test is counted from this point.
    QCursor::setPos(QPoint(100, 100));
}

void TstQmlToolTip::cleanup()
{
    m_Scene.reset();
}

// Finds the text item by object name inside the tip's own window. Null until that window exists
// and its content is loaded.
QQuickItem* TstQmlToolTip::label() const
{
    QML::ToolTipView* view = tip()->view();
    return view && view->rootObject() ? view->rootObject()->findChild<QQuickItem*>(QStringLiteral("toolTipText"))
                                      : nullptr;
}

void TstQmlToolTip::showsNearTheCursorAfterTheDelay()
{
    QML::QmlToolTip* item = tip();
    // QML calls it with the default delay.
    QVERIFY(QMetaObject::invokeMethod(m_Scene->root(), "showDefault", Q_ARG(QVariant, QStringLiteral("Hello"))));
    QML::ToolTipView* view = item->view();
    QVERIFY(view);
    // The text is already set while the window still waits for the show timer.
    QCOMPARE(view->text(), QStringLiteral("Hello"));
    QVERIFY(item->showTimer()->isActive());
    QCOMPARE(item->showTimer()->interval(), 500);
    QVERIFY(!view->isVisible());
    QCOMPARE(view->windowType(), Qt::ToolTip);

    QTRY_VERIFY(view->isVisible());
    // The cursor at (100, 100) plus 2 to the right and 21 down.
    QCOMPARE(view->pos(), QPoint(102, 121));
    QVERIFY(item->hideTimer()->isActive());

    // The window is as big as the box around the text.
    QQuickItem* text = label();
    QVERIFY(text);
    QQuickItem* box = view->rootObject();
    // The box adds 10 to the text's width and 4 to its height, margins of both sides together.
    QCOMPARE(QSizeF(box->width(), box->height()), QSizeF(text->width() + 10, text->height() + 4));
    QCOMPARE(view->size(), QSize(int(box->width()), int(box->height())));
}

// Names can hold markup characters, so tags and the ampersand must come out exactly as passed in.
void TstQmlToolTip::contentIsPlainTextInTheStyle()
{
    m_Style.setFontFamily(QStringLiteral("Verdana"));
    tip()->showToolTip(QStringLiteral("<b>Anna</b> & Bert"), 0);
    QQuickItem* text = label();
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("<b>Anna</b> & Bert"));
    QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText; the default is AutoText
    QCOMPARE(text->property("font").value<QFont>().pixelSize(), 11);
    QCOMPARE(text->property("font").value<QFont>().family(), QStringLiteral("Verdana"));
    QCOMPARE(text->property("color").value<QColor>(),
        QColor(m_Style.colors().value(QStringLiteral("whiteText")).toString()));
    // Undoes the font family set above, as the style outlives this test.
    m_Style.setDefaults();
}

// Without an own time the tip stays 10000 ms, plus 40 ms for each character beyond 100: 250
// characters give 10000 + 150 * 40 = 16000. A positive own time replaces this whatever the length;
// zero or a negative one counts as not given.
void TstQmlToolTip::displayTime_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("msecDisplayTime");
    QTest::addColumn<int>("shown");

    QTest::newRow("short") << 10 << 0 << 10000;
    QTest::newRow("100 characters") << 100 << 0 << 10000;
    QTest::newRow("101 characters") << 101 << 0 << 10040;
    QTest::newRow("250 characters") << 250 << 0 << 16000;
    QTest::newRow("own time") << 250 << 3000 << 3000;
    QTest::newRow("negative own time") << 10 << -5 << 10000;
}

void TstQmlToolTip::displayTime()
{
    QFETCH(int, length);
    QFETCH(int, msecDisplayTime);
    QFETCH(int, shown);

    QML::QmlToolTip* item = tip();
    item->showToolTip(QString(length, QLatin1Char('x')), 0, msecDisplayTime);
    QTRY_VERIFY(item->view()->isVisible());
    // The interval is compared instead of waiting for up to 16 seconds; hidesWhenItsTimeIsUp lets
    // a short one really run out.
    QVERIFY(item->hideTimer()->isActive());
    QCOMPARE(item->hideTimer()->interval(), shown);
}

void TstQmlToolTip::hidesWhenItsTimeIsUp()
{
    QML::QmlToolTip* item = tip();
    item->showToolTip(QStringLiteral("brief"), 0, 50);
    QTRY_VERIFY(item->view()->isVisible());
    QTRY_VERIFY(!item->view()->isVisible());
    QCOMPARE(item->view()->pos(), Away);
}

void TstQmlToolTip::emptyTextOrHideHidesAtOnce()
{
    QML::QmlToolTip* item = tip();
    item->showToolTip(QStringLiteral("shown"), 0);
    QTRY_VERIFY(item->view()->isVisible());
    // Called with the default delay, yet the checks follow without any wait: an empty text must
    // not go through the show timer.
    item->showToolTip(QString());
    QVERIFY(!item->view()->isVisible());
    QCOMPARE(item->view()->pos(), Away);
    QVERIFY(!item->hideTimer()->isActive());

    // A tip still waiting to show never comes up, whether hidden or emptied.
    item->showToolTip(QStringLiteral("pending"), 20);
    item->showToolTip(QString(), 20);
    QVERIFY(!item->showTimer()->isActive());
    item->showToolTip(QStringLiteral("pending"), 20);
    item->hideToolTip();
    QVERIFY(!item->showTimer()->isActive());
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(60);
    // The 60 ms waited are three times the 20 ms delay, so a timer left running would have shown
    // the window by now.
    QVERIFY(!item->view()->isVisible());
}

// The tip goes 2 right of and 21 below the cursor if it fits, otherwise to the other side by the
// same gap. At x = 698 it spans 700 to 799 and just fits; at 699 it flips to 699 - 2 - 100 = 597.
// Likewise y = 550 flips to 550 - 21 - 30 = 499. Each direction is decided on its own.
void TstQmlToolTip::placementStaysOnTheScreen_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");

    // A 100 x 30 tip on an area from (0, 0) to (799, 599).
    QTest::newRow("room everywhere") << QPoint(100, 100) << QPoint(102, 121);
    QTest::newRow("just fits right") << QPoint(698, 100) << QPoint(700, 121);
    QTest::newRow("right edge") << QPoint(699, 100) << QPoint(597, 121);
    QTest::newRow("just fits below") << QPoint(100, 549) << QPoint(102, 570);
    QTest::newRow("bottom edge") << QPoint(100, 550) << QPoint(102, 499);
    QTest::newRow("corner") << QPoint(780, 590) << QPoint(678, 539);
}

void TstQmlToolTip::placementStaysOnTheScreen()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);

    QCOMPARE(QML::QmlToolTip::placement(cursor, QSize(100, 30), QRect(0, 0, 800, 600)), expected);
    // Offset areas count from their own origin.
    QCOMPARE(QML::QmlToolTip::placement(cursor + QPoint(1000, 50), QSize(100, 30), QRect(1000, 50, 800, 600)),
        expected + QPoint(1000, 50));

    // The real tip against the screen's available area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // bottomRight() is the last pixel inside the area, so 3 pixels remain and the tip has to flip
    // both ways.
    QCursor::setPos(available.bottomRight() - QPoint(3, 3));
    QML::QmlToolTip* item = tip();
    item->showToolTip(QStringLiteral("corner"), 0);
    QTRY_VERIFY(item->view()->isVisible());
    const QRect shown = item->view()->geometry();
    // The real size depends on the font, so the test asks for containment and not for an exact
    // position.
    QVERIFY2(available.contains(shown),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
}

QTEST_MAIN(TstQmlToolTip)

#include "tst_qml_tool_tip.moc"
