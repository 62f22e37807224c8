/*
 * Places and raises windows, and closes or deletes the registered ones by signal. The placement
 * methods gather screens, frame sizes and neighbouring windows from Qt, leave the arithmetic to
 * WindowPlacement and then move the window to the result. Screens pass between the helpers as
 * indexes into QGuiApplication::screens(), with -1 for none. The shared state is one pointer to
 * the current registry, which setInstance sets and the destructor clears; the static placement
 * methods work without it.
 */
#include "Utils/windowing/window_manager.h"

#include "Utils/windowing/window_placement.h"
#include "os/window_activation.h"
#include "zu/core/logging/logging.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace Utils {

namespace {

const QString QmlPrefix = QStringLiteral("QML::");
const char* const MainWindowClass = "QML::MainWindow";

QString windowKind(const QWidget* widget)
{
    return QString::fromLatin1(widget->metaObject()->className()).remove(QmlPrefix);
}

// Index in QGuiApplication::screens() of the screen showing most of the widget, -1 when none.
int screenNumber(const QWidget* widget)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QRect frame = widget->frameGeometry();
    // An empty overlap has area 0 and never beats bestArea, so a widget outside all screens leaves
    // best at -1. On a tie the earlier screen wins.
    int best = -1;
    int bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect overlap = screens.at(i)->geometry().intersected(frame);
        const int area = overlap.width() * overlap.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    // Off-screen or empty frames overlap nothing; the screen Qt assigned to the native window
    // decides then, if there is one.
    if (best < 0 && widget->windowHandle() && widget->windowHandle()->screen())
        best = screens.indexOf(widget->windowHandle()->screen());
    return best;
}

QScreen* screenAt(int number)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A number that is -1 or past the end falls back to the primary screen, which is itself null
    // when there are no screens.
    return number >= 0 && number < screens.size() ? screens.at(number) : QGuiApplication::primaryScreen();
}

int primaryScreenNumber()
{
    return QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
}

WindowManager* current = nullptr;

} // namespace

WindowManager::WindowManager() = default;

WindowManager::~WindowManager()
{
    // Another registry may have been set since; its pointer must survive this one's destruction.
    if (current == this)
        current = nullptr;
}

void WindowManager::registerWindow(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    // Deletion waits for the event loop, so a window is not destroyed inside its own running
    // handler. Closing, below, goes through the window's closeEvent, which may refuse it.
    ZU_CONNECT(this, &WindowManager::deleteWindows, window, &QObject::deleteLater);
    ZU_CONNECT(this, &WindowManager::closeWindows, window, &QWidget::close);
}

void WindowManager::cbSessionClosed()
{
    emit deleteWindows();
}

void WindowManager::cbSigningOut()
{
    emit closeWindows();
}

QWidget* WindowManager::mainWindow()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        // Compares class names through the meta-object, so this code needs no header of the main
        // window; subclasses match too.
        if (widget && widget->inherits(MainWindowClass))
            return widget;
    }
    return nullptr;
}

WindowManager* WindowManager::instance()
{
    return current;
}

void WindowManager::setInstance(WindowManager* registry)
{
    current = registry;
}

void WindowManager::setAlwaysOnTopQuery(std::function<bool()> query)
{
    m_AlwaysOnTopQuery = std::move(query);
}

bool WindowManager::isAlwaysOnTop() const
{
    // Calling an empty std::function would throw, hence the test first.
    return m_AlwaysOnTopQuery && m_AlwaysOnTopQuery();
}

QRect WindowManager::availableGeometry(int* screenNumberOut)
{
    int number = -1;
    if (QWidget* main = mainWindow())
        number = screenNumber(main);
    if (number < 0)
        number = primaryScreenNumber();
    if (screenNumberOut)
        *screenNumberOut = number;
    // Without any screen the number is still -1 here and the result is a null rectangle.
    QScreen* screen = screenAt(number);
    return screen ? screen->availableGeometry() : QRect();
}

void WindowManager::centerWindow(QWidget* window)
{
    if (!window)
        return;
    const auto centred = WindowPlacement::centeredRect(availableGeometry(), window->frameGeometry().size());
    window->move(centred.position);
}

void WindowManager::positionCascadingWindow(QWidget* window)
{
    if (!window)
        return;
    int screen = -1;
    const QRect available = availableGeometry(&screen);
    // Stays (-1, -1) unless windowPositions finds a window of the same class to measure.
    QSize margins(-1, -1);
    const QList<QPoint> others = windowPositions(window, screen, &margins);
    window->move(WindowPlacement::cascadePosition(available, window->frameGeometry().size(), margins, others));
}

void WindowManager::restoreGeometry(QWidget* window, const QRect& stored)
{
    if (!window)
        return;
    QList<QRect> screens;
    const QList<QScreen*> all = QGuiApplication::screens();
    // Available areas leave out panels and task bars, so a stored place underneath one does not
    // count as fitting.
    for (const QScreen* screen : all)
        screens.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto restored = WindowPlacement::restoreGeometry(
        screens, primary ? primary->availableGeometry() : QRect(), window->frameGeometry().size(), stored);
    // Position and size are independent: either may be empty, and that part of the window then
    // stays as it is.
    if (restored.position)
        window->move(*restored.position);
    if (restored.size)
        window->resize(*restored.size);
}

void WindowManager::keepWindowOnScreen(QWidget* window, int width, int height)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Visible))
        return;
    const QScreen* screen = screenAt(screenNumber(window));
    if (!screen)
        return;
    const auto position = WindowPlacement::keepOnScreen(
        screen->availableGeometry(), window->frameGeometry(), window->size(), QSize(width, height));
    if (position)
        window->move(*position);
}

void WindowManager::activateWindow(QWidget* widget)
{
    if (widget)
        widget->activateWindow();
}

void WindowManager::forceRaiseAllWindowsInFront(QWidget* window)
{
    // The native handle exists only once the window has been created by the platform; before that
    // there is nothing to raise.
    if (!window || !window->isWindow() || !window->windowHandle())
        return;
    // The desktop has no per-thread foreground lock to attach to; the OS layer raises directly.
    ZU_LOG(0) << "Own thread is running as current and foreground windows thread matches that.";
    Os::WindowActivation::forceActivate(window);
}

QList<QPoint> windowPositions(QWidget* window, int screen, QSize* margins)
{
    QList<QPoint> positions;
    if (!window)
        return positions;
    const QString kind = windowKind(window);
    if (kind.isEmpty())
        return positions;
    const QWidget* main = WindowManager::mainWindow();
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (!widget || !widget->isWindow() || widget == window || widget == main || screenNumber(widget) != screen)
            continue;
        const QString otherKind = windowKind(widget);
        ZU_LOG(0) << "Class: " << otherKind << ", Wnd: " << kind;
        if (otherKind != kind)
            continue;
        positions.append(widget->pos());
        // Measures until both components are at least 1, so a frameless window, which gives 0,
        // lets the next one try. A frame of 816x639 around a client area of 800x600 gives 16x39.
        if (margins && (margins->width() < 1 || margins->height() < 1))
            *margins = widget->frameGeometry().size() - widget->size();
    }
    return positions;
}

} // namespace Utils
