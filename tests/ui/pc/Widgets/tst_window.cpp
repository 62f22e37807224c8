/*
 * Checks the base window: its flags and buttons, closing, registration with the application's
 * window manager, the status line and the header logo. Settings, theme values and the on-top query
 * are set before a window is constructed, and the test then reads the effect from public state or
 * child labels. Closing leads to a deferred delete, so tests run pending deletions before looking
 * at a QPointer. init() gives each test new settings stores, and cleanup() puts the on-top query
 * back and expects no window left over. Status texts pass through HTML, so they are compared as
 * rendered.
 */
#include "Utils/windowing/window_manager.h"
#include "Utils/windowing/window_placement.h"
#include "Widgets/window.h"
#include "support/application_test_main.h"
#include "support/settings_store_fixture.h"
#include "vorn/settings/settings.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>

using Widgets::Window;

namespace {

// A dialog with unsaved input: it refuses to close.
class RefusingWindow : public Window
{
public:
    // No parent, no request to stay on top, and registered, so that sign-out and session end reach
    // it.
    RefusingWindow()
        : Window(nullptr, false, true)
    {
    }
    int asked = 0;
    bool canClose() override
    {
        ++asked;
        return false;
    }
};

QLabel* statusLabel(const QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("mainWindowStatusLabel"));
}

// What the user reads in the status line.
QString shownStatus(const QWidget* window)
{
    // The label holds markup that carries the colour. Rendering it undoes the escaping, so angle
    // brackets escaped in the label's text read as brackets again, while tags put in raw would
    // vanish.
    QTextDocument document;
    document.setHtml(statusLabel(window)->text());
    return document.toPlainText();
}

QLabel* logoLabel(const QWidget* window)
{
    // The logo is taken to be the direct child label that is not the status label, so a further
    // label placed straight on the window could be mistaken for it. Null means that no logo has
    // been made yet.
    const QList<QLabel*> labels = window->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        if (label != statusLabel(window))
            return label;
    }
    return nullptr;
}

void writeImage(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // A failing QVERIFY leaves only this helper; the test that called it is marked failed but
    // carries on.
    QVERIFY(image.save(path, "PNG"));
}

// Waits for a span of the event loop, driven by a timer's signal.
void waitFor(int milliseconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    QSignalSpy fired(&timer, &QTimer::timeout);
    timer.start(milliseconds);
    // The wait runs the event loop, so the window's own timers can fire meanwhile; the extra 5000
    // ms are just a limit for a slow machine.
    QVERIFY(fired.wait(milliseconds + 5000));
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void closeShortcutClosesTheWindow();
    void stayOnTop_data();
    void stayOnTop();
    void setStaysOnTopKeepsOtherFlags();
    void registration_data();
    void registration();
    void refusingWindowIsDeletedAtSessionEnd();
    void parentOwnsWithoutEmbedding();
    void canCloseDecides();
    void setTitle();
    void windowButtons_data();
    void windowButtons();
    void notResizableKeepsItsSize_data();
    void notResizableKeepsItsSize();
    void statusIsPlainText_data();
    void statusIsPlainText();
    void statusKeepsItsColour();
    void timedStatusReturnsToLastingText();
    void secondTimedStatusRestartsTimer();
    void lastingStatusStopsTimer();
    void statusLabelFollowsResize();
    void headerIcon_data();
    void headerIcon();
    void headerIconKeepsLogoWhenPathFails();
    void headerIconReloadsOnStyleChange();

private:
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

void TestWindow::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>(
        std::initializer_list<int> {Vorn::Settings::User, Vorn::Settings::Theme});
    QVERIFY(QDir(m_Stores->directory(Vorn::Settings::User)).exists());
}

