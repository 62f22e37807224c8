/*
 * Exercises QML::View, the widget that hosts a QML scene, and the QML::Engine that its views
 * share. The tests build a View, load a small scene from the test resources, then read the result
 * from the view, from signal spies and from properties which the scene's root item reports back.
 * Input is sent straight to the view as events, and idle timers are mostly fired by hand, so few
 * tests depend on real time. One Style object serves the whole run. The engine also outlives
 * single tests until one of them destroys it, after which the next use builds a new one.
 */
#include "libqml/utils/qml_helper.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "libqml/window/qml_view.h"
#include "support/live_objects.h"
#include "support/marking_translator.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using QML::View;

namespace {

// The first three scenes have to load. The last two have to be refused by loadSource, one for an
// error in its QML and one because its root is no item.
const QUrl ContextScene(QStringLiteral("qrc:/test/window/ContextScene.qml"));
const QUrl MarkerScene(QStringLiteral("qrc:/test/window/MarkerScene.qml"));
const QUrl PopupLanguageScene(QStringLiteral("qrc:/test/window/PopupLanguageScene.qml"));
const QUrl BrokenScene(QStringLiteral("qrc:/test/window/BrokenScene.qml"));
const QUrl NonItemScene(QStringLiteral("qrc:/test/window/NonItemScene.qml"));

// Delivers a left-button or move event directly and synchronously, so the view need not be shown
// and its reaction is complete when this returns.
void sendMouse(View& view, QEvent::Type type, const QPoint& pos)
{
    // Qt reports in button() what caused the event and in buttons() what is held after it. A press
    // therefore has the left button in both, a release has it in button() alone, and a move has it
    // in neither.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, pos, view.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// Goes to the view without passing through focus handling, so a view that was not shown or
// activated still receives the key.
void sendKey(View& view, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    QCoreApplication::sendEvent(&view, &event);
}

// A key stroke script: "+C" presses C, "-C" releases it, "Esc" presses Escape.
void play(View& view, const QStringList& script, Qt::KeyboardModifiers modifiers)
{
    for (const QString& step : script) {
        // Has to be tested before the letter steps: the code below would take the 's' of "Esc" for
        // a key letter.
        if (step == QLatin1String("Esc")) {
            sendKey(view, QEvent::KeyPress, Qt::Key_Escape, modifiers);
            continue;
        }
        // Qt numbers the letter keys in a row from Key_A, so "+C" gives Key_A + 2, which is Key_C.
        // A step must be a sign and one capital letter; at(1) needs a second character.
        const int key = Qt::Key_A + (step.at(1).toLatin1() - 'A');
        // Whatever does not start with a plus counts as a release. The same modifiers go with each
        // step, so a script cannot let go of Ctrl or Shift halfway.
        sendKey(view, step.startsWith(QLatin1Char('+')) ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers);
    }
}

} // namespace

// QtTest runs each private slot as a test. A slot with the suffix _data fills the table for its
// namesake, which then runs once per row, and initTestCase runs once before them all.
class TstQmlView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sceneSeesItsHost();
    void viewsShareOneEngineWithSeparateContexts();
    void failedLoads_data();
    void failedLoads();
    void reloadReplacesScene();
    void sceneLoadedWhenShownComesOnce();

    void languageChangeReevaluatesBoundTexts();
    void visibleFollowsShowAndHide();

    void idleStateAtConstruction();
    void mouseMoveTracksPositionAndRestartsTimers();
    void buttonsResetIdleButNotIdleOnMove_data();
    void buttonsResetIdleButNotIdleOnMove();
    void idleTimersSetTheirFlags();
    void idleTimeoutSetting_data();
    void idleTimeoutSetting();
    void idleTimerRunsOutOnItsOwn();

    void keys_data();
    void keys();

    void preferredSizesSignalOnlyOnChange();
    void popupFlags_data();
    void popupFlags();

    void engineDestroyedOnDemand();
    void preloadedScenes_data();
    void preloadedScenes();
    void preloadEndsWithTheEngine();

    void closedViewFreesItsTextures_data();
    void closedViewFreesItsTextures();

private:
    // Lives as long as the test object, so that scenes loaded by the tests find the same style
    // throughout.
    QScopedPointer<QML::Style> m_Style;
};

