/*
 * Drives a Checkbox in a small QML scene and checks how clicks and keys toggle it, which image it
 * shows, how wide it gets and how opaque it is when disabled. Qt Test runs the private slots:
 * initTestCase() comes first and registers the theme resources, and a slot ending in _data
 * supplies the rows for the slot of the same name. Each test row builds its own QmlScene through
 * load(), so neither the checked state nor the focus carries over to the next row.
 */
#include "libqml/utils/style.h"
#include "support/build_tree.h"
#include "support/qml_scene.h"

#include <QQuickItem>
#include <QResource>
#include <QSignalSpy>
#include <QtTest>

class TstCheckbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void togglesWhileEnabled_data();
    void togglesWhileEnabled();
    void imageFollowsCheckedState();
    void widthHoldsImageAndText();
    void disabledOpacity_data();
    void disabledOpacity();

private:
    // The properties are pasted into the body of the Checkbox, so they must be valid QML there,
    // such as "enabled: false; disabledOpacity: 0.5". On failure the callers print scene.errors().
    bool load(QmlScene& scene, const QByteArray& properties = QByteArray());

    // Built together with the test object, so it exists before the first scene and outlives them
    // all.
    QML::Style m_Style;
};

void TstCheckbox::initTestCase()
{
    // The check box images come with the default theme.
    QVERIFY(QResource::registerResource(BuildTree::path(ZARN_INSTALL_DIR "/themes/default/resources.rcc")));
}

bool TstCheckbox::load(QmlScene& scene, const QByteArray& properties)
{
    return scene.loadText("import QtQuick 2.15\n"
                          "import controls.CheckBox 1.0\n"
                          "Item { width: 300; height: 60\n"
                          "  Checkbox { objectName: \"box\"; x: 10; y: 10; label: \"Remember me\"; helper: qmlHelper\n"
        + properties + "\n  }\n}\n");
}

void TstCheckbox::togglesWhileEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("focused");

    // A gesture is a comma-separated list of steps. Two toggles cancel out: "space,click" checks
    // the box, then unchecks it, and still counts two clicked signals.
    QTest::newRow("click") << true << "click" << true << 1 << true;
    QTest::newRow("two clicks") << true << "click,click" << false << 2 << true;
    QTest::newRow("space") << true << "space" << true << 1 << true;
    QTest::newRow("space, then click") << true << "space,click" << false << 2 << true;
    QTest::newRow("other key") << true << "return" << false << 0 << true;
    QTest::newRow("click while disabled") << false << "click" << false << 0 << false;
    QTest::newRow("space while disabled") << false << "space" << false << 0 << false;
}

void TstCheckbox::togglesWhileEnabled()
{
    QFETCH(bool, enabled);
    QFETCH(QString, gesture);
    QFETCH(bool, checked);
    QFETCH(int, clicked);
    QFETCH(bool, focused);

    QmlScene scene;
    QVERIFY2(load(scene, enabled ? QByteArray() : QByteArray("enabled: false")), qPrintable(scene.errors()));
    QQuickItem* box = scene.item(QStringLiteral("box"));
    // The signal is looked up by its signature at run time, since QQuickItem itself has no clicked
    // signal to point to.
    QSignalSpy clickedSpy(box, SIGNAL(clicked()));
    for (const QString& step : gesture.split(QLatin1Char(','))) {
        if (step == QLatin1String("click")) {
            scene.click(QStringLiteral("box"));
            continue;
        }
        // Keys reach the box once it has focus, as after a tab or an earlier click.
        scene.focus(QStringLiteral("box"));
        scene.key(step == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Return);
    }
    QCOMPARE(box->property("checked").toBool(), checked);
    QCOMPARE(clickedSpy.count(), clicked);
    QCOMPARE(box->hasActiveFocus(), focused);
}

void TstCheckbox::imageFollowsCheckedState()
{
    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    QQuickItem* image = scene.item(QStringLiteral("checkImage"));
    QCOMPARE(image->property("source").toUrl(), QUrl(QStringLiteral("qrc:/controls/CheckBox/checkbox_0.png")));
    QVERIFY(image->isVisible());
    scene.click(QStringLiteral("box"));
    QCOMPARE(image->property("source").toUrl(), QUrl(QStringLiteral("qrc:/controls/CheckBox/checkbox_1.png")));

    // An image the resources lack is not shown, and takes no room.
    scene.setProperty(QStringLiteral("box"), "imgSourseChecked", QStringLiteral("qrc:/controls/CheckBox/none.png"));
    QVERIFY(!image->isVisible());
    QCOMPARE(image->width(), 0.0);
}

void TstCheckbox::widthHoldsImageAndText()
{
    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    QQuickItem* box = scene.item(QStringLiteral("box"));
    QCOMPARE(box->property("fontSize").toInt(), 12);
    QQuickItem* text = nullptr;
    // A child without a text property yields an empty string and is passed over.
    for (QQuickItem* child : box->childItems())
        if (child->property("text").toString() == QLatin1String("Remember me"))
            text = child;
    QVERIFY(text);
    // The image accounts for the 14: with a missing image, the last check below expects just the
    // text and the 2.
    QCOMPARE(box->width(), 14 + text->implicitWidth() + 2);

    const qreal before = box->width();
    scene.setProperty(QStringLiteral("box"), "fontSize", 20);
    QVERIFY(box->width() > before);
    scene.setProperty(QStringLiteral("box"), "imgSourse", QStringLiteral("qrc:/missing.png"));
    // The implicit width is read afresh here, so it is already that of the larger font.
    QCOMPARE(box->width(), text->implicitWidth() + 2);
}

void TstCheckbox::disabledOpacity_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<double>("opacity");

    QTest::newRow("enabled") << QByteArray("disabledOpacity: 0.5") << 1.0;
    // Being disabled does not dim the box by itself, and disabledOpacity does nothing while the
    // box is enabled; only both together change the opacity.
    QTest::newRow("disabled, default") << QByteArray("enabled: false") << 1.0;
    QTest::newRow("disabled, dimmed") << QByteArray("enabled: false; disabledOpacity: 0.5") << 0.5;
}

void TstCheckbox::disabledOpacity()
{
    QFETCH(QByteArray, properties);
    QFETCH(double, opacity);

    QmlScene scene;
    QVERIFY2(load(scene, properties), qPrintable(scene.errors()));
    QCOMPARE(scene.item(QStringLiteral("box"))->opacity(), opacity);
}

QTEST_MAIN(TstCheckbox)
#include "tst_checkbox.moc"
