#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class QQuickItem;
class ManualAnimationDriver;

// Hosts one QML scene in a real QML::Window (so it sees rootWindow, rootView, qmlHelper and
// zarnStyle) for a test, and drives it with mouse and key events as a user would.
//
//   QmlScene scene;
//   QVERIFY(scene.loadText("import QtQuick 2.15\nimport controls.Button 1.0\nButton { objectName: \"b\" }"));
//   scene.click("b");
//   QCOMPARE(scene.property("b", "clickedActive").toBool(), true);
class QmlScene
{
public:
    QmlScene();
    // Drives a window that is shown already, such as one the application made; it stays the
    // window owner's.
    explicit QmlScene(QML::Window* shown);
    ~QmlScene();
    QmlScene(const QmlScene&) = delete;
    QmlScene& operator=(const QmlScene&) = delete;

    // Context properties the scene will see besides the window's own; set them before loading.
    void setContextProperty(const QString& name, const QVariant& value);
    void setContextProperty(const QString& name, QObject* object);

    // Loads the scene and shows the window, waiting until it is exposed. False with the QML errors
    // written as warnings.
    bool load(const QUrl& url);
    // The same for a scene given as text; it can import the program's modules ("controls.Button").
    bool loadText(const QByteArray& qml);
    QString errors() const;

    QML::Window* window() const { return m_Window.data(); }
    QML::View* view() const;
    QQuickItem* root() const;
    // The item or object of the scene with this objectName, or the root for an empty name; items
    // made by a Repeater or a view count too.
    QQuickItem* item(const QString& objectName) const;
    QObject* object(const QString& objectName) const;
    QVariant property(const QString& objectName, const char* name) const;
    bool setProperty(const QString& objectName, const char* name, const QVariant& value);
    // Calls a function of the item (at most three arguments); invalid when it fails.
    QVariant call(const QString& objectName, const char* function, const QVariantList& args = {}) const;

    // Where an item's point lies in the view; the item's centre by default.
    QPoint viewPos(QQuickItem* item, QPointF local = QPointF(-1, -1)) const;
    void click(const QString& objectName, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPointF local = QPointF(-1, -1));
    void doubleClick(const QString& objectName, QPointF local = QPointF(-1, -1));
    void press(const QString& objectName, QPointF local = QPointF(-1, -1));
    void release(const QString& objectName, QPointF local = QPointF(-1, -1));
    // Moves the mouse over the item (entering it) or to a point of the view.
    void hover(const QString& objectName, QPointF local = QPointF(-1, -1));
    void moveMouseTo(const QPoint& viewPoint, Qt::MouseButtons buttons = Qt::NoButton);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);
    // Gives the item active focus.
    void focus(const QString& objectName);

    // Waits until the view has drawn a frame, before which the scene places what changed
    // (positioners, anchors to their size): an item just shown has its place only then. False
    // when no frame came.
    bool waitForFrame();

    // Animations and QML Timers then run on a clock that only advance() moves, so a test can stop
    // before or after a delay whatever the machine's speed. Call it before load(); it lasts while
    // the scene lives. An animation starts on the next frame, so leave a frame or two of margin.
    void useManualClock();
    // Moves that clock on by ms, frame by frame, delivering what falls due on the way. Without the
    // manual clock it waits ms of real time.
    void advance(int ms);

private:
    // Moves the mouse onto the item and returns where it is in the view.
    QPoint moveMouseOnto(const QString& objectName, QPointF local);
    void sendMouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers);

    QPointer<QML::Window> m_Window;
    bool m_Owned = true;
    QTemporaryDir m_Dir;
    QPoint m_MousePos;
    std::unique_ptr<ManualAnimationDriver> m_Clock;
};
