/*
 * Checks that registered windows are asked to close on signing out and are deleted at session end,
 * and that the static helpers place, restore, raise and activate windows. registerWindow ties a
 * top-level window to the signals closeWindows and deleteWindows, which cbSigningOut and
 * cbSessionClosed emit. Deletion is deferred, so the tests look at a window first, then call
 * runDeferredDeletes and look at its QPointer. Expected positions are worked out from the primary
 * screen's available geometry, not fixed to one screen size. After each test no top-level widget
 * may be left.
 */
#include "Utils/windowing/window_manager.h"
#include "Utils/windowing/window_placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

using Utils::WindowManager;

namespace {

// A top-level window that accepts or refuses to close, as a dialog with unsaved input would.
class ProbeWindow : public QWidget
{
public:
    explicit ProbeWindow(bool acceptsClose)
        : m_AcceptsClose(acceptsClose)
    {
    }
    // Counts close events; a deletion sends none, so 0 tells a deleted window from one that was
    // asked to close.
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        // A refused event makes QWidget::close() leave the window visible; an accepted one hides
        // it.
        event->setAccepted(m_AcceptsClose);
    }

private:
    bool m_AcceptsClose;
};

// The tests run outside a running event loop, where processEvents() alone would leave
// deleteLater() requests waiting, so these events are sent by name.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets a test count the registry's connections.
class InspectableRegistry : public WindowManager
{
public:
    using QObject::receivers;
};

} // namespace

// Two window classes of the same kind ("QML::" does not count) and one of another kind.
class CascadeProbe : public QWidget
{
    Q_OBJECT
};
namespace QML {
// Q_OBJECT gives the class its own meta-object name, here "QML::CascadeProbe"; without it
// className() would answer "QWidget".
class CascadeProbe : public QWidget
{
    Q_OBJECT
};
} // namespace QML
class OtherProbe : public QWidget
{
    Q_OBJECT
};

class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void slotsEmitTheirSignal_data();
    void slotsEmitTheirSignal();
    void registeredWindows_data();
    void registeredWindows();
    void refusingWindowSurvivesSignOutUntilSessionEnd();
    void deleteOnCloseWindowGoesOnSignOut();
    void childWidgetIsNotRegistered();
    void deletedWindowLeavesNoConnection();
    void noApplicationMeansNoInstance();
    void instanceIsTheRegistrySetWhileItLives();
    void alwaysOnTopFollowsTheQuery();

    void availableGeometryFallsBackToPrimary();
    void centerWindowMovesToCentredSpot();
    void cascadeOpensSecondWindowOfKindLower();
    void cascadeIgnoresOtherKinds();
    void windowPositionsHandsBackMargins();
    void restoreGeometryOnScreen();
    void restoreGeometryOffScreenCentres();
    void keepWindowOnScreen();
    void keepWindowOnScreenIgnoresHiddenWindow();
    void forceRaise();
    void activateWindow();
    void nullWindowsAreIgnored();

private:
    static QRect primaryGeometry() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

