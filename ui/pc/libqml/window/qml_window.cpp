/*
 * Builds a top-level widget window around one child View that fills it, and exposes the window to
 * the scene as "rootWindow". Subclasses load their scene through loadQML(), which takes the
 * window's size from the root item and then applies the limits of the virtual size methods. Menu
 * requests meet in openMenu(): frame clicks, F10 and the scene's menu button first store a point
 * in m_MenuAnchor, and the menu that a receiver opens while the signal runs is placed there. Size
 * limits are set again whenever resizability or a screen's geometry changes.
 */
#include "libqml/window/qml_window.h"

#include "libqml/items/menu_keys.h"
#include "libqml/window/event_name.h"
#include "libqml/window/qml_view.h"
#include "os/window_activation.h"
#include "zu/core/logging/logging.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>
#include <QShortcut>

namespace QML {

Window::Window(bool alwaysOnTop, QWidget* parent)
    : Utils::HelpInterface(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Queued, so that it acts on the window the subclass constructor has finished.
    if (alwaysOnTop)
        QMetaObject::invokeMethod(
            this, [this] { setAlwaysOnTop(); }, Qt::QueuedConnection);
    setWindowIcon(QGuiApplication::windowIcon());

    // The view and its "rootWindow" property have to exist before a subclass calls loadQML(),
    // since bindings read the property while the scene is being created.
    m_View = new View(this);
    m_View->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_View->viewContext()->setContextProperty(QStringLiteral("rootWindow"), this);
    m_View->move(0, 0);

    ZU_CONNECT(this, &Window::resizableChanged, this, [this] { setMinMaxSizes(); });
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        watchScreen(screen);
    ZU_CONNECT(qApp, &QGuiApplication::screenAdded, this, &Window::watchScreen);
}

Window::~Window()
{
    // Menus the window popped up offer its entries: they must not stay open without it. Their
    // own click handling may be running, hence deleteLater().
    for (const QPointer<QMenu>& menu : qAsConst(m_OpenMenus)) {
        if (menu) {
            menu->hide();
            // openMenu() has already tied aboutToHide to deleteLater(), and a second call does no
            // harm. This one also covers a menu that was hidden before.
            menu->deleteLater();
        }
    }
    // The scene goes first: once QWidget's destructor starts, QML sees rootWindow as null.
    delete m_View.data();
}

void Window::showAndActivate()
{
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

bool Window::canClose()
{
    return true;
}

QSize Window::minimumWindowSize() const
{
    return QSize(-1, -1);
}

QSize Window::maximumWindowSize() const
{
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// Turning resizing off ends in setMinMaxSizes(), reached through resizableChanged, which pins
// minimum and maximum to the current size. The flags are changed before the signal, so the pinning
// acts on the window as shown again.
void Window::setResizable(bool resizable)
{
    if (resizable == m_Resizable)
        return;
    m_Resizable = resizable;
    if (!resizable) {
        // Changing the flags hides a shown window; it stays where it was.
        const bool wasVisible = isVisible();
        setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint);
        if (wasVisible)
            show();
    }
    emit resizableChanged();
}

// The height is kept and the width follows: a ratio of 1.5 at height 400 gives a width of 600. In
// fullscreen only the value is stored. An unset ratio reads as 0, so setting 0 on a new window
// does nothing.
void Window::setAspectRatio(double aspectRatio)
{
    if (aspectRatio == this->aspectRatio())
        return;
    m_AspectRatio = aspectRatio;
    emit aspectRatioChanged();
    if (!m_WantsFullscreen)
        resize(int(aspectRatio * height()), height());
}

void Window::setWantsFullscreen(bool wantsFullscreen)
{
    if (wantsFullscreen == m_WantsFullscreen)
        return;
    if (wantsFullscreen) {
        showFullScreen();
        // The window state is checked because the request can fail. The property then stays false
        // and no signal is sent.
        if (!isFullScreen()) {
            ZU_LOG(Zu::Core::Logging::Debug) << "Setting fullscreen failed!";
            return;
        }
        m_WantsFullscreen = true;
        emit wantsFullscreenChanged();
        emit isFullscreenChanged();
        return;
    }
    showNormal();
    // Handlers of this signal still read wantsFullscreen as true; it turns false only afterwards,
    // with its own signal.
    emit isFullscreenChanged();
    m_WantsFullscreen = false;
    emit wantsFullscreenChanged();
    show();
}

QPoint Window::mousePos() const
{
    return m_View->mapFromGlobal(QCursor::pos());
}

QSize Window::boundSizeToLimit(const QSize& original, const QSize& limit) const
{
    // Small sizes grow as well as large ones shrinking: within 800x800, 1600x900 becomes 800x450
    // and 400x300 becomes 800x600.
    return original.scaled(limit, Qt::KeepAspectRatio);
}

QString Window::elideToFitWithOtherText(const QString& textToElide, const QFont& font, int elideMode,
    const QString& otherText, const QFont& otherFont, int totalWidth) const
{
    // The other text is never shortened; it takes its full width first. With a total of 200 and 60
    // for the other text, 140 are left for the elided one.
    const int width = totalWidth - View::textWidth(otherText, otherFont);
    return QFontMetrics(font).elidedText(textToElide, Qt::TextElideMode(elideMode), width);
}

// A resizable window gets the range of the virtual size methods, a fixed one its current size as
// both limits. Forcing applies the range to a fixed window too, as loadQML() does for a newly
// loaded scene.
void Window::setMinMaxSizes(bool forceComponentMinMaxSize)
{
    if (m_Resizable || forceComponentMinMaxSize) {
        // Qt warns about negative limits; "no minimum" is 0 to it.
        const QSize minimum = minimumWindowSize();
        setMinimumSize(qMax(0, minimum.width()), qMax(0, minimum.height()));
        setMaximumSize(maximumWindowSize());
        return;
    }
    setMinimumSize(size());
    setMaximumSize(size());
}

int Window::calcTextWidth(const QString& text, const QFont& font)
{
    return View::textWidth(text, font);
}

void Window::openMenu(QMenu* menu)
{
    if (!menu) {
        ZU_LOG(Zu::Core::Logging::Error) << "null"
                                         << "menu";
        return;
    }
    // The menu belongs to this method from the call on, so one that is not shown is deleted here.
    // Callers must not use the pointer afterwards.
    if (menu->isEmpty()) {
        ZU_LOG(Zu::Core::Logging::Error) << "empty"
                                         << "menu";
        delete menu;
        return;
    }
    // The signal comes from inside the menu's own hiding code, so deletion has to wait for the
    // event loop.
    ZU_CONNECT(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // Entries of menus deleted since the last call are dropped, or the list would grow with each
    // menu opened.
    m_OpenMenus.removeAll(nullptr);
    m_OpenMenus.append(menu);
    // A frame-icon anchor wins over the list's menu keys, and these over the cursor. The keys'
    // answer is kept in a local because it also decides, after popup(), whether an entry is
    // preselected.
    const std::optional<QPoint> keys = MenuKeys::pendingAnchor();
    menu->popup(m_MenuAnchor.value_or(keys.value_or(QCursor::pos())));
    // Asked for by a list's menu keys: the first entry the user may choose is chosen, as by Down, which
    // unlike setActiveAction() leaves a submenu closed until Right or Return opens it.
    if (keys) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    }
}

bool Window::event(QEvent* event)
{
    ZU_LOG(Zu::Core::Logging::Trace) << "QEvent:" << eventTypeName(event->type());
    if (event->type() == QEvent::Move)
        emit positionChanged();
    if (event->type() == QEvent::NonClientAreaMouseButtonPress) {
        ZU_LOG(Zu::Core::Logging::Info) << "QEvent::NonClientAreaMouseButtonPress";
        const QMouseEvent* mouseEvent = static_cast<QMouseEvent*>(event);
        // Returning true keeps the press from the base class. Other presses on the frame take the
        // normal path below.
        if (mouseEvent->button() == Qt::LeftButton && cursorInFrameIconArea(mouseEvent->globalPos())) {
            event->accept();
            emit windowFrameIconClicked();
            return true;
        }
    }
    return Utils::HelpInterface::event(event);
}

void Window::setAlwaysOnTop(bool onTop)
{
    Os::WindowActivation::setStayOnTop(this, onTop);
}

void Window::moveBy(int dx, int dy)
{
    // A maximised window stays put, so dragging the scene cannot shift it off its screen position.
    if (isMaximized())
        return;
    move(pos() + QPoint(dx, dy));
}

void Window::setItemCursor(QQuickItem* object, int shape)
{
    if (!object) {
        qWarning("WControllerView::setItemCursor invalid QGraphicsObject");
        return;
    }
    object->setCursor(QCursor(Qt::CursorShape(shape)));
}

void Window::openMenuAt(QMenu* menu, const QPoint& globalPos)
{
    // The anchor lasts for this one call and is cleared even when openMenu() rejects the menu, so
    // the next menu is not placed by it.
    m_MenuAnchor = globalPos;
    openMenu(menu);
    m_MenuAnchor.reset();
}

void Window::requestFrameMenu(const QPointF& scenePos)
{
    if (!m_FrameIconMenuEnabled)
        return;
    // The view fills the window and the scene fills the view, so scene coordinates serve as view
    // coordinates once rounded to whole pixels.
    emitFrameIconClicked(m_View->mapToGlobal(scenePos.toPoint()));
}

bool Window::loadQML(const QString& url)
{
    if (!m_View) {
        Zu::Core::Logging::preconditionFailed("m_DeclarativeView", true, __FILE__, __LINE__, Q_FUNC_INFO);
        return false;
    }
    m_View->loadSource(QUrl(url));
    // Without a root item there is no size to take. A load with errors can leave an earlier scene
    // and its root in place, which is why errors() is asked again at the end.
    if (!m_View->rootObject()) {
        Zu::Core::Logging::preconditionFailed("m_DeclarativeView->rootObject()", true, __FILE__, __LINE__, Q_FUNC_INFO);
        return false;
    }
    // The root item's own size, before the view resized it.
    QSize size = m_View->initialSize();
    if (size.width() < 1 && size.height() < 1)
        size = minimumWindowSize();
    resize(size);
    setMinMaxSizes(true);
    return m_View->errors().isEmpty();
}

void Window::setTitle(const QString& title)
{
    setWindowTitle(title);
    setWindowIconText(title);
}

// The shortcut is created on the first enabling and then only switched on and off, so repeated
// toggling never adds a second F10 handler.
void Window::setFrameIconMenuEnabled(bool enabled)
{
    if (enabled == m_FrameIconMenuEnabled)
        return;
    m_FrameIconMenuEnabled = enabled;
    // F10 is the desktop's usual key for a window's menu.
    if (enabled && !m_FrameMenuShortcut) {
        m_FrameMenuShortcut = new QShortcut(QKeySequence(Qt::Key_F10), this);
        m_FrameMenuShortcut->setContext(Qt::WindowShortcut);
        ZU_CONNECT(m_FrameMenuShortcut, &QShortcut::activated, this, &Window::onFrameMenuKey);
    }
    if (m_FrameMenuShortcut)
        m_FrameMenuShortcut->setEnabled(enabled);
    emit frameIconMenuEnabledChanged();
}

void Window::resizeEvent(QResizeEvent* event)
{
    // The view is placed by hand, as no layout does it. It has its new geometry before sizeChanged
    // reaches the scene.
    m_View->setGeometry(0, 0, width(), height());
    Utils::HelpInterface::resizeEvent(event);
    emit sizeChanged();
}

void Window::closeEvent(QCloseEvent* event)
{
    if (canClose())
        event->accept();
    else
        event->ignore();
}

void Window::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        emit languageChanged();
        event->accept();
    } else if (event->type() == QEvent::WindowStateChange) {
        emit windowStateChanged();
    }
    Utils::HelpInterface::changeEvent(event);
}

