/*
 * Hosts one Qt Quick scene in a widget on the shared engine, with a context of its own that gives
 * the scene the view, the palette and a helper. A scene loads at once through loadSource() or,
 * through loadSourceWhenShown(), no later than the moment the view is shown. Mouse events update
 * the pointer position and restart single-shot timers that lead to the idle states; key events go
 * through the style chord first. The event handlers also pass their events on to QQuickWidget, so
 * the scene is served as usual. On destruction the scene is taken down while the window can still
 * render.
 */
#include "libqml/window/qml_view.h"

#include "libqml/utils/qml_helper.h"
#include "libqml/utils/style.h"
#include "libqml/utils/style_view.h"
#include "libqml/window/event_name.h"
#include "libqml/window/qml_engine.h"
#include "os/window_activation.h"
#include "zu/core/logging/logging.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

namespace QML {

namespace {

// Walks visual children, so it also finds pictures in list delegates. The test is by class name,
// as QQuickImageBase has no public header.
void collectImages(QQuickItem* item, std::vector<QPointer<QQuickItem>>& images)
{
    if (item->inherits("QQuickImageBase"))
        images.emplace_back(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collectImages(child, images);
}

// Qt 5.15's software scene graph frees a window's textures only when their image goes while the
// window still renders: those left when its render context ends are never freed. So the scene
// goes first, with the pictures of list delegates, which would otherwise wait for the event loop;
// the picture cache then lets go of what no other window shows, and one more frame frees the
// textures of those pictures.
void releaseSoftwareScene(QQuickWidget* view)
{
    QQuickWindow* window = view->quickWindow();
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return;
    std::vector<QPointer<QQuickItem>> images;
    if (QQuickItem* root = view->rootObject()) {
        // Collected before the root goes, for afterwards nothing here leads to the delegates any
        // more.
        collectImages(root, images);
        delete root;
    }
    // Pointers to images that went with the root or with a parent image are null by now, and
    // deleting null does nothing.
    for (const QPointer<QQuickItem>& image : images)
        delete image.data();
    window->releaseResources();
    if (window->isSceneGraphInitialized() && !window->size().isEmpty())
        view->grabFramebuffer();
}

} // namespace

View::View(QWidget* parent)
    : QQuickWidget(Engine::instance(), parent)
    , m_QmlHelper(new QmlHelper(this))
    , m_Style(Style::instance())
    , m_Context(new QQmlContext(engine()->rootContext(), this))
    , m_IdleTimer(new QTimer(this))
    , m_IdleOnMoveTimer(new QTimer(this))
{
    m_IdleTimer->setSingleShot(true);
    m_IdleOnMoveTimer->setSingleShot(true);
    setIdleTimeout(DefaultIdleTimeout);
    m_IdleOnMoveTimer->setInterval(IdleOnMoveInterval);
    setMouseTracking(true);
    ZU_CONNECT(m_IdleTimer, &QTimer::timeout, this, &View::timeout);
    ZU_CONNECT(m_IdleOnMoveTimer, &QTimer::timeout, this, &View::idleOnMoveTimeout);
    ZU_CONNECT(this, &View::styleKeyChordPressed, this, [] { StyleView::open(); });

    // The names live in this view's child context, so each view's scene sees its own rootView.
    // They are set before a scene can load and bind to them.
    m_Context->setContextProperty(QStringLiteral("rootView"), this);
    m_Context->setContextProperty(QStringLiteral("zarnStyle"), m_Style);
    m_Context->setContextProperty(QStringLiteral("qmlHelper"), m_QmlHelper);
}

View::~View()
{
    // Has to happen here: the base destructor ends the rendering that the cleanup needs.
    releaseSoftwareScene(this);
}

bool View::loadSource(const QUrl& url)
{
    QQmlComponent* component = new QQmlComponent(engine(), url, QQmlComponent::PreferSynchronous, this);
    // When the component is not ready, object stays null and setContent() below takes over the
    // component's errors.
    QObject* object = component->isReady() ? component->create(m_Context) : nullptr;
    QQuickItem* item = qobject_cast<QQuickItem*>(object);
    // Checked before setContent(), so a wrong kind of root leaves the current scene and component
    // in place.
    if (object && !item) {
        ZU_LOG(Zu::Core::Logging::Warning) << "QML root of" << url.toString() << "is not an item";
        delete object;
        delete component;
        return false;
    }

    // QPointer turns null if setContent() itself deletes the old root, which prevents a second
    // delete.
    QPointer<QQuickItem> oldRoot = rootObject();
    QPointer<QQmlComponent> oldComponent = m_Component;
    m_Component = component;
    // With errors this only records them; the scene shown so far stays.
    setContent(url, component, item);
    if (item) {
        if (oldRoot && oldRoot != item)
            delete oldRoot;
    }
    delete oldComponent;
    return item && errors().isEmpty();
}

void View::loadSourceWhenShown(const QUrl& url)
{
    m_SourceWhenShown = url;
    if (isVisible())
        ensureLoaded();
}

bool View::ensureLoaded()
{
    // Emptied before loading: a nested call finds nothing to load, and a failed scene is not tried
    // again at each showing.
    if (!m_SourceWhenShown.isEmpty())
        loadSource(std::exchange(m_SourceWhenShown, QUrl()));
    // True also when loading failed but an earlier scene is still there.
    return rootObject();
}

void View::setPopupFlags(PopupFlags flags)
{
    Qt::WindowFlags windowFlags = flags.testFlag(ToolTip) ? Qt::ToolTip : Qt::Window;
    if (flags.testFlag(Frameless))
        windowFlags |= Qt::FramelessWindowHint;
    if (flags.testFlag(StayOnTop))
        windowFlags |= Qt::WindowStaysOnTopHint;
    // Qt hides a widget whose window flags change, so it has to be shown again afterwards.
    setWindowFlags(windowFlags);
    const bool transparent = flags.testFlag(Transparent);
    setAttribute(Qt::WA_TranslucentBackground, transparent);
    // A QQuickWidget only blends with what is below it when stacked on top of its window.
    setAttribute(Qt::WA_AlwaysStackOnTop, transparent);
    setClearColor(transparent ? QColor(Qt::transparent) : palette().color(QPalette::Window));
}

// Runs the action once, on the next reported frame or after latestMs, whichever comes first; the
// timeout covers a window that draws nothing. If context is destroyed before that, the action does
// not run.
void View::afterNextFrame(QObject* context, std::function<void()> action, int latestMs)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    // Shared, because the lambda is built before connect() returns the handle it must disconnect.
    auto frameConnection = std::make_shared<QMetaObject::Connection>();
    auto runOnce = [pending, frameConnection] {
        QObject::disconnect(*frameConnection);
        if (!*pending)
            return;
        // Emptied before the call, so that neither the losing trigger nor a nested event loop in
        // the action can run it twice.
        const std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        run();
    };
    // Queued: the frame has yet to reach the screen when the scene graph reports it drawn.
    *frameConnection = connect(quickWindow(), &QQuickWindow::afterRendering, context, runOnce, Qt::QueuedConnection);
    QTimer::singleShot(latestMs, context, runOnce);
}

// A value of 0 or less turns idle detection off and ends the idle state. Switching from one
// positive value to another restarts the countdown but keeps an idle view idle until the next
// activity.
void View::setIdleTimeout(int idleTimeout)
{
    if (idleTimeout == m_IdleTimeout)
        return;
    if (m_IdleTimeout > 0)
        m_IdleTimer->stop();
    m_IdleTimeout = idleTimeout;
    if (idleTimeout <= 0) {
        setMouseTracking(false);
        setIdle(false);
        return;
    }
    setMouseTracking(true);
    m_IdleTimer->setInterval(idleTimeout);
    m_IdleTimer->start();
}

void View::setWindowPosX(int windowPosX)
{
    if (windowPosX == m_WindowPosX)
        return;
    m_WindowPosX = windowPosX;
    emit windowPosXChanged();
}

void View::setWindowPosY(int windowPosY)
{
    if (windowPosY == m_WindowPosY)
        return;
    m_WindowPosY = windowPosY;
    emit windowPosYChanged();
}

void View::setPreferredMinSize(const QSize& size)
{
    if (size == m_PreferredMinSize)
        return;
    m_PreferredMinSize = size;
    emit preferredMinSizeChanged();
}

void View::setPreferredMaxSize(const QSize& size)
{
    if (size == m_PreferredMaxSize)
        return;
    m_PreferredMaxSize = size;
    emit preferredMaxSizeChanged();
}

int View::textWidth(const QString& text, const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void View::timeout()
{
    setIdle(true);
}

void View::idleOnMoveTimeout()
{
    setIdleOnMove(true);
}

int View::calcTextWidth(const QString& text, const QFont& font)
{
    return textWidth(text, font);
}

void View::setAlwaysOnTop(bool onTop)
{
    Os::WindowActivation::setStayOnTop(this, onTop);
}

bool View::event(QEvent* event)
{
    ZU_LOG(Zu::Core::Logging::Trace) << "QEvent:" << eventTypeName(event->type());
    QElapsedTimer elapsed;
    elapsed.start();
    switch (event->type()) {
    case QEvent::MouseMove: {
        setIdleOnMove(false);
        const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
        setWindowPosX(pos.x());
        setWindowPosY(pos.y());
        // Restarted on each move, so idleOnMove turns true once the pointer has rested for
        // IdleOnMoveInterval.
        m_IdleOnMoveTimer->start();
        userActivity();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        userActivity();
        break;
    default:
        break;
    }
    // Counts the work above with the slots it calls directly; the base class runs afterwards and
    // is not included.
    if (elapsed.elapsed() >= 1)
        ZU_LOG(Zu::Core::Logging::Info)
            << QStringLiteral("viewportEvent (%1) took %2ms to finish").arg(int(event->type())).arg(elapsed.elapsed());
    return QQuickWidget::event(event);
}

void View::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        emit keyEscapePressed();
    if (m_StyleKeyChord.keyPressed(*event))
        emit styleKeyChordPressed();
    QQuickWidget::keyPressEvent(event);
}

void View::keyReleaseEvent(QKeyEvent* event)
{
    m_StyleKeyChord.keyReleased();
    QQuickWidget::keyReleaseEvent(event);
}

void View::showEvent(QShowEvent* event)
{
    // Before the widget's first frame, which then has the scene.
    ensureLoaded();
    QQuickWidget::showEvent(event);
    emit visibleChanged();
}

void View::hideEvent(QHideEvent* event)
{
    QQuickWidget::hideEvent(event);
    emit visibleChanged();
}

void View::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        emit languageChanged();
        event->accept();
    }
    QQuickWidget::changeEvent(event);
}

void View::setIdle(bool idle)
{
    if (idle == m_Idle)
        return;
    m_Idle = idle;
    emit idleChanged();
}

void View::setIdleOnMove(bool idleOnMove)
{
    if (idleOnMove == m_IdleOnMove)
        return;
    m_IdleOnMove = idleOnMove;
    emit idleOnMoveChanged();
}

// Restarting sets the countdown back: with a timeout of 2000 ms, activity at 0 and 1500 ms puts
// the idle state off to 3500 ms.
void View::userActivity()
{
    setIdle(false);
    if (m_IdleTimeout > 0)
        m_IdleTimer->start();
}

} // namespace QML