void TestWindowManager::cleanup()
{
    // Pending deletions come first, or windows already on their way out would count as leaks. A
    // leaked window could also be taken for a sibling by a later cascade test.
    runDeferredDeletes();
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

void TestWindowManager::slotsEmitTheirSignal_data()
{
    QTest::addColumn<bool>("sessionClosed");
    QTest::addColumn<int>("closes");
    QTest::addColumn<int>("deletes");

    QTest::newRow("signing out closes") << false << 1 << 0;
    QTest::newRow("session end deletes") << true << 0 << 1;
}

void TestWindowManager::slotsEmitTheirSignal()
{
    QFETCH(bool, sessionClosed);
    QFETCH(int, closes);
    QFETCH(int, deletes);

    WindowManager registry;
    QSignalSpy closeSpy(&registry, &WindowManager::closeWindows);
    QSignalSpy deleteSpy(&registry, &WindowManager::deleteWindows);
    if (sessionClosed)
        registry.cbSessionClosed();
    else
        registry.cbSigningOut();
    QCOMPARE(closeSpy.count(), closes);
    QCOMPARE(deleteSpy.count(), deletes);
}

void TestWindowManager::registeredWindows_data()
{
    QTest::addColumn<bool>("acceptsClose");
    QTest::addColumn<bool>("sessionClosed");
    QTest::addColumn<int>("closeRequests");
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("sign-out closes") << true << false << 1 << false << false;
    QTest::newRow("sign-out asks, window refuses") << false << false << 1 << true << false;
    // visibleAfter is read before the deferred deletion runs, so a window can be visible in this
    // column and still be deleted in the next. The close count of 0 shows that session end does
    // not ask the window.
    QTest::newRow("session end deletes") << true << true << 0 << true << true;
    QTest::newRow("session end deletes a refusing window") << false << true << 0 << true << true;
}

void TestWindowManager::registeredWindows()
{
    QFETCH(bool, acceptsClose);
    QFETCH(bool, sessionClosed);
    QFETCH(int, closeRequests);
    QFETCH(bool, visibleAfter);
    QFETCH(bool, deleted);

    WindowManager registry;
    auto* window = new ProbeWindow(acceptsClose);
    QPointer<ProbeWindow> guard(window);
    window->show();
    registry.registerWindow(window);

    if (sessionClosed)
        registry.cbSessionClosed();
    else
        registry.cbSigningOut();

    // The raw pointer is used just below, so the window has to be alive here in every row, the
    // deleted ones included.
    QVERIFY(guard);
    QCOMPARE(window->closeRequests, closeRequests);
    QCOMPARE(window->isVisible(), visibleAfter);
    // Deletion waits for the event loop.
    runDeferredDeletes();
    QCOMPARE(guard.isNull(), deleted);
    // Frees the window in the rows where it survives; where it is gone the guard holds null and
    // delete does nothing.
    delete guard.data();
}

void TestWindowManager::refusingWindowSurvivesSignOutUntilSessionEnd()
{
    WindowManager registry;
    QPointer<ProbeWindow> refusing(new ProbeWindow(false));
    QPointer<ProbeWindow> accepting(new ProbeWindow(true));
    refusing->show();
    accepting->show();
    registry.registerWindow(refusing);
    registry.registerWindow(accepting);

    registry.cbSigningOut();
    runDeferredDeletes();
    QVERIFY(refusing && refusing->isVisible());
    // Closing merely hid this window, so it is still registered and session end has to delete it
    // as well.
    QVERIFY(accepting && !accepting->isVisible());

    registry.cbSessionClosed();
    runDeferredDeletes();
    QVERIFY(!refusing);
    QVERIFY(!accepting);
}

void TestWindowManager::deleteOnCloseWindowGoesOnSignOut()
{
    WindowManager registry;
    QPointer<QWidget> window(new QWidget);
    // With this attribute an accepted close also queues the deletion, so the window goes at
    // sign-out without waiting for session end.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    registry.registerWindow(window);

    registry.cbSigningOut();
    runDeferredDeletes();
    QVERIFY(!window);
}

void TestWindowManager::childWidgetIsNotRegistered()
{
    WindowManager registry;
    auto parent = std::make_unique<QWidget>();
    QPointer<ProbeWindow> child(new ProbeWindow(true));
    // Having a parent, the probe is no longer a top-level window, and the parent owns it. Session
    // end must not delete it from inside a window that is still in use.
    child->setParent(parent.get());
    parent->show();
    registry.registerWindow(child);

    registry.cbSigningOut();
    registry.cbSessionClosed();
    runDeferredDeletes();
    QVERIFY(child);
    QCOMPARE(child->closeRequests, 0);
    QVERIFY(child->isVisible());
}

void TestWindowManager::deletedWindowLeavesNoConnection()
{
    // QObject::receivers is protected; this subclass opens it to the test.
    InspectableRegistry registry;
    auto* window = new ProbeWindow(true);
    registry.registerWindow(window);
    QCOMPARE(registry.receivers(SIGNAL(closeWindows())), 1);
    QCOMPARE(registry.receivers(SIGNAL(deleteWindows())), 1);
    delete window;
    // Qt drops an object's connections when it is destroyed, so the two signals sent below reach
    // no freed window.
    QCOMPARE(registry.receivers(SIGNAL(closeWindows())), 0);
    QCOMPARE(registry.receivers(SIGNAL(deleteWindows())), 0);
    registry.cbSigningOut();
    registry.cbSessionClosed();
}

void TestWindowManager::noApplicationMeansNoInstance()
{
    // Only a QApplication runs here; windows then have no registry to reach.
    QCOMPARE(WindowManager::instance(), nullptr);
}

void TestWindowManager::instanceIsTheRegistrySetWhileItLives()
{
    auto registry = std::make_unique<WindowManager>();
    // A second registry, made later, shows that setInstance decides which one is the instance, not
    // the order of construction.
    WindowManager other;
    WindowManager::setInstance(registry.get());
    QCOMPARE(WindowManager::instance(), registry.get());
    registry.reset();
    // A registry that goes leaves no dangling instance behind.
    QCOMPARE(WindowManager::instance(), nullptr);
    WindowManager::setInstance(&other);
    QCOMPARE(WindowManager::instance(), &other);
    WindowManager::setInstance(nullptr);
    QCOMPARE(WindowManager::instance(), nullptr);
}

void TestWindowManager::alwaysOnTopFollowsTheQuery()
{
    WindowManager registry;
    // With no query set the answer is false.
    QVERIFY(!registry.isAlwaysOnTop());
    bool pinned = true;
    registry.setAlwaysOnTopQuery([&pinned] { return pinned; });
    QVERIFY(registry.isAlwaysOnTop());
    // The lambda captures pinned by reference, so the changed answer shows that the query is asked
    // at each call and its result is not kept.
    pinned = false;
    QVERIFY(!registry.isAlwaysOnTop());
}

void TestWindowManager::availableGeometryFallsBackToPrimary()
{
    // Neither a screen index nor the -1 of a failed indexOf, so a match below proves that the
    // value was written.
    int screen = -2;
    const QRect geometry = WindowManager::availableGeometry(&screen);
    QCOMPARE(screen, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    QCOMPARE(geometry, primaryGeometry());
    QVERIFY(!geometry.isEmpty());
}

void TestWindowManager::centerWindowMovesToCentredSpot()
{
    QWidget window;
    window.resize(120, 90);
    const QSize size = window.size();
    WindowManager::centerWindow(&window);
    // On a 1200 x 900 screen a frame smaller than a third is centred as a 400 x 300 box: the
    // centre (599,449) less half the box gives (399,299). The window therefore sits up and left of
    // the true middle.
    const auto centred = Utils::WindowPlacement::centeredRect(primaryGeometry(), window.frameGeometry().size());
    QCOMPARE(window.pos(), centred.position);
    // Only the position changes, not the size.
    QCOMPARE(window.size(), size);
}

void TestWindowManager::cascadeOpensSecondWindowOfKindLower()
{
    CascadeProbe first;
    first.resize(200, 150);
    WindowManager::positionCascadingWindow(&first);
    const auto centred = Utils::WindowPlacement::centeredRect(primaryGeometry(), first.frameGeometry().size());
    // On a 1200 x 900 screen the centred spot is (399,299), so the three windows land at
    // (398,298), (418,318) and (438,338). None of them is shown: hidden windows hold their place
    // in the cascade too, as long as they exist.
    QCOMPARE(first.pos(), centred.position - QPoint(1, 1));

    QML::CascadeProbe second;
    second.resize(200, 150);
    WindowManager::positionCascadingWindow(&second);
    QCOMPARE(second.pos(), first.pos() + QPoint(20, 20));

    CascadeProbe third;
    third.resize(200, 150);
    WindowManager::positionCascadingWindow(&third);
    QCOMPARE(third.pos(), first.pos() + QPoint(40, 40));
}

void TestWindowManager::cascadeIgnoresOtherKinds()
{
    CascadeProbe first;
    first.resize(200, 150);
    WindowManager::positionCascadingWindow(&first);

    OtherProbe other;
    other.resize(200, 150);
    WindowManager::positionCascadingWindow(&other);
    // Both windows share one spot, because a window of another kind does not push this one along.
    QCOMPARE(other.pos(), first.pos());
}

void TestWindowManager::windowPositionsHandsBackMargins()
{
    CascadeProbe self;
    CascadeProbe sibling;
    sibling.move(30, 40);
    OtherProbe stranger;
    stranger.move(50, 60);
    int screen = 0;
    // Fetches the index of the screen the probes are on, so that the lookup below finds the
    // sibling there.
    WindowManager::availableGeometry(&screen);

    // Negative values mean that the margins are not known yet; the call fills them in from the
    // sibling it finds.
    QSize margins(-1, -1);
    const QList<QPoint> positions = Utils::windowPositions(&self, screen, &margins);
    // The window asking and the one of another kind are both left out, which leaves the sibling
    // alone.
    QCOMPARE(positions, QList<QPoint> {QPoint(30, 40)});
    QCOMPARE(margins, sibling.frameGeometry().size() - sibling.size());

    // A known margin is kept.
    QSize known(3, 4);
    Utils::windowPositions(&self, screen, &known);
    QCOMPARE(known, QSize(3, 4));

    // Nothing on another screen; margins untouched.
    QSize untouched(-1, -1);
    QVERIFY(Utils::windowPositions(&self, screen + 1, &untouched).isEmpty());
    QCOMPARE(untouched, QSize(-1, -1));
}

void TestWindowManager::restoreGeometryOnScreen()
{
    const QRect available = primaryGeometry();
    // The size differs from the window's 300 x 200, so a restore that moved the window without
    // resizing it would fail.
    const QRect stored(available.topLeft() + QPoint(10, 20), QSize(150, 100));
    QWidget window;
    window.resize(300, 200);
    WindowManager::restoreGeometry(&window, stored);
    QCOMPARE(window.pos(), stored.topLeft());
    QCOMPARE(window.size(), stored.size());
}

void TestWindowManager::restoreGeometryOffScreenCentres()
{
    const QRect available = primaryGeometry();
    const QRect stored(available.right() + 1000, available.bottom() + 1000, 150, 100);
    QWidget window;
    window.resize(100, 80);
    WindowManager::restoreGeometry(&window, stored);
    // The stored size takes part in the centring along with the frame the window had before. On a
    // 1200 x 900 screen both are below a third, so the window goes to (399,299) and gets its
    // stored 150 x 100.
    const auto centred = Utils::WindowPlacement::centeredRect(available, QSize(100, 80), stored);
    QCOMPARE(window.pos(), centred.position);
    QCOMPARE(window.size(), stored.size());
    // The second argument asks for strictly inside, so a frame touching the screen's edge would
    // fail.
    QVERIFY(available.contains(window.frameGeometry(), true));
}

void TestWindowManager::keepWindowOnScreen()
{
    const QRect available = primaryGeometry();
    QWidget window;
    window.resize(200, 100);
    // Leaves room for a 200 px client but not for the 300 px one tried later.
    window.move(available.right() - 250, available.top() + 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Fits: stays.
    const QPoint before = window.pos();
    WindowManager::keepWindowOnScreen(&window, 200, 100);
    QCOMPARE(window.pos(), before);

    // Growing to 300 wide would cross the right edge: moved back, 5 px inside.
    WindowManager::keepWindowOnScreen(&window, 300, 100);
    const int decoration = window.frameGeometry().width() - window.width();
    // Without decoration on a 1200 px wide screen, the window starts at 949 and would end at 1248,
    // past the last column 1199. Moved to 895, it ends at 1194.
    QCOMPARE(window.frameGeometry().left() + decoration + 300 - 1, available.right() - 5);
    QCOMPARE(window.pos().y(), before.y());
}

void TestWindowManager::keepWindowOnScreenIgnoresHiddenWindow()
{
    const QRect available = primaryGeometry();
    QWidget window;
    window.resize(200, 100);
    const QPoint outside(available.right() + 50, available.top());
    window.move(outside);
    WindowManager::keepWindowOnScreen(&window, 200, 100);
    // The spot lies off the screen, yet a window that is not shown keeps it.
    QCOMPARE(window.pos(), outside);
}

void TestWindowManager::forceRaise()
{
    // No native window yet: nothing to raise.
    QWidget never;
    WindowManager::forceRaiseAllWindowsInFront(&never);
    QVERIFY(!never.isVisible());
    // The call must not create the native window either, which would leave a handle behind.
    QVERIFY(!never.windowHandle());

    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Minimized and then hidden, the window has two states to undo, and both are checked after the
    // call.
    window.showMinimized();
    window.hide();
    WindowManager::forceRaiseAllWindowsInFront(&window);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
}

void TestWindowManager::activateWindow()
{
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    WindowManager::activateWindow(&first);
    // The window system activates windows in its own time, so the check is retried. Switching to
    // one window and then back to the other keeps a window that was active already from passing as
    // a result.
    QTRY_COMPARE(QApplication::activeWindow(), &first);
    WindowManager::activateWindow(&second);
    QTRY_COMPARE(QApplication::activeWindow(), &second);
}

void TestWindowManager::nullWindowsAreIgnored()
{
    InspectableRegistry registry;
    registry.registerWindow(nullptr);
    // A null window must leave no connection behind. The static calls that follow return nothing
    // to compare, so they pass by coming back without a crash.
    QCOMPARE(registry.receivers(SIGNAL(closeWindows())), 0);
    WindowManager::centerWindow(nullptr);
    WindowManager::positionCascadingWindow(nullptr);
    WindowManager::restoreGeometry(nullptr, QRect(1, 1, 10, 10));
    WindowManager::keepWindowOnScreen(nullptr, 10, 10);
    WindowManager::activateWindow(nullptr);
    WindowManager::forceRaiseAllWindowsInFront(nullptr);
    QSize margins(-1, -1);
    QVERIFY(Utils::windowPositions(nullptr, 0, &margins).isEmpty());
}

QTEST_MAIN(TestWindowManager)

#include "tst_window_manager.moc"