void TstQmlView::initTestCase()
{
    // Made before the first scene is loaded, because sceneSeesItsHost compares the style seen from
    // QML with this very object.
    m_Style.reset(new QML::Style);
}

void TstQmlView::sceneSeesItsHost()
{
    View view;
    QVERIFY(view.loadSource(ContextScene));
    QQuickItem* root = view.rootObject();
    QVERIFY(root);
    // The scene stores what it sees of its surroundings in properties of its root. Comparing
    // pointers proves that it sees this view and this style, not just objects of the same kind.
    QCOMPARE(root->property("seenRootView").value<QObject*>(), &view);
    QCOMPARE(root->property("seenStyle").value<QObject*>(), m_Style.data());
    QCOMPARE(root->property("seenFontFamily"), m_Style->fontFamily());
    auto* helper = qobject_cast<QML::QmlHelper*>(root->property("seenHelper").value<QObject*>());
    QVERIFY(helper);
    // With the view as parent, the helper is deleted along with the view.
    QCOMPARE(helper->parent(), &view);
    // A bare view is a popup: no window around it.
    QCOMPARE(root->property("hasRootWindow").toBool(), false);
}

void TstQmlView::viewsShareOneEngineWithSeparateContexts()
{
    View first;
    View second;
    QVERIFY(first.engine());
    QCOMPARE(first.engine(), QML::Engine::instance());
    QCOMPARE(second.engine(), first.engine());
    // The contexts are siblings below the engine's root context: both inherit what the root
    // offers, but a property set on one stays hidden from the other.
    QVERIFY(first.viewContext() != second.viewContext());
    QCOMPARE(first.viewContext()->parentContext(), first.engine()->rootContext());
    QCOMPARE(second.viewContext()->parentContext(), first.engine()->rootContext());

    // Set before loading, so that the name can already be resolved while the scene is being
    // created.
    first.viewContext()->setContextProperty(QStringLiteral("marker"), 42);
    QVERIFY(first.loadSource(MarkerScene));
    QVERIFY(second.loadSource(MarkerScene));
    QCOMPARE(first.rootObject()->property("hasMarker").toBool(), true);
    QCOMPARE(first.rootObject()->property("markerValue").toInt(), 42);
    QCOMPARE(second.rootObject()->property("hasMarker").toBool(), false);

    // Each scene sees its own host, not the other view.
    QVERIFY(first.loadSource(ContextScene));
    QVERIFY(second.loadSource(ContextScene));
    QCOMPARE(first.rootObject()->property("seenRootView").value<QObject*>(), &first);
    QCOMPARE(second.rootObject()->property("seenRootView").value<QObject*>(), &second);
    // Each view brings its own helper, even though the engine is shared.
    QVERIFY(first.rootObject()->property("seenHelper") != second.rootObject()->property("seenHelper"));
}

void TstQmlView::failedLoads_data()
{
    // The rows fail at different stages: while compiling, when the root turns out to be no
    // QQuickItem, and when the file cannot be read.
    QTest::addColumn<QUrl>("url");
    QTest::newRow("type error") << BrokenScene;
    QTest::newRow("root not an item") << NonItemScene;
    QTest::newRow("missing file") << QUrl(QStringLiteral("qrc:/test/window/Missing.qml"));
}

void TstQmlView::failedLoads()
{
    QFETCH(QUrl, url);
    // A new view has no scene to fall back on, so a failed load must leave it without a root. What
    // happens with an earlier scene in place is checked in reloadReplacesScene.
    View view;
    QVERIFY(!view.loadSource(url));
    QVERIFY(!view.rootObject());
}

void TstQmlView::reloadReplacesScene()
{
    View view;
    QVERIFY(view.loadSource(MarkerScene));
    // A QPointer turns null when its object is deleted. No event loop runs between the load and
    // the check, so the old root has to be gone by the time loadSource returns.
    QPointer<QQuickItem> first = view.rootObject();
    QVERIFY(view.loadSource(ContextScene));
    QVERIFY(first.isNull());
    QCOMPARE(view.rootObject()->property("seenRootView").value<QObject*>(), &view);

    // A failed load leaves the scene shown so far in place.
    QPointer<QQuickItem> second = view.rootObject();
    QVERIFY(!view.loadSource(BrokenScene));
    // The errors belong to the attempt that failed, although the scene on display is still the
    // good one before it.
    QVERIFY(!view.errors().isEmpty());
    QVERIFY(!second.isNull());
    QCOMPARE(view.rootObject(), second.data());
}

