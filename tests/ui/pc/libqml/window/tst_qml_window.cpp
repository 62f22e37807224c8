/*
 * Exercises QML::Window, the top-level widget that holds a QML::View, from loading a scene to
 * sizing, full screen, closing and menus. Most tests use TestWindow, whose size limits and close
 * answer are plain fields that a test sets before the call that reads them. Results are read from
 * the window, its view, the scene's root properties, signal spies and captured log messages.
 * Windows and menus delete themselves through deferred deletion, so tests deliver those events by
 * hand before checking that an object is gone. All windows share one engine, which is destroyed
 * after the last test.
 */
#include "libqml/utils/qml_helper.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"
#include "support/log_capture.h"
#include "support/marking_translator.h"

#include <QCloseEvent>
#include <QMenu>
#include <QQuickItem>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The sizes of these scenes matter to firstSizeFromScene: the root of ContextScene is 320 by 200,
// EmptyScene gives no size, and WidthOnlyScene gives a width of 250 alone.
const QString ContextScene = QStringLiteral("qrc:/test/window/ContextScene.qml");
const QString LanguageScene = QStringLiteral("qrc:/test/window/LanguageScene.qml");
const QString EmptyScene = QStringLiteral("qrc:/test/window/EmptyScene.qml");
const QString WidthOnlyScene = QStringLiteral("qrc:/test/window/WidthOnlyScene.qml");
const QString BrokenScene = QStringLiteral("qrc:/test/window/BrokenScene.qml");
const QString NonItemScene = QStringLiteral("qrc:/test/window/NonItemScene.qml");

// Has to match the logged text exactly. failedLoads expects it once when a load leaves the view
// without a root, and not at all when an earlier scene is still there.
const QString NoRootLog
    = QStringLiteral("m_DeclarativeView->rootObject() failed. Returning from failed assertion with return value");

// A window whose limits and close answer the test chooses.
class TestWindow : public QML::Window
{
public:
    explicit TestWindow(bool alwaysOnTop = false)
        : QML::Window(alwaysOnTop)
    {
    }
    using QML::Window::loadQML;
    using QML::Window::setFrameIconMenuEnabled;

    bool canClose() override
    {
        // Counted so that canCloseDecidesClose can tell that closing asks exactly once.
        ++closeQuestions;
        return allowClose;
    }
    // The limits are read from the fields at each call, so a change takes effect the next time the
    // window asks for them.
    QSize minimumWindowSize() const override { return minimum; }
    QSize maximumWindowSize() const override { return maximum; }

    bool allowClose = true;
    int closeQuestions = 0;
    // Both defaults equal those of the base class, as baseDefaults shows, so an untouched
    // TestWindow has no limits.
    QSize minimum = QSize(-1, -1);
    QSize maximum = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
};

// Windows delete themselves on close; anything left is deleted at the end of the test.
class WindowGuard
{
public:
    explicit WindowGuard(QML::Window* window)
        : m_Window(window)
    {
    }
    // If the window has already deleted itself, the QPointer is null and deleting null does
    // nothing, so there is no double delete.
    ~WindowGuard() { delete m_Window.data(); }

private:
    QPointer<QML::Window> m_Window;
};

} // namespace

// initTestCase and cleanupTestCase run once around all the tests, so the style and the engine are
// shared by every window made here.
class TstQmlWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void baseDefaults();
    void sceneSeesWindowAndView();
    void languageChangeReevaluatesBoundTexts();

    void firstSizeFromScene_data();
    void firstSizeFromScene();
    void failedLoads_data();
    void failedLoads();

    void minMaxSizes_data();
    void minMaxSizes();
    void notResizableDropsMaximiseButton();
    void aspectRatio();
    void fullscreenRequest();
    void viewFollowsWindowSize();

    void canCloseDecidesClose_data();
    void canCloseDecidesClose();
    void alwaysOnTopIsQueued();
    void openMenu();
    void frameIconMenuRequests_data();
    void frameIconMenuRequests();
    void frameIconMenuOpensAtItsAnchor_data();
    void frameIconMenuOpensAtItsAnchor();
    void utilities();

private:
    QScopedPointer<QML::Style> m_Style;
};

void TstQmlWindow::initTestCase()
{
    m_Style.reset(new QML::Style);
}

