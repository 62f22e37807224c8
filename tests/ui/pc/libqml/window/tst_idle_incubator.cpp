// Rows a list keeps beyond its visible ones are built after the window's first frame, in slices
// while the event loop is idle, on every view of the shared engine.
#include "libqml/window/idle_incubator.h"
#include "libqml/window/qml_engine.h"
#include "support/qml_scene.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

class TestIdleIncubator : public QObject
{
    Q_OBJECT

private slots:
    void bufferedRowsComeAfterTheFirstFrame();
    void incubatesInSlices();
};

// 200 rows of 20 px in a 100 px list that keeps 2,000 px of rows around it.
static const QByteArray kList
    = "import QtQuick 2.15\n"
      "ListView {\n"
      "  objectName: \"list\"; width: 100; height: 100; cacheBuffer: 2000\n"
      "  property int built: 0\n"
      "  model: 200\n"
      "  delegate: Rectangle { width: 100; height: 20; Component.onCompleted: ListView.view.built++ }\n"
      "}\n";

void TestIdleIncubator::bufferedRowsComeAfterTheFirstFrame()
{
    auto* incubator = dynamic_cast<QML::IdleIncubator*>(QML::Engine::instance()->incubationController());
    QVERIFY(incubator);
    const int slicesBefore = incubator->slicesRun();

    QmlScene scene;
    QVERIFY2(scene.loadText(kList), qPrintable(scene.errors()));
    // The visible rows and the buffer around them are all built in the end, the buffer in idle
    // slices: without the engine's incubator they would all have been built before the first frame.
    QTRY_VERIFY(scene.property("list", "built").toInt() >= 100);
    QVERIFY(incubator->slicesRun() > slicesBefore);
}

void TestIdleIncubator::incubatesInSlices()
{
    QML::IdleIncubator incubator;
    QQmlEngine engine;
    engine.setIncubationController(&incubator);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nItem { Repeater { model: 50; Item {} } }", QUrl());
    QQmlIncubator item(QQmlIncubator::Asynchronous);
    component.create(item);
    QVERIFY(!item.isReady());
    QTRY_VERIFY(item.isReady());
    QCOMPARE(incubator.incubatingObjectCount(), 0);
    delete item.object();
    engine.setIncubationController(nullptr);
}

QTEST_MAIN(TestIdleIncubator)
#include "tst_idle_incubator.moc"
