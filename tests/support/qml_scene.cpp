/*
 * Shows a QML scene in a window, finds its objects by name and feeds it input events for a test.
 * Lookups go through object(), which searches the QObject tree first and then the tree of visual
 * items. Mouse actions turn a name into a view position with item() and viewPos() and deliver it
 * through sendMouse(), which keeps the last position as the start of the next move. Context
 * properties and the manual clock have to be in place before load(); after that, advance() moves
 * time and lets due events run.
 */
#include "support/qml_scene.h"

#include "libqml/qml_types.h"
#include "libqml/window/qml_view.h"

#include <QAnimationDriver>
#include <QFile>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

namespace {

// Makes loadQML() public, so that QmlScene::load() can call it from outside the window class.
class HostWindow : public QML::Window
{
public:
    using QML::Window::loadQML;
};

// The longest step advance() takes on the manual clock.
const int FrameMs = 16;

} // namespace

// Qt Quick's animations, and the QML Timers built on them, read the time from the installed
// animation driver; this one tells the time the test has advanced to. While only timers wait, Qt
// would stop the driver and wait on a wall-clock timer instead, so an endless animation of its own
// keeps the driver running and every timer on this clock.
class ManualAnimationDriver : public QAnimationDriver
{
public:
    ManualAnimationDriver()
    {
        // Installed before the animation below starts, so that this driver's clock times it.
        install();
        m_KeepRunning.setStartValue(0.0);
        m_KeepRunning.setEndValue(1.0);
        m_KeepRunning.setDuration(1000);
        // A loop count of -1 repeats without end, so the animation never finishes by itself and
        // lets the driver stop.
        m_KeepRunning.setLoopCount(-1);
        m_KeepRunning.start();
        // Whatever time passed since Qt's last tick goes to that animation alone.
        advance();
    }
    ~ManualAnimationDriver() override
    {
        // Stopped while this driver is still installed, the reverse of the constructor's order.
        m_KeepRunning.stop();
        uninstall();
    }
    qint64 elapsed() const override { return m_Elapsed; }

    void step(int ms)
    {
        // The time moves first, because advance() makes the running animations read elapsed().
        m_Elapsed += ms;
        advance();
    }

private:
    qint64 m_Elapsed = 0;
    QVariantAnimation m_KeepRunning;
};

QmlScene::QmlScene()
    : m_Window(new HostWindow)
{
    // As the application does before its first scene.
    QML::registerQmlTypes();
}

QmlScene::QmlScene(QML::Window* shown)
    : m_Window(shown)
    , m_Owned(false)
{
}

QmlScene::~QmlScene()
{
    // A window destroyed earlier has already cleared the QPointer, and deleting null does nothing.
    // The clock is a member, so it outlives this body: an owned window and its scene go before the
    // driver is uninstalled.
    if (m_Owned)
        delete m_Window.data();
}

void QmlScene::setContextProperty(const QString& name, const QVariant& value)
{
    view()->viewContext()->setContextProperty(name, value);
}

void QmlScene::setContextProperty(const QString& name, QObject* object)
{
    view()->viewContext()->setContextProperty(name, object);
}

bool QmlScene::load(const QUrl& url)
{
    if (!static_cast<HostWindow*>(m_Window.data())->loadQML(url.toString())) {
        qWarning().noquote() << "scene" << url.toString() << "failed:" << errors();
        return false;
    }
    m_Window->show();
    m_Window->activateWindow();
    // Also false when the window is not exposed before Qt's default timeout; no warning is written
    // then.
    return QTest::qWaitForWindowExposed(m_Window.data());
}

bool QmlScene::loadText(const QByteArray& qml)
{
    // Shared by all scenes of the process, so each text gets a file name, and thus a URL, of its
    // own. The QML engine caches components by URL and could otherwise show an earlier text again.
    static int counter = 0;
    const QString path = m_Dir.filePath(QStringLiteral("Scene%1.qml").arg(++counter));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size())
        return false;
    // Closing flushes the text to disk before the engine reads the file.
    file.close();
    return load(QUrl::fromLocalFile(path));
}

QString QmlScene::errors() const
{
    QStringList texts;
    const QList<QQmlError> errors = view()->errors();
    for (const QQmlError& error : errors)
        texts << error.toString();
    return texts.join(QLatin1Char('\n'));
}

QML::View* QmlScene::view() const
{
    return m_Window->view();
}

QQuickItem* QmlScene::root() const
{
    return view()->rootObject();
}

namespace {

// Items a Repeater or a view made have no QObject parent in the scene, only a parent item.
QObject* findInItems(QQuickItem* item, const QString& objectName)
{
    // Depth first: a child's own name, then its QObject descendants, then its child items. Where
    // several items share a name, the first one met in this order is returned.
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == objectName)
            return child;
        if (QObject* found = child->findChild<QObject*>(objectName))
            return found;
        if (QObject* found = findInItems(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QObject* QmlScene::object(const QString& objectName) const
{
    QQuickItem* top = root();
    // Null when nothing is loaded, whatever the name.
    if (!top || objectName.isEmpty() || top->objectName() == objectName)
        return top;
    if (QObject* found = top->findChild<QObject*>(objectName))
        return found;
    return findInItems(top, objectName);
}

QQuickItem* QmlScene::item(const QString& objectName) const
{
    // Null also when the name belongs to an object that is not an item, such as a Timer.
    return qobject_cast<QQuickItem*>(object(objectName));
}

QVariant QmlScene::property(const QString& objectName, const char* name) const
{
    QObject* target = object(objectName);
    if (!target)
        return QVariant();
    // A property the object does not have reads as an invalid QVariant, the same result as for an
    // object not found.
    const QVariant value = target->property(name);
    // QML's own values (var, lists of objects) arrive as JS values; tests compare plain ones.
    if (value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

bool QmlScene::setProperty(const QString& objectName, const char* name, const QVariant& value)
{
    QObject* target = object(objectName);
    // QObject::setProperty() returns false for a property the object does not declare, yet still
    // stores the value as a dynamic property.
    return target && target->setProperty(name, value);
}

QVariant QmlScene::call(const QString& objectName, const char* function, const QVariantList& args) const
{
    QObject* target = object(objectName);
    if (!target)
        return QVariant();
    QVariant result;
    bool ok = false;
    // QML functions with untyped parameters take and return QVariant in the meta-object system, so
    // each argument is passed as one. With more than three arguments ok stays false and the result
    // is invalid.
    switch (args.size()) {
    case 0:
        ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result));
        break;
    case 1:
        ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]));
        break;
    case 2:
        ok = QMetaObject::invokeMethod(
            target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]));
        break;
    case 3:
        ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args[0]),
            Q_ARG(QVariant, args[1]), Q_ARG(QVariant, args[2]));
        break;
    default:
        break;
    }
    if (!ok)
        return QVariant();
    if (result.userType() == qMetaTypeId<QJSValue>())
        return result.value<QJSValue>().toVariant();
    return result;
}