void TstQmlWindow::cleanupTestCase()
{
    // Deletions still pending are carried out first, so that windows and their views are gone
    // before the engine they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QML::Engine::destroy();
}

void TstQmlWindow::baseDefaults()
{
    QML::Window window;
    // The window deletes itself once it is closed. Tests that keep it on the stack therefore must
    // not close it.
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window.canClose());
    // (-1, -1) means no minimum, and QWIDGETSIZE_MAX is Qt's own value for no maximum. An aspect
    // ratio of 0.0 likewise means that none was set.
    QCOMPARE(window.minimumWindowSize(), QSize(-1, -1));
    QCOMPARE(window.maximumWindowSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(window.resizable());
    QCOMPARE(window.aspectRatio(), 0.0);
    QVERIFY(!window.wantsFullscreen());
    QVERIFY(!window.frameIconMenuEnabled());
    QVERIFY(window.view());
    QCOMPARE(window.view()->parentWidget(), &window);
    // This mode makes the root item follow the view's size, which viewFollowsWindowSize relies on.
    QCOMPARE(window.view()->resizeMode(), QQuickWidget::SizeRootObjectToView);
    QCOMPARE(window.view()->pos(), QPoint(0, 0));
    QCOMPARE(window.property("view").value<QML::View*>(), window.view());
    QCOMPARE(window.property("languageChangeProperty").toString(), QString());
}

void TstQmlWindow::sceneSeesWindowAndView()
{
    TestWindow window;
    QVERIFY(window.loadQML(ContextScene));
    QQuickItem* root = window.view()->rootObject();
    QVERIFY(root);
    QVERIFY(root->property("hasRootWindow").toBool());
    // Within a window the scene sees both the window and its view, while a bare view has no window
    // to offer.
    QCOMPARE(root->property("seenRootWindow").value<QObject*>(), &window);
    QCOMPARE(root->property("seenRootView").value<QObject*>(), window.view());
    QCOMPARE(root->property("seenStyle").value<QObject*>(), m_Style.data());
    QVERIFY(qobject_cast<QML::QmlHelper*>(root->property("seenHelper").value<QObject*>()));

    // Another window's scene sees that window, on the same engine.
    TestWindow other;
    QVERIFY(other.loadQML(ContextScene));
    QCOMPARE(other.view()->engine(), window.view()->engine());
    QCOMPARE(other.view()->rootObject()->property("seenRootWindow").value<QObject*>(), &other);
    // Checked again after the second load: a name shared through the engine would now point to the
    // other window.
    QCOMPARE(root->property("seenRootWindow").value<QObject*>(), &window);
}

void TstQmlWindow::languageChangeReevaluatesBoundTexts()
{
    TestWindow window;
    QVERIFY(window.loadQML(LanguageScene));
    QQuickItem* root = window.view()->rootObject();
    QCOMPARE(root->property("followingText").toString(), QStringLiteral("Hello"));

    MarkingTranslator translator("LanguageScene");
    QCoreApplication::installTranslator(&translator);
    QSignalSpy windowChanged(&window, &QML::Window::languageChanged);
    QEvent event(QEvent::LanguageChange);
    // Cleared first, because events start out accepted; the check below then shows that the window
    // accepted it.
    event.ignore();
    // Sent to the window and not to its view, yet the texts in the scene have to follow.
    QCoreApplication::sendEvent(&window, &event);
    QCOMPARE(windowChanged.count(), 1);
    QVERIFY(event.isAccepted());
    QCOMPARE(root->property("followingText").toString(), QStringLiteral("<Hello>"));
    QCOMPARE(root->property("fixedText").toString(), QStringLiteral("Hello"));

    QCoreApplication::removeTranslator(&translator);
    // Without the translator the same event brings the plain text back, so the binding is
    // evaluated each time and not just once.
    QCoreApplication::sendEvent(&window, &event);
    QCOMPARE(windowChanged.count(), 2);
    QCOMPARE(root->property("followingText").toString(), QStringLiteral("Hello"));
}