void TestWindow::cleanup()
{
    // The application's own answer, should a test have pinned windows through the registry.
    application()->windowManager().setAlwaysOnTopQuery([] { return application()->isAlwaysOnTop(); });
    // Deletions run before the count, since a closed window is still a top-level widget until
    // then.
    runDeferredDeletes();
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

void TestWindow::construction()
{
    Window window(nullptr, false, false);
    QCOMPARE(window.windowTitle(), QStringLiteral("Give Me a Name"));
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(statusLabel(&window));
    QCOMPARE(statusLabel(&window)->parent(), &window);
    QVERIFY(statusLabel(&window)->text().isEmpty());
    // A new window may grow to the available screen area and no further, and it starts centred in
    // it by its frame size.
    QCOMPARE(window.maximumSize(), Utils::WindowManager::availableGeometry().size());
    const auto centred = Utils::WindowPlacement::centeredRect(
        Utils::WindowManager::availableGeometry(), window.frameGeometry().size());
    QCOMPARE(window.pos(), centred.position);
    QVERIFY(window.canMinimize());
    QVERIFY(window.canMaximize());
    QVERIFY(window.helpContext().isEmpty());
}

void TestWindow::closeShortcutClosesTheWindow()
{
    QPointer<Window> window(new Window(nullptr, false, false));
    const QList<QShortcut*> shortcuts = window->findChildren<QShortcut*>();
    QCOMPARE(shortcuts.size(), 1);
    QCOMPARE(shortcuts.first()->key(), QKeySequence(QKeySequence::Close));
    QCOMPARE(shortcuts.first()->context(), Qt::WindowShortcut);

    window->show();
    // A window shortcut fires only in the active window, so the keys are sent after activation.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keySequence(window, QKeySequence(QKeySequence::Close));
    runDeferredDeletes();
    QVERIFY(!window);
}

void TestWindow::stayOnTop_data()
{
    QTest::addColumn<bool>("requested");
    // An invalid variant stands for a setting that is not written at all.
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("onTop");

    // Any one of the three sources is enough: the creator's request, the user's setting or the
    // answer of the query. A false request with the setting on therefore gives a window on top.
    QTest::newRow("neither") << false << QVariant() << false << false;
    QTest::newRow("setting off") << false << QVariant(false) << false << false;
    QTest::newRow("setting on overrides false") << false << QVariant(true) << false << true;
    QTest::newRow("creator asks") << true << QVariant(false) << false << true;
    QTest::newRow("both") << true << QVariant(true) << false << true;
    // A window pinned on top elsewhere, as the application answers through the registry.
    QTest::newRow("another window pinned") << false << QVariant(false) << true << true;
}

void TestWindow::stayOnTop()
{
    QFETCH(bool, requested);
    QFETCH(QVariant, setting);
    QFETCH(bool, pinned);
    QFETCH(bool, onTop);

    // Set before the constructor runs, because the flag is checked right after it. cleanup()
    // restores the query.
    application()->windowManager().setAlwaysOnTopQuery([pinned] { return pinned; });
    if (setting.isValid())
        Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("mainWindow/alwaysontop"), setting);
    Window window(nullptr, requested, false);
    QCOMPARE(bool(window.windowFlags() & Qt::WindowStaysOnTopHint), onTop);
}

void TestWindow::setStaysOnTopKeepsOtherFlags()
{
    Window window(nullptr, false, false);
    // Removing a button first gives flags that differ from the defaults; a setter that rebuilt
    // them from defaults would fail the comparison.
    window.setCanMinimize(false);
    const Qt::WindowFlags before = window.windowFlags();
    window.setStaysOnTop(true);
    QCOMPARE(window.windowFlags(), before | Qt::WindowStaysOnTopHint);
    window.setStaysOnTop(false);
    QCOMPARE(window.windowFlags(), before);
}

void TestWindow::registration_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("sessionClosed");
    QTest::addColumn<bool>("gone");

    // Registration alone decides the outcome: a window that agrees to close goes on either event,
    // and an unregistered one stays on both.
    QTest::newRow("registered, sign-out") << true << false << true;
    QTest::newRow("registered, session end") << true << true << true;
    QTest::newRow("not registered, sign-out") << false << false << false;
    QTest::newRow("not registered, session end") << false << true << false;
}

void TestWindow::registration()
{
    QFETCH(bool, registered);
    QFETCH(bool, sessionClosed);
    QFETCH(bool, gone);

    QPointer<Window> window(new Window(nullptr, false, registered));
    window->show();
    Utils::WindowManager& registry = application()->windowManager();
    if (sessionClosed)
        registry.cbSessionClosed();
    else
        registry.cbSigningOut();
    runDeferredDeletes();
    QCOMPARE(window.isNull(), gone);
    if (!gone)
        QVERIFY(window->isVisible());
    // A window that stayed has to go before cleanup() counts; for one already gone the pointer is
    // null and nothing happens.
    delete window.data();
}

void TestWindow::parentOwnsWithoutEmbedding()
{
    QWidget owner;
    QPointer<Window> window(new Window(&owner, false, true));
    // A plain widget with a parent would be embedded in it; this one stays a window and has the
    // parent as its owner.
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), &owner);
    // A registered window with an owner still goes with the session.
    application()->windowManager().cbSessionClosed();
    runDeferredDeletes();
    QVERIFY(window.isNull());
}