void TstQmlView::sceneLoadedWhenShownComesOnce()
{
    // Made at the first show, before the frame, and kept through hiding and showing again.
    View shown;
    // Just remembers the source; the root stays null until the view is shown or ensureLoaded is
    // called.
    shown.loadSourceWhenShown(MarkerScene);
    QVERIFY(!shown.rootObject());
    shown.show();
    // Read right after show() without processing events, so the scene has to be made within that
    // call. The pointer is kept to prove that hiding and showing again do not build a second
    // scene.
    QPointer<QQuickItem> root = shown.rootObject();
    QVERIFY(root);
    shown.hide();
    shown.show();
    QCOMPARE(shown.rootObject(), root.data());

    // Asked for sooner, then shown: still one scene.
    View asked;
    asked.loadSourceWhenShown(MarkerScene);
    QVERIFY(asked.ensureLoaded());
    root = asked.rootObject();
    asked.show();
    QCOMPARE(asked.rootObject(), root.data());
    // With the scene already there, a repeated call simply reports success.
    QVERIFY(asked.ensureLoaded());

    // Given while already shown: made at once.
    View already;
    already.show();
    already.loadSourceWhenShown(MarkerScene);
    QVERIFY(already.rootObject());

    // A scene that fails leaves the view empty and is not tried again.
    View broken;
    broken.loadSourceWhenShown(BrokenScene);
    QVERIFY(!broken.ensureLoaded());
    QVERIFY(!broken.errors().isEmpty());
    // The failure is remembered too: the second call gives false again instead of reporting
    // success because there was nothing left to do.
    QVERIFY(!broken.ensureLoaded());
}

void TstQmlView::languageChangeReevaluatesBoundTexts()
{
    View view;
    QVERIFY(view.loadSource(PopupLanguageScene));
    QQuickItem* root = view.rootObject();
    QCOMPARE(root->property("followingText").toString(), QStringLiteral("Hello"));

    // Takes the scene's base file name, which Qt uses as the translation context of qsTr texts in
    // a QML file. The translator marks what passes through it, so "Hello" comes out as "<Hello>".
    MarkingTranslator translator("PopupLanguageScene");
    QCoreApplication::installTranslator(&translator);
    // Made after the translator is installed, so the count of 1 stands for the event sent by hand
    // below.
    QSignalSpy changed(&view, &View::languageChanged);
    QEvent event(QEvent::LanguageChange);
    // A QEvent starts out accepted. Ignoring it first makes the later isAccepted() check prove
    // that the view accepted it.
    event.ignore();
    QCoreApplication::sendEvent(&view, &event);
    QCOMPARE(changed.count(), 1);
    QVERIFY(event.isAccepted());
    QCOMPARE(root->property("followingText").toString(), QStringLiteral("<Hello>"));
    // Texts without the property are not re-evaluated by this event.
    QCOMPARE(root->property("fixedText").toString(), QStringLiteral("Hello"));
    // The application keeps only a pointer to this local object, and an installed translator
    // affects texts everywhere, so it is taken out before it goes out of scope.
    QCoreApplication::removeTranslator(&translator);
}

void TstQmlView::visibleFollowsShowAndHide()
{
    View view;
    QSignalSpy changed(&view, &View::visibleChanged);
    // Written through the meta-object, the way QML or other property users would do it; this has
    // to show the widget and signal once.
    view.setProperty("visible", true);
    QVERIFY(view.isVisible());
    QCOMPARE(changed.count(), 1);
    view.hide();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(view.property("visible").toBool(), false);
}

// Two single-shot timers back the two flags. The one for idle runs for 5000 ms from construction
// on; the one for idleOnMove takes 700 ms and waits for a first mouse move.
void TstQmlView::idleStateAtConstruction()
{
    View view;
    QCOMPARE(view.idle(), false);
    QCOMPARE(view.idleOnMove(), false);
    QCOMPARE(view.idleTimeout(), 5000);
    QVERIFY(view.idleTimer()->isSingleShot());
    QVERIFY(view.idleTimer()->isActive());
    QCOMPARE(view.idleTimer()->interval(), 5000);
    QVERIFY(view.idleOnMoveTimer()->isSingleShot());
    QVERIFY(!view.idleOnMoveTimer()->isActive());
    QCOMPARE(view.idleOnMoveTimer()->interval(), 700);
    QVERIFY(view.hasMouseTracking());
    QCOMPARE(view.windowPosX(), 0);
    QCOMPARE(view.windowPosY(), 0);
}

