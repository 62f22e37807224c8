/*
 * Exercises WindowActivation on real top-level windows: changing stay-on-top must leave the rest
 * of a window alone, and forcing activation must bring it forward from three starting states. Each
 * slot ending in _data fills rows that Qt Test feeds one at a time to the slot named without that
 * ending. Both calls are also handed a child button, where the effect is expected on the window
 * around it. The tests wait for windows to be exposed or active, so they need a platform that
 * reports both.
 */
#include "os/window_activation.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <QtTest>

using Os::WindowActivation;

class TestWindowActivation : public QObject
{
    Q_OBJECT

private slots:
    void stayOnTopKeepsTheWindow_data();
    void stayOnTopKeepsTheWindow();
    void stayOnTopThroughAChild();
    void forceActivate_data();
    void forceActivate();
};

void TestWindowActivation::stayOnTopKeepsTheWindow_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("created");
    QTest::addColumn<int>("otherFlags");

    const int frameless = int(Qt::FramelessWindowHint);
    const int tool = int(Qt::Tool | Qt::WindowCloseButtonHint);
    QTest::newRow("shown") << true << true << 0;
    QTest::newRow("shown frameless") << true << true << frameless;
    QTest::newRow("shown tool") << true << true << tool;
    // Here the native window already exists although the widget is hidden, so the handle is
    // checked too. In the next row created is false, and only the widget's own state is compared.
    QTest::newRow("hidden after being shown") << false << true << 0;
    QTest::newRow("never shown") << false << false << frameless;
}

void TestWindowActivation::stayOnTopKeepsTheWindow()
{
    QFETCH(bool, shown);
    QFETCH(bool, created);
    QFETCH(int, otherFlags);

    QWidget window(nullptr, Qt::WindowFlags(otherFlags) | Qt::Window);
    // Read back from the widget instead of reusing otherFlags, because Qt may add title bar and
    // button hints of its own to a top-level window.
    const Qt::WindowFlags initial = window.windowFlags();
    QVERIFY(!initial.testFlag(Qt::WindowStaysOnTopHint));
    window.setGeometry(120, 90, 320, 240);
    if (created) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!shown)
            window.hide();
    }
    const QRect geometry = window.geometry();

    // The repeated true checks that setting the same state twice changes nothing; the later values
    // cross each direction twice, so a flag lost on the way back would show.
    for (const bool onTop : {true, true, false, true, false}) {
        WindowActivation::setStayOnTop(&window, onTop);
        QApplication::processEvents();
        const Qt::WindowFlags expected = onTop ? initial | Qt::WindowStaysOnTopHint : initial;
        QCOMPARE(window.windowFlags(), expected);
        // QWidget::setWindowFlags() hides a visible widget, so a plain flag change would fail here
        // for the shown rows.
        QCOMPARE(window.isVisible(), shown);
        QCOMPARE(window.geometry(), geometry);
        if (created) {
            QVERIFY(window.windowHandle());
            QCOMPARE(window.windowHandle()->flags(), expected);
            QCOMPARE(window.windowHandle()->isVisible(), shown);
        }
    }

    // A window that was never shown shows with the flag it was given.
    WindowActivation::setStayOnTop(&window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestWindowActivation::stayOnTopThroughAChild()
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Pin"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    WindowActivation::setStayOnTop(button, true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!button->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());

    // Null widgets are ignored, and leave the window as it is.
    WindowActivation::setStayOnTop(nullptr, false);
    WindowActivation::forceActivate(nullptr);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
}

void TestWindowActivation::forceActivate_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("behind another window") << "behind";
}

void TestWindowActivation::forceActivate()
{
    QFETCH(QString, state);
    QWidget other;
    other.setGeometry(300, 300, 200, 150);
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    auto* button = new QPushButton(QStringLiteral("Focus"), &window);

    if (state == QLatin1String("minimised")) {
        window.showMinimized();
        QVERIFY(window.isMinimized());
    } else if (state == QLatin1String("behind")) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The other window takes the activation first; otherwise the window under test might already
    // be active and the call would prove nothing. In the "hidden" row neither branch above ran, so
    // the window has not been shown at all yet.
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    WindowActivation::forceActivate(button);

    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::activeWindow(), &window);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QVERIFY(other.isVisible());
}

QTEST_MAIN(TestWindowActivation)
#include "tst_window_activation.moc"