// Sign-out asks the window and respects its refusal, whereas session end deletes it even though
// canClose() says no.
void TestWindow::refusingWindowIsDeletedAtSessionEnd()
{
    auto* refusing = new RefusingWindow;
    QPointer<Window> window(refusing);
    window->show();
    application()->windowManager().cbSigningOut();
    runDeferredDeletes();
    QVERIFY(window);
    QCOMPARE(refusing->asked, 1);
    QVERIFY(window->isVisible());

    application()->windowManager().cbSessionClosed();
    // Still there because the deletion is deferred; it happens when pending deletions are run.
    QVERIFY(window);
    runDeferredDeletes();
    QVERIFY(!window);
}

void TestWindow::canCloseDecides()
{
    auto* refusing = new RefusingWindow;
    QPointer<Window> keep(refusing);
    keep->show();
    QVERIFY(!keep->close());
    runDeferredDeletes();
    QVERIFY(keep && keep->isVisible());
    // Deleting does not go through close(), so the refusal does not matter here.
    delete keep.data();

    QPointer<Window> plain(new Window(nullptr, false, false));
    plain->show();
    QVERIFY(plain->close());
    runDeferredDeletes();
    QVERIFY(!plain);
}

void TestWindow::setTitle()
{
    Window window(nullptr, false, false);
    window.setTitle(QStringLiteral("Add Group"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Add Group"));
    QCOMPARE(window.windowIconText(), QStringLiteral("Add Group"));
}

void TestWindow::windowButtons_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("value");
    QTest::addColumn<int>("setFlags");
    QTest::addColumn<int>("clearedFlags");
    QTest::addColumn<bool>("canMinimize");
    QTest::addColumn<bool>("canMaximize");

    const int custom = Qt::CustomizeWindowHint;
    const int minimize = Qt::WindowMinimizeButtonHint;
    const int maximize = Qt::WindowMaximizeButtonHint;
    const int fixed = Qt::MSWindowsFixedSizeDialogHint;
    // Each row expects the customize hint, whichever setter ran. Fixing the size also takes away
    // the maximize button but leaves minimizing allowed, and making the window resizable again
    // brings the maximize button back.
    QTest::newRow("minimize on") << "minimize" << true << (custom | minimize) << 0 << true << true;
    QTest::newRow("minimize off") << "minimize" << false << custom << minimize << false << true;
    QTest::newRow("maximize on") << "maximize" << true << (custom | maximize) << 0 << true << true;
    QTest::newRow("maximize off") << "maximize" << false << custom << maximize << true << false;
    QTest::newRow("resizable") << "resizable" << true << (custom | maximize) << fixed << true << true;
    QTest::newRow("fixed size") << "resizable" << false << (custom | fixed) << maximize << true << false;
}

void TestWindow::windowButtons()
{
    QFETCH(QString, call);
    QFETCH(bool, value);
    QFETCH(int, setFlags);
    QFETCH(int, clearedFlags);
    QFETCH(bool, canMinimize);
    QFETCH(bool, canMaximize);

    Window window(nullptr, false, false);
    // Start from the opposite so that every change shows.
    const auto apply = [&window, &call](bool on) {
        if (call == QLatin1String("minimize"))
            window.setCanMinimize(on);
        else if (call == QLatin1String("maximize"))
            window.setCanMaximize(on);
        else
            window.setResizable(on);
    };
    apply(!value);
    apply(value);

    const int flags = int(window.windowFlags());
    QCOMPARE(flags & setFlags, setFlags);
    QCOMPARE(flags & clearedFlags, 0);
    QCOMPARE(window.canMinimize(), canMinimize);
    QCOMPARE(window.canMaximize(), canMaximize);
}

void TestWindow::statusIsPlainText_data()
{
    QTest::addColumn<QString>("message");

    // The messages must come out character by character: tags stay visible, the entity is not
    // decoded to a bare ampersand, and a closing font tag cannot end the colour markup around it.
    QTest::newRow("words") << "Connected";
    QTest::newRow("markup") << "<b>Bob</b> <img src=\"http://example.com/x.png\">";
    QTest::newRow("entity") << "Tom &amp; Jerry & co";
    QTest::newRow("closing the font") << "</font><a href=\"http://example.com\">click</a>";
    QTest::newRow("line break") << "one<br>two";
}

void TestWindow::statusIsPlainText()
{
    QFETCH(QString, message);

    Window window(nullptr, false, false);
    window.setStatus(QStringLiteral("red"), message);
    QCOMPARE(shownStatus(&window), message);
    // The timed form must escape as well; its 5 seconds outlast the check.
    window.setStatus(QStringLiteral("red"), message, 5);
    QCOMPARE(shownStatus(&window), message);
}

void TestWindow::statusKeepsItsColour()
{
    Window window(nullptr, false, false);
    window.setStatus(QStringLiteral("#00ff00"), QStringLiteral("Saved"));
    QTextDocument document;
    document.setHtml(statusLabel(&window)->text());
    QTextCursor cursor(&document);
    // charFormat() describes the character before the cursor, so the cursor moves past the first
    // letter.
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(QStringLiteral("#00ff00")));

    // A colour cannot open markup of its own.
    window.setStatus(QStringLiteral("red\"><b>bold</b><font color=\"blue"), QStringLiteral("Saved"));
    // Put raw into a quoted attribute, that colour would end it early and the line would read
    // "boldSaved".
    QCOMPARE(shownStatus(&window), QStringLiteral("Saved"));
}