void TstQmlView::mouseMoveTracksPositionAndRestartsTimers()
{
    View view;
    view.resize(200, 100);
    // Emits the timer's signal by name, which sets the flag without waiting. The timer itself is
    // not touched by this and may still be running.
    QMetaObject::invokeMethod(view.idleTimer(), "timeout");
    QMetaObject::invokeMethod(view.idleOnMoveTimer(), "timeout");
    QVERIFY(view.idle());
    QVERIFY(view.idleOnMove());
    // Stopped so that isActive() further down can be true only if the mouse move started the timer
    // again.
    view.idleTimer()->stop();

    QSignalSpy idleChanged(&view, &View::idleChanged);
    QSignalSpy idleOnMoveChanged(&view, &View::idleOnMoveChanged);
    QSignalSpy xChanged(&view, &View::windowPosXChanged);
    QSignalSpy yChanged(&view, &View::windowPosYChanged);
    sendMouse(view, QEvent::MouseMove, QPoint(37, 21));

    QCOMPARE(view.idle(), false);
    QCOMPARE(view.idleOnMove(), false);
    QCOMPARE(idleChanged.count(), 1);
    QCOMPARE(idleOnMoveChanged.count(), 1);
    QCOMPARE(view.windowPosX(), 37);
    QCOMPARE(view.windowPosY(), 21);
    QCOMPARE(xChanged.count(), 1);
    QCOMPARE(yChanged.count(), 1);
    QVERIFY(view.idleTimer()->isActive());
    // More than 700 ms left shows that the timer restarted with its own 5000 ms interval and not
    // with that of the move timer.
    QVERIFY(view.idleTimer()->remainingTime() > 700);
    QVERIFY(view.idleOnMoveTimer()->isActive());
    // Coarse timers may report a little over their interval.
    QVERIFY(view.idleOnMoveTimer()->remainingTime() > 0);
    QVERIFY(view.idleOnMoveTimer()->remainingTime() < view.idleTimer()->remainingTime());

    // Same position again: no position signals, no flag signals.
    sendMouse(view, QEvent::MouseMove, QPoint(37, 21));
    QCOMPARE(xChanged.count(), 1);
    QCOMPARE(yChanged.count(), 1);
    QCOMPARE(idleChanged.count(), 1);
    // Each coordinate signals for itself: from (37, 21) to (37, 60) x stays at one signal and y
    // goes to two.
    sendMouse(view, QEvent::MouseMove, QPoint(37, 60));
    QCOMPARE(xChanged.count(), 1);
    QCOMPARE(yChanged.count(), 2);
}

void TstQmlView::buttonsResetIdleButNotIdleOnMove_data()
{
    QTest::addColumn<int>("type");
    // Stored as int, so the column needs no registered metatype for QEvent::Type; the test casts
    // it back.
    QTest::newRow("press") << int(QEvent::MouseButtonPress);
    QTest::newRow("release") << int(QEvent::MouseButtonRelease);
}

void TstQmlView::buttonsResetIdleButNotIdleOnMove()
{
    QFETCH(int, type);
    View view;
    view.resize(200, 100);
    QMetaObject::invokeMethod(view.idleTimer(), "timeout");
    QMetaObject::invokeMethod(view.idleOnMoveTimer(), "timeout");
    view.idleTimer()->stop();

    // A button counts as activity for idle alone. idleOnMove stays set, its timer stays off, and
    // the position remains (0, 0) although the event came from (50, 40), since only moves update
    // it.
    sendMouse(view, QEvent::Type(type), QPoint(50, 40));
    QCOMPARE(view.idle(), false);
    QVERIFY(view.idleTimer()->isActive());
    QCOMPARE(view.idleOnMove(), true);
    QVERIFY(!view.idleOnMoveTimer()->isActive());
    QCOMPARE(view.windowPosX(), 0);
    QCOMPARE(view.windowPosY(), 0);
}