QPoint QmlScene::viewPos(QQuickItem* item, QPointF local) const
{
    if (!item)
        return QPoint(-1, -1);
    // One negative coordinate is enough to select the centre: for an item of 100 by 40, (-1, 5)
    // becomes (50, 20).
    if (local.x() < 0 || local.y() < 0)
        local = QPointF(item->width() / 2, item->height() / 2);
    return item->mapToScene(local).toPoint();
}

void QmlScene::sendMouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers)
{
    // Recorded for presses and releases too, so the next move starts from the last event of any
    // type.
    m_MousePos = pos;
    QMouseEvent event(type, pos, view()->mapToGlobal(pos), button, buttons, modifiers);
    QCoreApplication::sendEvent(view(), &event);
}

bool QmlScene::waitForFrame()
{
    QQuickWindow* window = view()->quickWindow();
    // The spy is connected before the update is requested, so the frame that follows cannot be
    // missed.
    QSignalSpy frame(window, &QQuickWindow::afterRendering);
    window->update();
    return frame.wait();
}

void QmlScene::click(const QString& objectName, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF local)
{
    const QPoint pos = moveMouseOnto(objectName, local);
    // The last two arguments before the modifiers are the button that changed and the buttons held
    // afterwards: the press still holds it, the release holds none.
    sendMouse(QEvent::MouseButtonPress, pos, button, button, modifiers);
    sendMouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
    QCoreApplication::processEvents();
}

void QmlScene::doubleClick(const QString& objectName, QPointF local)
{
    const QPoint pos = moveMouseOnto(objectName, local);
    sendMouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    sendMouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Qt's order for a double click: the second press arrives as a MouseButtonDblClick, between
    // two releases.
    sendMouse(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    sendMouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::processEvents();
}

void QmlScene::press(const QString& objectName, QPointF local)
{
    const QPoint pos = moveMouseOnto(objectName, local);
    // The button stays down until release() is called, and queued events are not run here.
    sendMouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
}

void QmlScene::release(const QString& objectName, QPointF local)
{
    // The position is worked out anew and no move is sent first, so naming another item than
    // press() did releases the button over that one.
    const QPoint pos = viewPos(item(objectName), local);
    sendMouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::processEvents();
}

void QmlScene::hover(const QString& objectName, QPointF local)
{
    moveMouseOnto(objectName, local);
}

QPoint QmlScene::moveMouseOnto(const QString& objectName, QPointF local)
{
    moveMouseTo(viewPos(item(objectName), local));
    // The events run on the way may have moved the item (a list filling, a banner growing):
    // end where it is now, without running more.
    const QPoint pos = viewPos(item(objectName), local);
    if (pos != m_MousePos)
        sendMouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return pos;
}

void QmlScene::moveMouseTo(const QPoint& viewPoint, Qt::MouseButtons buttons)
{
    // Two steps, so that a hover area notices the mouse entering it.
    const Qt::MouseButton none = Qt::NoButton;
    // The first step is the midpoint: from (0, 0) to (50, 20) the mouse passes (25, 10). When it
    // is already at the target, just the final move is sent.
    if (m_MousePos != viewPoint)
        sendMouse(QEvent::MouseMove, (m_MousePos + viewPoint) / 2, none, buttons, Qt::NoModifier);
    sendMouse(QEvent::MouseMove, viewPoint, none, buttons, Qt::NoModifier);
    QCoreApplication::processEvents();
}

void QmlScene::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the view, which hands them to the item with active focus; call focus() first to
    // choose it.
    QTest::keyClick(view(), key, modifiers);
}

void QmlScene::type(const QString& text)
{
    QTest::keyClicks(view(), text);
}

void QmlScene::focus(const QString& objectName)
{
    if (QQuickItem* target = item(objectName))
        target->forceActiveFocus();
}

void QmlScene::useManualClock()
{
    // A second call keeps the running clock and its elapsed time.
    if (m_Clock)
        return;
    m_Clock = std::make_unique<ManualAnimationDriver>();
}

void QmlScene::advance(int ms)
{
    if (!m_Clock) {
        QTest::qWait(ms);
        return;
    }
    // advance(40) takes steps of 16, 16 and 8 ms; zero or a negative value takes none. Running the
    // events after each step lets whatever a timer sets off in one frame take part in the
    // following ones, which a single jump would skip.
    while (ms > 0) {
        const int step = qMin(ms, FrameMs);
        m_Clock->step(step);
        ms -= step;
        QCoreApplication::processEvents();
    }
}