void TestWindow::timedStatusReturnsToLastingText()
{
    Window window(nullptr, false, false);
    window.setStatus(QStringLiteral("black"), QStringLiteral("Ready"));
    window.setStatus(QStringLiteral("red"), QStringLiteral("Saving failed"), 1);
    QCOMPARE(shownStatus(&window), QStringLiteral("Saving failed"));
    QTRY_COMPARE_WITH_TIMEOUT(shownStatus(&window), QStringLiteral("Ready"), 5000);

    // With no lasting text yet, the line empties.
    Window fresh(nullptr, false, false);
    fresh.setStatus(QStringLiteral("red"), QStringLiteral("Busy"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(shownStatus(&fresh).isEmpty(), 5000);
}

void TestWindow::secondTimedStatusRestartsTimer()
{
    Window window(nullptr, false, false);
    window.setStatus(QStringLiteral("black"), QStringLiteral("Ready"));
    QElapsedTimer clock;
    clock.start();
    window.setStatus(QStringLiteral("red"), QStringLiteral("first"), 1);
    window.setStatus(QStringLiteral("red"), QStringLiteral("second"), 2);
    QCOMPARE(shownStatus(&window), QStringLiteral("second"));
    // Had the first timer survived, "Ready" would return after about 1000 ms; with the second it
    // takes about 2000, or 1900 with the drift. The 1500 below lies between the two.
    QTRY_COMPARE_WITH_TIMEOUT(shownStatus(&window), QStringLiteral("Ready"), 6000);
    // The one-second timer was stopped; only the two-second one ran (coarse timers drift 5 %).
    QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed())));
}

void TestWindow::lastingStatusStopsTimer()
{
    Window window(nullptr, false, false);
    window.setStatus(QStringLiteral("black"), QStringLiteral("Ready"));
    window.setStatus(QStringLiteral("red"), QStringLiteral("Saving"), 1);
    window.setStatus(QStringLiteral("green"), QStringLiteral("Saved"));
    // Longer than the one second above, so a timer left running would have fired by now.
    waitFor(1500);
    QCOMPARE(shownStatus(&window), QStringLiteral("Saved"));
}

void TestWindow::notResizableKeepsItsSize_data()
{
    QTest::addColumn<bool>("whileShown");

    // Changing the flags of a shown window makes Qt hide it, so the size is fixed once before and
    // once after showing, and the window must be visible afterwards.
    QTest::newRow("made fixed before it shows") << false;
    QTest::newRow("made fixed while shown") << true;
}