void TstQmlView::idleTimersSetTheirFlags()
{
    View view;
    QSignalSpy idleChanged(&view, &View::idleChanged);
    QSignalSpy idleOnMoveChanged(&view, &View::idleOnMoveChanged);
    // The flags are independent: each timer sets its own one and signals once, whatever the state
    // of the other.
    QMetaObject::invokeMethod(view.idleOnMoveTimer(), "timeout");
    QCOMPARE(view.idleOnMove(), true);
    QCOMPARE(view.idle(), false);
    QCOMPARE(idleOnMoveChanged.count(), 1);
    QCOMPARE(idleChanged.count(), 0);
    QMetaObject::invokeMethod(view.idleTimer(), "timeout");
    QCOMPARE(view.idle(), true);
    QCOMPARE(idleChanged.count(), 1);
    // Running out again changes nothing.
    QMetaObject::invokeMethod(view.idleTimer(), "timeout");
    QCOMPARE(idleChanged.count(), 1);
}

void TstQmlView::idleTimeoutSetting_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<bool>("timerActive");
    QTest::addColumn<bool>("idleAfter");

    // The view is idle before the new timeout is set.
    QTest::newRow("zero switches off") << 0 << false << false << false;
    // Zero and negative values act alike: they end mouse tracking, stop the timer and clear the
    // idle flag.
    QTest::newRow("negative switches off") << -1 << false << false << false;
    // A new positive timeout starts the timer but leaves the view idle; it takes activity to clear
    // the flag.
    QTest::newRow("positive restarts") << 2000 << true << true << true;
    // 5000 is the default, so the setter has nothing to change. The timer that the test stopped
    // stays stopped, which shows that it was not restarted.
    QTest::newRow("same value keeps state") << 5000 << true << false << true;
}

void TstQmlView::idleTimeoutSetting()
{
    QFETCH(int, timeout);
    QFETCH(bool, tracking);
    QFETCH(bool, timerActive);
    QFETCH(bool, idleAfter);

    View view;
    QMetaObject::invokeMethod(view.idleTimer(), "timeout");
    // The timer was running since construction. Stopping it here makes its state after the next
    // write the work of the setter alone.
    view.idleTimer()->stop();
    QVERIFY(view.idle());

    view.setProperty("idleTimeout", timeout);
    QCOMPARE(view.idleTimeout(), timeout);
    QCOMPARE(view.hasMouseTracking(), tracking);
    QCOMPARE(view.idleTimer()->isActive(), timerActive);
    QCOMPARE(view.idle(), idleAfter);
    // For a timeout that switches idling off, only the stopped timer matters and its interval is
    // left open.
    if (timerActive)
        QCOMPARE(view.idleTimer()->interval(), timeout);
}

void TstQmlView::idleTimerRunsOutOnItsOwn()
{
    View view;
    // Short enough for a quick test; the wait of up to 2000 ms leaves room for a slow machine. The
    // flag is false at first, so the one change to wait for is the switch to idle.
    view.setIdleTimeout(30);
    QSignalSpy idleChanged(&view, &View::idleChanged);
    QVERIFY(idleChanged.wait(2000));
    QVERIFY(view.idle());

    // Switched off, activity never starts it again.
    view.setIdleTimeout(0);
    QVERIFY(!view.idle());
    sendMouse(view, QEvent::MouseButtonPress, QPoint(1, 1));
    QVERIFY(!view.idleTimer()->isActive());
}

void TstQmlView::keys_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("chords");
    QTest::addColumn<int>("escapes");

    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("C then S held") << QStringList {"+C", "+S"} << ctrlShift << 1 << 0;
    QTest::newRow("S then C held") << QStringList {"+S", "+C"} << ctrlShift << 1 << 0;
    // Both letters have to be down at the same moment: C is already up when S arrives, so there is
    // no chord.
    QTest::newRow("C released first") << QStringList {"+C", "-C", "+S"} << ctrlShift << 0 << 0;
    QTest::newRow("other letter between") << QStringList {"+C", "+X", "+S"} << ctrlShift << 1 << 0;
    // Fires at the second press of each pair, once at the first "+S" and once at the last, hence
    // 2.
    QTest::newRow("chord twice") << QStringList {"+C", "+S", "-S", "-C", "+C", "+S"} << ctrlShift << 2 << 0;
    // The first "+S" completes the chord and both keys are forgotten. The second "+S" then finds
    // no C held; without the reset the count would be 2.
    QTest::newRow("chord resets held keys") << QStringList {"+C", "+S", "+S"} << ctrlShift << 1 << 0;
    QTest::newRow("ctrl only") << QStringList {"+C", "+S"} << int(Qt::ControlModifier) << 0 << 0;
    QTest::newRow("shift only") << QStringList {"+C", "+S"} << int(Qt::ShiftModifier) << 0 << 0;
    QTest::newRow("escape") << QStringList {"Esc", "Esc"} << int(Qt::NoModifier) << 0 << 2;
}

