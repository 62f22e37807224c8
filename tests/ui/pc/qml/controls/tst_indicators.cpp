/*
 * Loads one indicator from QML text and checks its first state, size, place and colour. The test
 * then recolours the shared style and expects the live item to take the new colour without a
 * reload.
 */
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QQuickItem>
#include <QtTest>

class TstIndicators : public QObject
{
    Q_OBJECT

private slots:
    void activeIndicatorSitsUnderItsParentAndFollowsTheStyle();

private:
    QML::Style m_Style;
};

void TstIndicators::activeIndicatorSitsUnderItsParentAndFollowsTheStyle()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import controls.Indicators 1.0\n"
                            "Item { width: 100; height: 40\n"
                            "  ActiveIndicator { objectName: \"marker\" } }\n"),
        qPrintable(scene.errors()));
    QQuickItem* marker = scene.item(QStringLiteral("marker"));
    QVERIFY(marker);
    QCOMPARE(marker->isVisible(), false);
    QCOMPARE(QSizeF(marker->width(), marker->height()), QSizeF(18, 2));
    // Centred: (100 - 18) / 2 = 41. Its 2 pixels end one short of the parent's bottom: 40 - 2 - 1
    // = 37.
    QCOMPARE(marker->x(), 41.0);
    QCOMPARE(marker->y(), 37.0);
    QCOMPARE(marker->property("color").value<QColor>(), QColor(QStringLiteral("#F78F1E")));

    m_Style.setColor(QStringLiteral("activeIndicator"), QStringLiteral("#123456"));
    QCOMPARE(marker->property("color").value<QColor>(), QColor(QStringLiteral("#123456")));
    // Puts the default colours back.
    m_Style.setDefaults();
}

QTEST_MAIN(TstIndicators)
#include "tst_indicators.moc"