void TstQmlWindow::firstSizeFromScene_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("root size") << ContextScene << QSize(-1, -1) << QSize(320, 200);
    QTest::newRow("root size above minimum") << ContextScene << QSize(100, 80) << QSize(320, 200);
    QTest::newRow("no root size takes minimum") << EmptyScene << QSize(150, 120) << QSize(150, 120);
    // Width and height are decided separately: the scene gives 250 for the width, and the missing
    // height is taken from the minimum, 120.
    QTest::newRow("width only keeps width") << WidthOnlyScene << QSize(150, 120) << QSize(250, 120);
}

void TstQmlWindow::firstSizeFromScene()
{
    QFETCH(QString, scene);
    QFETCH(QSize, minimum);
    QFETCH(QSize, expected);

    TestWindow window;
    // Set before loading, since loadQML is what picks the first size.
    window.minimum = minimum;
    QVERIFY(window.loadQML(scene));
    QCOMPARE(window.size(), expected);
}

void TstQmlWindow::failedLoads_data()
{
    QTest::addColumn<QString>("scene");

    QTest::newRow("type error") << BrokenScene;
    QTest::newRow("root not an item") << NonItemScene;
}

void TstQmlWindow::failedLoads()
{
    QFETCH(QString, scene);

    // Started before the window exists, so that nothing logged by the load is missed.
    LogCapture capture;
    TestWindow window;
    QVERIFY(!window.loadQML(scene));
    QCOMPARE(capture.count(Zu::Core::Logging::Error, NoRootLog), 1);

    // A scene with errors after a good one: the good one stays, the load still fails.
    capture.clear();
    // The window stays usable after a failed load and accepts a good scene.
    QVERIFY(window.loadQML(ContextScene));
    QCOMPARE(window.loadQML(BrokenScene), false);
    QCOMPARE(capture.count(Zu::Core::Logging::Error, NoRootLog), 0);
}

void TstQmlWindow::minMaxSizes_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("expectedMin");
    QTest::addColumn<QSize>("expectedMax");

    // Must equal the size that the test gives its window, as the fixed rows expect both limits to
    // freeze there.
    const QSize current(300, 250);
    const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QTest::newRow("resizable, component limits")
        << true << false << QSize(100, 90) << QSize(800, 700) << QSize(100, 90) << QSize(800, 700);
    // QWidget reports an unset minimum as (0, 0), so the -1 values do not show up here.
    QTest::newRow("resizable, no limits") << true << false << QSize(-1, -1) << unlimited << QSize(0, 0) << unlimited;
    QTest::newRow("fixed size") << false << false << QSize(100, 90) << QSize(800, 700) << current << current;
    // Forcing applies the component's own limits although the window is not resizable.
    QTest::newRow("fixed size, forced") << false << true << QSize(100, 90) << QSize(800, 700) << QSize(100, 90)
                                        << QSize(800, 700);
}

void TstQmlWindow::minMaxSizes()
{
    QFETCH(bool, resizable);
    QFETCH(bool, force);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QSize, expectedMin);
    QFETCH(QSize, expectedMax);

    TestWindow window;
    window.minimum = minimum;
    window.maximum = maximum;
    window.resize(300, 250);
    // Applied while the window is still resizable, so the fixed rows start from the limits 100 by
    // 90 and 800 by 700. The size of 300 by 250 fits between them and is not changed by this.
    window.setMinMaxSizes();
    window.setResizable(resizable);
    window.setMinMaxSizes(force);
    QCOMPARE(window.minimumSize(), expectedMin);
    QCOMPARE(window.maximumSize(), expectedMax);
}