void TstQmlView::keys()
{
    QFETCH(QStringList, script);
    QFETCH(int, modifiers);
    QFETCH(int, chords);
    QFETCH(int, escapes);

    View view;
    QSignalSpy chord(&view, &View::styleKeyChordPressed);
    QSignalSpy escape(&view, &View::keyEscapePressed);
    play(view, script, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(chord.count(), chords);
    QCOMPARE(escape.count(), escapes);
}

void TstQmlView::preferredSizesSignalOnlyOnChange()
{
    View view;
    // QSize(-1, -1) is Qt's invalid size and stands here for no preference.
    QCOMPARE(view.preferredMinSize(), QSize(-1, -1));
    QCOMPARE(view.preferredMaxSize(), QSize(-1, -1));
    QSignalSpy minChanged(&view, &View::preferredMinSizeChanged);
    QSignalSpy maxChanged(&view, &View::preferredMaxSizeChanged);
    view.setPreferredMinSize(QSize(10, 20));
    // The same value once more, which must not signal again: the count stays at 1.
    view.setPreferredMinSize(QSize(10, 20));
    view.setPreferredMaxSize(QSize(300, 400));
    QCOMPARE(minChanged.count(), 1);
    QCOMPARE(maxChanged.count(), 1);
    QCOMPARE(view.property("preferredMinSize").toSize(), QSize(10, 20));
    QCOMPARE(view.property("preferredMaxSize").toSize(), QSize(300, 400));
}

void TstQmlView::popupFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("translucent");

    QTest::newRow("plain") << 0 << false << false << false;
    QTest::newRow("frameless") << int(View::Frameless) << true << false << false;
    QTest::newRow("transparent") << int(View::Transparent) << false << false << true;
    QTest::newRow("stay on top") << int(View::StayOnTop) << false << true << false;
    // All three together, to show that no flag cancels another.
    QTest::newRow("all") << int(View::Frameless | View::Transparent | View::StayOnTop) << true << true << true;
}

void TstQmlView::popupFlags()
{
    QFETCH(int, flags);
    QFETCH(bool, frameless);
    QFETCH(bool, onTop);
    QFETCH(bool, translucent);

    // Declared before the view and so destroyed after it. The other way round the owner would
    // delete its child, which lives on the stack.
    QWidget owner;
    View view(&owner);
    view.setPopupFlags(View::PopupFlags(flags));
    // A widget with a parent is normally embedded in it. setPopupFlags makes the view a window of
    // its own, even when no flag is given.
    QVERIFY(view.isWindow());
    QCOMPARE(view.windowFlags().testFlag(Qt::FramelessWindowHint), frameless);
    QCOMPARE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    QCOMPARE(view.testAttribute(Qt::WA_TranslucentBackground), translucent);

    // Flips whatever the row started with, so the hint is both set and cleared across the rows.
    view.setAlwaysOnTop(!onTop);
    QCOMPARE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint), !onTop);
}

void TstQmlView::engineDestroyedOnDemand()
{
    QPointer<QQmlEngine> engine = QML::Engine::instance();
    QCOMPARE(QML::Engine::instance(), engine.data());
    QML::Engine::destroy();
    QVERIFY(engine.isNull());
    // Destroying twice is harmless; the next use builds a fresh engine.
    QML::Engine::destroy();
    {
        // The inner scope ends the view before its engine is destroyed below.
        View view;
        QVERIFY(view.engine());
        QVERIFY(view.loadSource(MarkerScene));
    }
    QML::Engine::destroy();
}

namespace {

// Counts the components that are direct children of the engine, where a running preload keeps its
// own. Those deeper in the object tree are left out, so zero means that no preload is pending.
int pendingComponents(QQmlEngine* engine)
{
    return engine->findChildren<QQmlComponent*>(QString(), Qt::FindDirectChildrenOnly).size();
}

} // namespace

