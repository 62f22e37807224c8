#include "libqml/items/combo_box.h"
#include "libqml/items/combo_box_qml_adapter.h"
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

// On a real display with the GL scene graph the view is composed from a texture: the combo widget
// must still appear on top of the scene, where the item is.
class TstQmlComboBoxGl : public QObject
{
    Q_OBJECT

private slots:
    void comboIsDrawnOverTheGlScene();

private:
    QML::Style m_Style;
};

void TstQmlComboBoxGl::comboIsDrawnOverTheGlScene()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\nimport Kalvos 1.0 as K\n"
                            "Rectangle { width: 300; height: 200; color: \"#00ff00\"\n"
                            "  K.ComboBox { objectName: \"combo\"; x: 20; y: 20; width: 150; height: 30 } }\n"),
        qPrintable(scene.errors()));
    QCOMPARE(scene.view()->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    auto* item = qobject_cast<QML::QComboBoxQmlAdapter*>(scene.item(QStringLiteral("combo")));
    QVERIFY(item);
    item->combo()->setStyleSheet(QStringLiteral("QComboBox { background: #ff00ff; border: none; }"));

    const auto screenPixel = [&scene](const QPoint& viewPoint) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(scene.window()->winId()).toImage();
        return shot.pixelColor(scene.view()->mapTo(scene.window(), viewPoint));
    };
    QTRY_COMPARE(screenPixel(QPoint(250, 150)), QColor(QStringLiteral("#00ff00")));
    QTRY_COMPARE(screenPixel(QPoint(25, 45)), QColor(QStringLiteral("#ff00ff")));

    QVERIFY(scene.setProperty(QStringLiteral("combo"), "y", 120));
    QTRY_COMPARE(screenPixel(QPoint(25, 145)), QColor(QStringLiteral("#ff00ff")));
    QTRY_COMPARE(screenPixel(QPoint(25, 45)), QColor(QStringLiteral("#00ff00")));
}

int main(int argc, char** argv)
{
    // The other tests render in software; this one needs the GL scene graph.
    qunsetenv("QT_QUICK_BACKEND");
    QApplication app(argc, argv);
    TstQmlComboBoxGl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qml_combo_box_gl.moc"