bool Window::cursorInFrameIconArea(const QPoint& globalPos) const
{
    // Only the right and bottom bounds are tested, since the press is already known to be on the
    // frame. With the frame at (100, 80), points up to x 150 and y 110 count.
    const QRect frame = frameGeometry();
    return globalPos.x() <= frame.left() + FrameIconAreaWidth && globalPos.y() <= frame.top() + FrameIconAreaHeight;
}

void Window::watchScreen(QScreen* screen)
{
    // The lambda drops the signal's rectangle and so calls without forcing. As the window is the
    // context object, the connection ends with it.
    ZU_CONNECT(screen, &QScreen::geometryChanged, this, [this] { setMinMaxSizes(); });
}

void Window::onFrameMenuKey()
{
    emitFrameIconClicked(m_View->mapToGlobal(QPoint(0, 0)));
}

void Window::emitFrameIconClicked(const QPoint& globalPos)
{
    // Receivers open the menu while the signal runs; a later menu opens at the cursor again.
    m_MenuAnchor = globalPos;
    // A receiver may delete the window while the signal runs, and touching the member afterwards
    // would then be invalid.
    const QPointer<Window> alive(this);
    emit windowFrameIconClicked();
    if (alive)
        m_MenuAnchor.reset();
}

} // namespace QML