void TstQmlView::preloadedScenes_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("viewWaits");

    // The view either comes after the preload has finished or asks while it is still compiling.
    for (bool viewWaits : {true, false}) {
        const char* when = viewWaits ? "after" : "during";
        QTest::addRow("scene, view %s", when) << ContextScene << true << viewWaits;
        QTest::addRow("type error, view %s", when) << BrokenScene << false << viewWaits;
        QTest::addRow("missing file, view %s", when)
            << QUrl(QStringLiteral("qrc:/test/window/Preloaded.qml")) << false << viewWaits;
    }
}

void TstQmlView::preloadedScenes()
{
    QFETCH(QUrl, url);
    QFETCH(bool, loads);
    QFETCH(bool, viewWaits);
    // A new engine has compiled nothing yet, so scenes cached by earlier tests cannot make the
    // preload look finished.
    QML::Engine::destroy();
    QQmlEngine* engine = QML::Engine::instance();

    QML::Engine::preload(url);
    // Waiting runs the event loop until the compilation is done. Without it the view asks straight
    // after the preload call, and loadSource has to give the same result in both cases.
    if (viewWaits)
        QTRY_COMPARE(pendingComponents(engine), 0);
    View view;
    QCOMPARE(view.loadSource(url), loads);
    QCOMPARE(view.errors().isEmpty(), loads);
    if (loads)
        QCOMPARE(view.rootObject()->property("seenRootView").value<QObject*>(), &view);
    // The preload's request ends with its compilation; nothing of it stays with the engine.
    QTRY_COMPARE(pendingComponents(engine), 0);
}

void TstQmlView::preloadEndsWithTheEngine()
{
    // The engine goes right after the request, with no event loop in between to finish it. The
    // load that follows has to work on a new engine, undisturbed by what was left of the old one.
    QML::Engine::preload(ContextScene);
    QML::Engine::destroy();
    View view;
    QVERIFY(view.loadSource(ContextScene));
    QML::Engine::destroy();
}

namespace {

// What the software scene graph makes for each picture a window shows.
int pictureTextures()
{
    // Looks up a class internal to Qt by name. It exists only with the software backend; with
    // another one the count would not rise and the test would time out waiting for it.
    return LiveObjects::byClass().value("QSGSoftwarePixmapTexture");
}

} // namespace

void TstQmlView::closedViewFreesItsTextures_data()
{
    QTest::addColumn<QByteArray>("scene");

    // Rows hold the scene without its import line, which the test adds. In the list, index 0 to 3
    // alternate between b.png and a.png.
    QTest::newRow("picture") << QByteArray("Item { width: 120; height: 120; Image { source: \"a.png\" } }");
    // The delegates of a list outlive its scene until the event loop deletes them.
    QTest::newRow("pictures in a list") << QByteArray(
        "ListView { width: 120; height: 120; model: 4; "
        "delegate: Image { source: index % 2 ? \"a.png\" : \"b.png\" } }");
}

void TstQmlView::closedViewFreesItsTextures()
{
    QFETCH(QByteArray, scene);
    // Holds the scene and its pictures side by side, because relative image sources are resolved
    // against the folder of the QML file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"a.png", "b.png"}) {
        QImage picture(24, 24, QImage::Format_ARGB32);
        picture.fill(name[0] == 'a' ? Qt::red : Qt::blue);
        QVERIFY(picture.save(dir.filePath(QLatin1String(name))));
    }
    QFile file(dir.filePath(QStringLiteral("Scene.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick 2.15\n" + scene + '\n');
    // Closed before loading, so that the whole text has reached the disk when the engine reads it.
    file.close();

    LiveObjects::install();
    // Textures are compared with this starting count, so any that are already alive do not matter.
    const int before = pictureTextures();
    // On the heap, so that the view can be destroyed in the middle of the test and the count be
    // checked afterwards.
    auto view = std::make_unique<View>();
    QVERIFY(view->loadSource(QUrl::fromLocalFile(file.fileName())));
    view->resize(120, 120);
    view->show();
    // Textures are made when a frame is rendered and not while loading, so the event loop has to
    // run until the first one appears.
    QTRY_VERIFY(pictureTextures() > before);
    view.reset();
    // A plain compare without waiting: the textures have to be gone when the destructor returns,
    // including those of list delegates that would otherwise wait for the event loop.
    QCOMPARE(pictureTextures(), before);
}

// Creates the application object that widgets need and runs the class. The moc output is included
// below because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstQmlView)
#include "tst_qml_view.moc"
