#include "libqml/items/drag_picture.h"
#include "libqml/window/qml_engine.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

// The drag picture as the program draws it: with the GL scene graph, on a display. (The software
// scene graph's way is covered by the drag area's tests.)
class TstDragPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void drawsTheDelegate_data();
    void drawsTheDelegate();
};

void TstDragPicture::initTestCase()
{
    QQuickWindow probe;
    QCOMPARE(probe.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
}

void TstDragPicture::cleanupTestCase()
{
    QML::Engine::destroy();
}

void TstDragPicture::drawsTheDelegate_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QSize>("size"); // empty: no picture

    QTest::newRow("red left, clear right")
        << QByteArray("Item { width: 30; height: 20; Rectangle { width: 20; height: 20; color: \"red\" } }")
        << QSize(30, 20);
    QTest::newRow("fractional size rounds up")
        << QByteArray("Item { width: 30.5; height: 19.2; Rectangle { width: 20; height: 19; color: \"red\" } }")
        << QSize(31, 20);
    QTest::newRow("no area") << QByteArray("Rectangle { width: 0; height: 20; color: \"red\" }") << QSize(0, 0);
    QTest::newRow("not an item") << QByteArray("QtObject {}") << QSize(0, 0);
}

void TstDragPicture::drawsTheDelegate()
{
    QFETCH(QByteArray, qml);
    QFETCH(QSize, size);
    QQmlComponent component(QML::Engine::instance());
    component.setData("import QtQuick 2.15\n" + qml, QUrl(QStringLiteral("file:///delegate.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));

    const QImage picture = renderDragPicture(&component).toImage();

    QCOMPARE(picture.size(), size);
    if (size.isEmpty())
        return;
    QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(25, 10).alpha(), 0);
}

int main(int argc, char** argv)
{
    // The program's own scene graph, not the software one the other tests use.
    qunsetenv("QT_QUICK_BACKEND");
    // Mesa's interpreter, not its JIT: the sanitizer's leak report cannot walk JIT-compiled frames.
    qputenv("GALLIUM_DRIVER", "softpipe");
    QApplication application(argc, argv);
    TstDragPicture test;
    const int result = QTest::qExec(&test, argc, argv);
    // Nothing else to draw: a null delegate gives no picture either.
    return result != 0 ? result : (renderDragPicture(nullptr).isNull() ? 0 : 1);
}

#include "tst_drag_picture.moc"