void TestWindow::notResizableKeepsItsSize()
{
    QFETCH(bool, whileShown);

    Window window(nullptr, false, false);
    const QSize freeMinimum = window.minimumSize();
    const QSize freeMaximum = window.maximumSize();
    const QSize fixed(320, 240);
    window.resize(fixed);
    if (!whileShown)
        window.setResizable(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (whileShown)
        window.setResizable(false);
    QVERIFY(!window.isResizable());
    QVERIFY(window.isVisible());

    // Equal limits are what a window manager keeps a window's size by.
    QCOMPARE(window.minimumSize(), fixed);
    QCOMPARE(window.maximumSize(), fixed);
    // Equal limits clamp this request, so the window stays at 320 by 240.
    window.resize(500, 400);
    QCOMPARE(window.size(), fixed);

    window.setResizable(true);
    QCOMPARE(window.minimumSize(), freeMinimum);
    QCOMPARE(window.maximumSize(), freeMaximum);
    window.resize(500, 400);
    QTRY_COMPARE(window.size(), QSize(500, 400));
}

void TestWindow::statusLabelFollowsResize()
{
    Window window(nullptr, false, false);
    window.setStatus(QStringLiteral("black"), QStringLiteral("Ready"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(400, 300);
    QTRY_COMPARE(window.size(), QSize(400, 300));
    const QLabel* label = statusLabel(&window);
    QCOMPARE(label->x(), 0);
    // The label starts at the left edge and stops 5 pixels short of the right: 400 - 5 = 395. Its
    // bottom stays 10 pixels above the window's, so a label 20 high would sit at y = 270.
    QCOMPARE(label->width(), 395);
    QCOMPARE(label->height(), label->sizeHint().height());
    QCOMPARE(label->y(), 300 - label->height() - 10);
}

void TestWindow::headerIcon_data()
{
    QTest::addColumn<QVariant>("logoX");
    QTest::addColumn<QVariant>("logoY");
    QTest::addColumn<QPoint>("position");

    // Invalid variants leave the theme without a position, so the default of 5, 5 applies.
    QTest::newRow("theme default") << QVariant() << QVariant() << QPoint(5, 5);
    QTest::newRow("theme places it") << QVariant(12) << QVariant(7) << QPoint(12, 7);
}

void TestWindow::headerIcon()
{
    QFETCH(QVariant, logoX);
    QFETCH(QVariant, logoY);
    QFETCH(QPoint, position);

    if (logoX.isValid()) {
        Vorn::Settings theme(Vorn::Settings::Theme);
        theme.setValue(QStringLiteral("window/logo_x"), logoX);
        theme.setValue(QStringLiteral("window/logo_y"), logoY);
    }
    const QString path = m_Stores->dirs.path(QStringLiteral("logo.png"));
    writeImage(path, QSize(24, 16));

    Window window(nullptr, false, false);
    // An empty path makes no label, so the label found below comes from the second call.
    window.setHeaderIcon(QString());
    QVERIFY(!logoLabel(&window));

    window.setHeaderIcon(path);
    QLabel* logo = logoLabel(&window);
    QVERIFY(logo);
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(24, 16));
    QCOMPARE(logo->size(), QSize(24, 16));
    QCOMPARE(logo->pos(), position);
    QCOMPARE(logo->focusPolicy(), Qt::NoFocus);
    QVERIFY(logo->isEnabled());

    // A child of a hidden window is never visible, so the window is shown before visibility is
    // tested.
    window.show();
    window.showHeaderIcon(false);
    QVERIFY(!logo->isVisible());
    QVERIFY(!logo->isEnabled());
    window.showHeaderIcon(true);
    QVERIFY(logo->isVisible());
    QVERIFY(logo->isEnabled());
}

void TestWindow::headerIconKeepsLogoWhenPathFails()
{
    const QString path = m_Stores->dirs.path(QStringLiteral("logo.png"));
    writeImage(path, QSize(24, 16));
    Window window(nullptr, false, false);
    window.setHeaderIcon(path);
    QLabel* logo = logoLabel(&window);
    QVERIFY(logo);

    // A file that cannot be loaded leaves both the label and its picture as they were.
    window.setHeaderIcon(m_Stores->dirs.path(QStringLiteral("missing.png")));
    QCOMPARE(logoLabel(&window), logo);
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(24, 16));
}

void TestWindow::headerIconReloadsOnStyleChange()
{
    const QString path = m_Stores->dirs.path(QStringLiteral("logo.png"));
    writeImage(path, QSize(24, 16));
    Window window(nullptr, false, false);
    window.setHeaderIcon(path);

    // A new theme brings a new logo under the same path.
    writeImage(path, QSize(40, 30));
    // The window has to remember the path and read the file again; a picture kept from the first
    // load would still be 24 by 16. sendEvent delivers at once, so the result can be checked
    // without running the event loop.
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(&window, &styleChange);
    QCOMPARE(logoLabel(&window)->size(), QSize(40, 30));
}

int main(int argc, char** argv)
{
    // The tests need application() with its window manager, which QTEST_MAIN would not set up.
    return runWithApplication<TestWindow>(argc, argv);
}

#include "tst_window.moc"