void TstQmlWindow::notResizableDropsMaximiseButton()
{
    TestWindow window;
    window.minimum = QSize(100, 90);
    window.resize(300, 250);
    // Asked for explicitly so that its loss can be seen. Done before show(), because
    // setWindowFlags hides a widget that is already visible.
    window.setWindowFlags(window.windowFlags() | Qt::WindowMaximizeButtonHint);
    window.show();
    QSignalSpy changed(&window, &QML::Window::resizableChanged);

    window.setResizable(true);
    // A window starts out resizable, so this changes nothing and must not signal.
    QCOMPARE(changed.count(), 0);

    window.setResizable(false);
    QCOMPARE(changed.count(), 1);
    // Changing window flags hides a widget, so setResizable has to show the window again if it was
    // visible.
    QVERIFY(window.isVisible());
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
    // Frozen at once.
    QCOMPARE(window.minimumSize(), QSize(300, 250));
    QCOMPARE(window.maximumSize(), QSize(300, 250));

    window.setResizable(true);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(window.minimumSize(), QSize(100, 90));
    // Becoming resizable again restores the size limits but not the maximise button.
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

void TstQmlWindow::aspectRatio()
{
    TestWindow window;
    window.resize(200, 400);
    QSignalSpy changed(&window, &QML::Window::aspectRatioChanged);

    window.setAspectRatio(1.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(window.aspectRatio(), 1.5);
    // The height is kept and the width follows from it: 400 * 1.5 = 600.
    QCOMPARE(window.size(), QSize(600, 400));

    // The same value again neither signals nor resizes.
    window.resize(200, 400);
    window.setAspectRatio(1.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(window.size(), QSize(200, 400));

    // Truncated, not rounded.
    window.setAspectRatio(0.999);
    // 400 * 0.999 is 399.6, which gives a width of 399.
    QCOMPARE(window.size(), QSize(399, 400));
}

void TstQmlWindow::fullscreenRequest()
{
    TestWindow window;
    window.resize(200, 400);
    window.show();
    // Records the order in which the two signals arrive, which separate spies could not show.
    QStringList signalOrder;
    connect(&window, &QML::Window::wantsFullscreenChanged, this, [&] { signalOrder << "wants"; });
    connect(&window, &QML::Window::isFullscreenChanged, this, [&] { signalOrder << "is"; });

    window.setWantsFullscreen(true);
    QVERIFY(window.isFullScreen());
    QVERIFY(window.wantsFullscreen());
    QVERIFY(window.property("isFullscreen").toBool());
    // On entering, the wish is announced before the state. On leaving it is the other way round,
    // as checked at the end.
    QCOMPARE(signalOrder, (QStringList {"wants", "is"}));

    // Only stored while full screen.
    const QSize fullSize = window.size();
    window.setAspectRatio(1.5);
    QCOMPARE(window.aspectRatio(), 1.5);
    QCOMPARE(window.size(), fullSize);

    signalOrder.clear();
    window.setWantsFullscreen(true);
    // Asking for full screen twice is no change, so neither signal comes.
    QVERIFY(signalOrder.isEmpty());
    window.setWantsFullscreen(false);
    QVERIFY(!window.isFullScreen());
    QVERIFY(!window.wantsFullscreen());
    QVERIFY(window.isVisible());
    QCOMPARE(signalOrder, (QStringList {"is", "wants"}));
}

void TstQmlWindow::viewFollowsWindowSize()
{
    TestWindow window;
    QVERIFY(window.loadQML(ContextScene));
    QSignalSpy sizeChanged(&window, &QML::Window::sizeChanged);
    window.resize(410, 230);
    window.show();
    // The exact number is left open: Qt holds back the resize event of a hidden widget until it is
    // shown, and showing may add more.
    QVERIFY(sizeChanged.count() >= 1);
    QCOMPARE(window.view()->geometry(), QRect(0, 0, 410, 230));
    // The root gives up its own 320 by 200 and fills the view.
    QCOMPARE(window.view()->rootObject()->size(), QSizeF(410, 230));
}

void TstQmlWindow::canCloseDecidesClose_data()
{
    QTest::addColumn<bool>("allow");
    QTest::newRow("allowed") << true;
    QTest::newRow("refused") << false;
}

void TstQmlWindow::canCloseDecidesClose()
{
    QFETCH(bool, allow);
    // On the heap, because an accepted close makes the window delete itself. The guard cleans up
    // in the refused row, and also when a check fails early.
    auto* window = new TestWindow;
    QPointer<TestWindow> alive(window);
    WindowGuard guard(window);
    window->allowClose = allow;
    window->show();

    QCOMPARE(window->close(), allow);
    QCOMPARE(window->closeQuestions, 1);
    // A refused close leaves the window on screen.
    QCOMPARE(window->isVisible(), !allow);
    // Closing only schedules the deletion. No event loop is running here, so the pending event is
    // delivered by hand; after a refusal there is none and the window lives on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(alive.isNull(), allow);
}

void TstQmlWindow::alwaysOnTopIsQueued()
{
    TestWindow onTop(true);
    TestWindow normal(false);
    // The constructor's wish is still waiting as a queued call, so the flag is not set yet.
    QVERIFY(!onTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Queued calls travel as MetaCall events. Delivering just those, for just this window, runs
    // the call without starting an event loop.
    QCoreApplication::sendPostedEvents(&onTop, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(&normal, QEvent::MetaCall);
    QVERIFY(onTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!normal.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    onTop.setAlwaysOnTop(false);
    // Called directly, the setter takes effect at once.
    QVERIFY(!onTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TstQmlWindow::openMenu()
{
    TestWindow window;
    LogCapture capture;

    window.openMenu(nullptr);
    QCOMPARE(capture.messages(Zu::Core::Logging::Error).size(), 1);

    // A menu without actions is refused with an error, the second one in this log, and deleted at
    // once: openMenu takes ownership of what it is given.
    QPointer<QMenu> empty = new QMenu;
    window.openMenu(empty);
    QVERIFY(empty.isNull());
    QCOMPARE(capture.messages(Zu::Core::Logging::Error).size(), 2);

    QPointer<QMenu> menu = new QMenu;
    menu->addAction(QStringLiteral("Item"));
    window.openMenu(menu);
    QVERIFY(!menu.isNull());
    QVERIFY(menu->isVisible());
    // Hiding schedules the menu's deletion, and the next line carries it out.
    menu->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(menu.isNull());

    // A menu still open when its window goes closes and goes too, with no other window around
    // to close it.
    auto* going = new TestWindow;
    QPointer<QMenu> left = new QMenu;
    left->addAction(QStringLiteral("Item"));
    going->openMenu(left);
    QVERIFY(left->isVisible());
    delete going;
    // The window's end closes the menu immediately but deletes it later, so the object still
    // exists here and is gone only after the deferred deletion.
    QVERIFY(left);
    QVERIFY(!left->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(left.isNull());
}

namespace {

// A shown, active window with the frame-icon menu as asked.
bool showActive(TestWindow& window, bool frameIconMenu)
{
    window.setFrameIconMenuEnabled(frameIconMenu);
    window.setGeometry(100, 80, 300, 200);
    window.show();
    window.activateWindow();
    // Gives false if the window does not become active in time, so callers wrap this in QVERIFY.
    return QTest::qWaitForWindowActive(&window);
}

// What a user does to reach the window's menu where the frame icon is out of reach.
void requestMenu(TestWindow& window, const QString& by)
{
    // The key is sent to the native window, which exists only after show(). The button is stood in
    // for by a direct call with a point in scene coordinates.
    if (by == QLatin1String("F10"))
        QTest::keyClick(window.windowHandle(), Qt::Key_F10);
    else
        window.requestFrameMenu(QPointF(4, 22));
}

} // namespace

void TstQmlWindow::frameIconMenuRequests_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("expected");

    // QtTest converts plain string literals to QString for this column.
    QTest::newRow("F10") << "F10" << true << 1;
    QTest::newRow("F10, menu disabled") << "F10" << false << 0;
    QTest::newRow("menu button") << "button" << true << 1;
    QTest::newRow("menu button, menu disabled") << "button" << false << 0;
}

void TstQmlWindow::frameIconMenuRequests()
{
    QFETCH(QString, by);
    QFETCH(bool, enabled);
    QFETCH(int, expected);

    TestWindow window;
    QSignalSpy enabledChanged(&window, &QML::Window::frameIconMenuEnabledChanged);
    QVERIFY(showActive(window, enabled));
    // The menu is disabled by default, so only enabling it is a change that signals.
    QCOMPARE(enabledChanged.count(), enabled ? 1 : 0);
    QCOMPARE(window.property("frameIconMenuEnabled").toBool(), enabled);
    QSignalSpy clicked(&window, &QML::Window::windowFrameIconClicked);

    requestMenu(window, by);
    QCOMPARE(clicked.count(), expected);

    // Switched off later, the key and the button stop too.
    window.setFrameIconMenuEnabled(false);
    requestMenu(window, by);
    // The count keeps its earlier value, 1 in the enabled rows and 0 in the others, so the second
    // request added nothing.
    QCOMPARE(clicked.count(), expected);
}

void TstQmlWindow::frameIconMenuOpensAtItsAnchor_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<QPoint>("scenePos");

    // F10 opens it at the scene's top-left corner, the button below itself.
    QTest::newRow("F10") << "F10" << QPoint(0, 0);
    QTest::newRow("menu button") << "button" << QPoint(4, 22);
}

void TstQmlWindow::frameIconMenuOpensAtItsAnchor()
{
    QFETCH(QString, by);
    QFETCH(QPoint, scenePos);

    TestWindow window;
    QVERIFY(showActive(window, true));
    // Put well away from the expected spots. With the window at (100, 80) the button's anchor lies
    // around (104, 102), so a menu opened at the cursor cannot pass for one at its anchor.
    QCursor::setPos(500, 400);
    // Menus are deleted after they are hidden; the QPointer entries then turn null instead of
    // dangling.
    QList<QPointer<QMenu>> menus;
    // Opens the menu from within the signal, since that is when the window knows the anchor of the
    // request.
    connect(&window, &QML::Window::windowFrameIconClicked, &window, [&window, &menus] {
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("Item"));
        menus.append(menu);
        window.openMenu(menu);
    });

    requestMenu(window, by);
    QCOMPARE(menus.size(), 1);
    QVERIFY(menus.constFirst()->isVisible());
    // The scene position is turned into a screen position through the view, which fills the window
    // from its top-left corner.
    QCOMPARE(menus.constFirst()->pos(), window.view()->mapToGlobal(scenePos));
    menus.constFirst()->hide();

    // Any other menu opens at the cursor again.
    auto* later = new QMenu;
    later->addAction(QStringLiteral("Item"));
    window.openMenu(later);
    QCOMPARE(later->pos(), QCursor::pos());
    later->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstQmlWindow::utilities()
{
    TestWindow window;
    // Keeps the proportions and fits the limit: 400 by 200 is divided by 4 to give 100 by 50. The
    // next case is scaled up by 3, from 50 by 100 to 150 by 300, so small sizes grow as well.
    QCOMPARE(window.boundSizeToLimit(QSize(400, 200), QSize(100, 100)), QSize(100, 50));
    QCOMPARE(window.boundSizeToLimit(QSize(50, 100), QSize(300, 300)), QSize(150, 300));

    const QFont font;
    const QString other = QStringLiteral("other text");
    const int otherWidth = window.calcTextWidth(other, font);
    QCOMPARE(otherWidth, QFontMetrics(font).horizontalAdvance(other));
    const QString longText = QStringLiteral("a rather long text that cannot fit in the space left");
    // Leaves room for the other text plus the width of "a rather", so the long text has to be cut
    // and must end in an ellipsis, character 0x2026.
    const int total = otherWidth + QFontMetrics(font).horizontalAdvance(QStringLiteral("a rather"));
    const QString elided = window.elideToFitWithOtherText(longText, font, int(Qt::ElideRight), other, font, total);
    QVERIFY(elided.endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(font).horizontalAdvance(elided) <= total - otherWidth);
    // With room to spare the text comes back unchanged.
    QCOMPARE(window.elideToFitWithOtherText(QStringLiteral("ab"), font, int(Qt::ElideRight), other, font, 10000),
        QStringLiteral("ab"));

    window.move(100, 100);
    const QPoint before = window.pos();
    // The offset is relative: x grows by 15 and y shrinks by 7.
    window.moveBy(15, -7);
    QCOMPARE(window.pos(), before + QPoint(15, -7));

    // Has to be announced before the call. The test also fails if this exact warning does not
    // come, so it proves that a null item is reported.
    QTest::ignoreMessage(QtWarningMsg, "WControllerView::setItemCursor invalid QGraphicsObject");
    window.setItemCursor(nullptr, Qt::PointingHandCursor);
    QQuickItem item;
    window.setItemCursor(&item, Qt::PointingHandCursor);
    QCOMPARE(item.cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy moved(&window, &QML::Window::positionChanged);
    // Sent by hand, so the window does not really move. The spy is made after the real moves above
    // and counts this event alone.
    QMoveEvent move(QPoint(1, 2), QPoint(3, 4));
    QCoreApplication::sendEvent(&window, &move);
    QCOMPARE(moved.count(), 1);
}

// Provides the application object and runs the tests; the moc output is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstQmlWindow)
#include "tst_qml_window.moc"
