/*
 * Exercises the Button, TextButton and WindowMenuButton QML controls: which image, background or
 * cover a state shows, what a click does to the active flags, and which mouse signals get out.
 * loadButton() builds the scene for the tests of one Button over an image set; the others write
 * their own QML. A test then makes mouse gestures or sets properties, steps the clock where a fade
 * matters, and compares item properties or the counts of signal spies. The image sets come from
 * the test's own resources, which initTestCase() checks first.
 */
#include "libqml/utils/style.h"
#include "libqml/window/qml_view.h"
#include "support/qml_scene.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Collects the debug lines QML writes while it lives.
class ConsoleCapture
{
public:
    // A Qt message handler is a plain function without user data, so the static pointer leads it
    // to this object. The pointer is set before the handler goes in. Only one capture may live at
    // a time, because a second one would take over the pointer and clear it at its end.
    ConsoleCapture() { s_Lines = &m_Lines, m_Previous = qInstallMessageHandler(handler); }
    ~ConsoleCapture()
    {
        // The earlier handler goes back in first, so no message is sent to this one once its list
        // is gone.
        qInstallMessageHandler(m_Previous);
        s_Lines = nullptr;
    }
    const QStringList& lines() const { return m_Lines; }

private:
    // Keeps the debug messages, which is what console.log() in QML produces. While a capture lives
    // the rest is dropped and not passed on to the earlier handler, so warnings stay out of the
    // test's output.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtDebugMsg && s_Lines)
            s_Lines->append(message);
    }

    static QStringList* s_Lines;
    QStringList m_Lines;
    QtMessageHandler m_Previous;
};

QStringList* ConsoleCapture::s_Lines = nullptr;

// The object names of the images that shownImage() looks through. Their order is also the order of
// the file names in its result.
const char* const StateImages[] = {"normalImage", "hoverImage", "activeImage", "activeHoverImage"};

} // namespace

class TstButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void imageFollowsState_data();
    void imageFollowsState();
    void hoverAndActiveImagesFadeIn();
    void imagesTakeTheButtonOrTheirOwnSize();
    void imagesWaitForTheHelper();
    void backgroundFollowsState_data();
    void backgroundFollowsState();
    void clickTogglesActivable_data();
    void clickTogglesActivable();
    void disabledButtonOnlyReportsTheMouse();
    void disablingClearsHover();
    void rightButtonOnlyWhenAccepted();
    void clickWritesTypeAndOrigin();
    void activeIndicator();

    void textButtonSizeFollowsItsText();
    void textButtonCoversWhileHoveredPressedOrActive();
    void textButtonFollowsButtonRules();

    void windowMenuButtonGivesThePointBelowIt();

private:
    // A scene with one Button (objectName "button", 40 x 30 at 10, 10) over an image set of the
    // test's resources, and an item "away" to move the mouse to.
    bool loadButton(QmlScene& scene, const QString& images, const QByteArray& properties = QByteArray());
    // The image file the button shows, or "" when none is fully shown.
    QString shownImage(QmlScene& scene) const;
    // Gives the expected font family and colours in the TextButton tests.
    QML::Style m_Style;
};

// The test's image sets (all under "qrc:/test_controls/"): "full" has every state, "plain" only
// the normal image, "noActive" normal and hover, "noActiveHover" all but the active hover image.
const QString Full = QStringLiteral("qrc:/test_controls/full");
const QString Plain = QStringLiteral("qrc:/test_controls/plain");

// Without the resources the tests would only report that no image is shown; this names the cause
// at once.
void TstButton::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(":/test_controls/full_active_hover.png")));
}

// Both arguments are pasted into the QML text. The image base stands inside quotes, so it must not
// hold a quote or a backslash. The properties are QML statements parted by ";", and must not
// repeat one set here, such as width or helper.
bool TstButton::loadButton(QmlScene& scene, const QString& images, const QByteArray& properties)
{
    scene.useManualClock();
    return scene.loadText("import QtQuick 2.15\n"
                          "import controls.Button 1.0\n"
                          "Item { width: 200; height: 100\n"
                          "  Item { objectName: \"away\"; x: 150; y: 70; width: 20; height: 20 }\n"
                          "  Button { objectName: \"button\"; x: 10; y: 10; width: 40; height: 30\n"
                          "    helper: qmlHelper; image_base: \""
        + images.toUtf8() + "\"\n" + properties + "\n  }\n}\n");
}

// An image counts when it is visible and fully opaque, so a picture in the middle of a fade is
// left out. Should two be fully shown, both names come back, as in
// "full_normal.png,full_hover.png", and the comparison with a single name fails.
QString TstButton::shownImage(QmlScene& scene) const
{
    QStringList shown;
    for (const char* name : StateImages) {
        QQuickItem* image = scene.item(QLatin1String(name));
        // isVisible() takes the parents into account, but opacity() is the item's own. The images
        // of a disabled button therefore still count, although their parent is dimmed to 0.4.
        if (image && image->isVisible() && qFuzzyCompare(image->opacity(), 1.0))
            shown << QFileInfo(image->property("source").toUrl().toString()).fileName();
    }
    return shown.join(QLatin1Char(','));
}

void TstButton::imageFollowsState_data()
{
    QTest::addColumn<QString>("images");
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("press");
    QTest::addColumn<QString>("shown");

    const QByteArray useActive = "useActive: true";
    QTest::newRow("idle") << Full << QByteArray() << false << false << "full_normal.png";
    QTest::newRow("hovered") << Full << QByteArray() << true << false << "full_hover.png";
    // A state without an image of its own falls back: here the normal image stays under the
    // pointer.
    QTest::newRow("hovered, no hover image") << Plain << QByteArray() << true << false << "plain_normal.png";
    QTest::newRow("hovered, hover image not used")
        << Full << QByteArray("useHoverImage: false") << true << false << "full_normal.png";
    QTest::newRow("hovered, hover state not used")
        << Full << QByteArray("useHoverState: false") << true << false << "full_normal.png";
    QTest::newRow("hovered while disabled")
        << Full << QByteArray("enabled: false") << true << false << "full_normal.png";
    QTest::newRow("active") << Full << useActive + "; active: true" << false << false << "full_active.png";
    QTest::newRow("active without useActive")
        << Full << QByteArray("active: true") << false << false << "full_normal.png";
    QTest::newRow("clicked active") << Full << useActive + "; clickedActive: true" << false << false
                                    << "full_active.png";
    QTest::newRow("active and hovered") << Full << useActive + "; active: true" << true << false
                                        << "full_active_hover.png";
    // Without an active hover image the active one stays; the plain hover image does not take its
    // place.
    QTest::newRow("active and hovered, no active hover image")
        << "qrc:/test_controls/noActiveHover" << useActive + "; active: true" << true << false
        << "noActiveHover_active.png";
    // A press counts as active when useActive is set, and the pointer is over the button, so the
    // active hover image shows. The next row has no useActive and stays with the hover image.
    QTest::newRow("pressed") << Full << useActive << true << true << "full_active_hover.png";
    QTest::newRow("pressed without useActive") << Full << QByteArray() << true << true << "full_hover.png";
    QTest::newRow("active, no active images")
        << "qrc:/test_controls/noActive" << useActive + "; active: true" << false << false << "noActive_normal.png";
    // The set has no files at all, so nothing is shown, whatever the state.
    QTest::newRow("no images") << "qrc:/test_controls/missing" << useActive + "; active: true" << true << false << "";
    QTest::newRow("no image base") << QString() << QByteArray() << false << false << "";
}

void TstButton::imageFollowsState()
{
    QFETCH(QString, images);
    QFETCH(QByteArray, properties);
    QFETCH(bool, hover);
    QFETCH(bool, press);
    QFETCH(QString, shown);

    QmlScene scene;
    QVERIFY2(loadButton(scene, images, properties), qPrintable(scene.errors()));
    if (hover)
        scene.hover(QStringLiteral("button"));
    if (press)
        scene.press(QStringLiteral("button"));
    // Longer than the 250 ms of the hover fade, so shownImage() finds the final picture and not a
    // half-faded one.
    scene.advance(400);
    QCOMPARE(shownImage(scene), shown);
    // Ends the gesture, so the scene is not torn down with the mouse button held.
    if (press)
        scene.release(QStringLiteral("button"));
}

void TstButton::hoverAndActiveImagesFadeIn()
{
    QmlScene scene;
    QVERIFY2(loadButton(scene, Full, "useActive: true"), qPrintable(scene.errors()));
    QQuickItem* normal = scene.item(QStringLiteral("normalImage"));
    QQuickItem* hover = scene.item(QStringLiteral("hoverImage"));
    QQuickItem* active = scene.item(QStringLiteral("activeImage"));

    scene.hover(QStringLiteral("button"));
    // Part of the way through the 250 ms fade, so the opacity has to lie strictly between 0 and 1.
    scene.advance(100);
    QVERIFY2(hover->opacity() > 0 && hover->opacity() < 1, qPrintable(QString::number(hover->opacity())));
    // The normal image gives way as the hover image comes.
    QCOMPARE(normal->opacity(), 1.0 - hover->opacity());
    scene.advance(300);
    QCOMPARE(hover->opacity(), 1.0);
    QCOMPARE(normal->opacity(), 0.0);

    // The active image is quicker: done well before the hover image's 250 ms would be.
    scene.hover(QStringLiteral("away"));
    scene.setProperty(QStringLiteral("button"), "active", true);
    // The active image is above 0.9 but not yet full after 150 ms, and has to be full after 250
    // ms.
    scene.advance(150);
    QVERIFY(active->opacity() > 0.9);
    QVERIFY(active->opacity() < 1.0);
    scene.advance(100);
    QCOMPARE(active->opacity(), 1.0);
    scene.advance(100);
    // By now 350 ms have passed since the pointer left, and the hover image is gone. The normal
    // image does not come back as its counterpart this time, because the active image has taken
    // over.
    QCOMPARE(hover->opacity(), 0.0);
    QCOMPARE(normal->opacity(), 0.0);
}

void TstButton::imagesTakeTheButtonOrTheirOwnSize()
{
    QmlScene scene;
    QVERIFY2(loadButton(scene, Plain), qPrintable(scene.errors()));
    QQuickItem* normal = scene.item(QStringLiteral("normalImage"));
    // By default the image is stretched to the button's 40 x 30, whatever the size of its file.
    QCOMPARE(QSizeF(normal->width(), normal->height()), QSizeF(40, 30));

    scene.setProperty(QStringLiteral("button"), "useSourceSize", true);
    // Now the file's own 20 x 10 applies. Centred in a button 40 wide, the image starts at (40 -
    // 20) / 2 = 10.
    QCOMPARE(QSizeF(normal->width(), normal->height()), QSizeF(20, 10));
    QCOMPARE(normal->x(), 10.0); // centred

    // An explicit source size goes before the size of the file while useSourceSize is on.
    scene.setProperty(QStringLiteral("button"), "sourceWidth", 16);
    scene.setProperty(QStringLiteral("button"), "sourceHeight", 16);
    QCOMPARE(QSizeF(normal->width(), normal->height()), QSizeF(16, 16));
}

void TstButton::imagesWaitForTheHelper()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import controls.Button 1.0\n"
                            "Item { width: 200; height: 100; property bool handIn: false\n"
                            "  Button { objectName: \"button\"; width: 40; height: 30\n"
                            "    image_base: \""
                 + Full.toUtf8() + "\"; helper: parent.handIn ? qmlHelper : null }\n}\n"),
        qPrintable(scene.errors()));
    // Nothing tells the button that its images exist.
    QCOMPARE(shownImage(scene), QString());
    // handIn is a property of the root item, which the empty name stands for. Setting it makes the
    // helper binding run again, and the normal image has to show at once, with no step of the
    // clock.
    QVERIFY(scene.setProperty(QString(), "handIn", true));
    QCOMPARE(shownImage(scene), QStringLiteral("full_normal.png"));
}

void TstButton::backgroundFollowsState_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("press");
    QTest::addColumn<QString>("color"); // empty: no background
    QTest::addColumn<double>("opacity");

    const QByteArray colours
        = "activeColor: \"#112233\"; hoverColor: \"#445566\"; activeOpacity: 0.5; hoverOpacity: 0.25";
    QTest::newRow("idle") << colours << false << false << QString() << 0.0;
    // Hovering alone gives no background; useHoverBackground has to be set, as in the next row. A
    // press needs no such flag.
    QTest::newRow("hovered, no hover background") << colours << true << false << QString() << 0.0;
    QTest::newRow("hovered") << colours + "; useHoverBackground: true" << true << false << "#445566" << 0.25;
    QTest::newRow("pressed") << colours << true << true << "#112233" << 0.5;
    QTest::newRow("active") << colours + "; active: true" << false << false << "#112233" << 0.5;
    // The active colour wins over the hover colour when both would apply.
    QTest::newRow("clicked active, hovered")
        << colours + "; clickedActive: true; useHoverBackground: true" << true << false << "#112233" << 0.5;
    // Switching the active background off leaves none, even though the button is active.
    QTest::newRow("active, no active background")
        << colours + "; active: true; useActiveBackground: false" << false << false << QString() << 0.0;
    QTest::newRow("pressed while disabled") << colours + "; enabled: false" << true << true << QString() << 0.0;
}

void TstButton::backgroundFollowsState()
{
    QFETCH(QByteArray, properties);
    QFETCH(bool, hover);
    QFETCH(bool, press);
    QFETCH(QString, color);
    QFETCH(double, opacity);

    QmlScene scene;
    QVERIFY2(loadButton(scene, Plain, properties), qPrintable(scene.errors()));
    if (hover)
        scene.hover(QStringLiteral("button"));
    if (press)
        scene.press(QStringLiteral("button"));
    QQuickItem* background = scene.item(QStringLiteral("background"));
    // The clock is not advanced before these checks, so the background has to appear and reach its
    // opacity without a fade. Rows without a colour check only that it is hidden; their opacity is
    // not compared.
    QCOMPARE(background->isVisible(), !color.isEmpty());
    if (!color.isEmpty()) {
        QCOMPARE(background->property("color").value<QColor>(), QColor(color));
        QCOMPARE(background->opacity(), opacity);
    }
    if (press)
        scene.release(QStringLiteral("button"));
}

void TstButton::clickTogglesActivable_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("clickedActive");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("clicked");

    QTest::newRow("plain button") << QByteArray() << 1 << false << false << 1;
    QTest::newRow("activable, once") << QByteArray("activable: true") << 1 << true << true << 1;
    QTest::newRow("activable, twice") << QByteArray("activable: true") << 2 << false << false << 2;
    // With buttonControlsActive off, a click flips clickedActive only and leaves active to the
    // owner.
    QTest::newRow("active kept by its owner")
        << QByteArray("activable: true; buttonControlsActive: false") << 1 << true << false << 1;
    // The two flags start apart, active true and clickedActive false, and one click flips each
    // from its own value: active ends false, clickedActive true.
    QTest::newRow("active from outside, toggled off")
        << QByteArray("activable: true; active: true") << 1 << true << false << 1;
    QTest::newRow("disabled") << QByteArray("activable: true; enabled: false") << 2 << false << false << 0;
}

// Compares both flags after all the clicks, so the row with two clicks shows that the second
// undoes the first. The spy is set up after loading and counts only the clicks made here.
void TstButton::clickTogglesActivable()
{
    QFETCH(QByteArray, properties);
    QFETCH(int, clicks);
    QFETCH(bool, clickedActive);
    QFETCH(bool, active);
    QFETCH(int, clicked);

    QmlScene scene;
    QVERIFY2(loadButton(scene, Plain, properties), qPrintable(scene.errors()));
    QSignalSpy clickedSpy(scene.item(QStringLiteral("button")), SIGNAL(clicked(QVariant)));
    for (int i = 0; i < clicks; ++i)
        scene.click(QStringLiteral("button"));
    QCOMPARE(scene.property(QStringLiteral("button"), "clickedActive").toBool(), clickedActive);
    QCOMPARE(scene.property(QStringLiteral("button"), "active").toBool(), active);
    QCOMPARE(clickedSpy.count(), clicked);
}

void TstButton::disabledButtonOnlyReportsTheMouse()
{
    QmlScene scene;
    QVERIFY2(loadButton(scene, Plain, "enabled: false"), qPrintable(scene.errors()));
    QQuickItem* button = scene.item(QStringLiteral("button"));
    // The signals are declared in QML, so the spies use the string form. A signal that passes the
    // mouse event has a QVariant parameter, and the signature has to match exactly or the spy
    // never connects.
    QSignalSpy clicked(button, SIGNAL(clicked(QVariant)));
    QSignalSpy doubleClicked(button, SIGNAL(doubleClicked(QVariant)));
    QSignalSpy pressed(button, SIGNAL(pressed(QVariant)));
    QSignalSpy released(button, SIGNAL(released()));
    QSignalSpy entered(button, SIGNAL(entered()));
    QSignalSpy exited(button, SIGNAL(exited()));
    QSignalSpy moved(button, SIGNAL(positionChanged()));

    // Two points on the button in a row: the first makes the pointer enter, the second only moves
    // it, so entered is expected once.
    scene.hover(QStringLiteral("button"), QPointF(3, 4));
    scene.hover(QStringLiteral("button"), QPointF(5, 6));
    scene.doubleClick(QStringLiteral("button"), QPointF(5, 6));
    scene.hover(QStringLiteral("away"));
    // A sum of 0 means that none of the four came, as counts cannot be negative.
    QCOMPARE(clicked.count() + doubleClicked.count() + pressed.count() + released.count(), 0);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(exited.count(), 1);
    QVERIFY(moved.count() > 0);
    // The last point hovered and clicked was 5, 6. The position is tracked even though the button
    // is disabled, and is kept after the pointer has left.
    QCOMPARE(scene.property(QStringLiteral("button"), "posX").toReal(), 5.0);
    QCOMPARE(scene.property(QStringLiteral("button"), "posY").toReal(), 6.0);
    QCOMPARE(button->opacity(), 1.0);
    // Only the parent of the images is dimmed; the button item itself stays opaque.
    QCOMPARE(scene.item(QStringLiteral("normalImage"))->parentItem()->opacity(), 0.4);

    // Enabled again, the same gestures count.
    scene.setProperty(QStringLiteral("button"), "enabled", true);
    scene.doubleClick(QStringLiteral("button"), QPointF(5, 6));
    // The second press of a double click is reported as doubleClicked and not as another clicked,
    // while both releases are reported: one, one and two.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(doubleClicked.count(), 1);
    QVERIFY(pressed.count() > 0);
    QCOMPARE(released.count(), 2);
}

void TstButton::disablingClearsHover()
{
    QmlScene scene;
    QVERIFY2(loadButton(scene, Full, "useHoverBackground: true"), qPrintable(scene.errors()));
    scene.hover(QStringLiteral("button"));
    scene.advance(400);
    QCOMPARE(scene.property(QStringLiteral("button"), "hovered").toBool(), true);
    QCOMPARE(shownImage(scene), QStringLiteral("full_hover.png"));

    // The pointer stays where it is, so no leave event helps here: disabling itself has to reset
    // hovered, hide the background and bring the normal image back.
    scene.setProperty(QStringLiteral("button"), "enabled", false);
    scene.advance(400);
    QCOMPARE(scene.property(QStringLiteral("button"), "hovered").toBool(), false);
    QCOMPARE(scene.item(QStringLiteral("background"))->isVisible(), false);
    QCOMPARE(shownImage(scene), QStringLiteral("full_normal.png"));
}

void TstButton::rightButtonOnlyWhenAccepted()
{
    QmlScene scene;
    // The QML handler stores the button of the click in a property added for this test, so that
    // C++ can read which one it was.
    QVERIFY2(loadButton(scene, Plain, "property int clickedWith: 0; onClicked: clickedWith = mouse.button"),
        qPrintable(scene.errors()));
    QSignalSpy clicked(scene.item(QStringLiteral("button")), SIGNAL(clicked(QVariant)));
    scene.click(QStringLiteral("button"), Qt::RightButton);
    QCOMPARE(clicked.count(), 0);

    scene.setProperty(QStringLiteral("button"), "acceptRightClick", true);
    scene.click(QStringLiteral("button"), Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(scene.property(QStringLiteral("button"), "clickedWith").toInt(), int(Qt::RightButton));
    // Accepting the right button must not cost the left one.
    scene.click(QStringLiteral("button"));
    QCOMPARE(scene.property(QStringLiteral("button"), "clickedWith").toInt(), int(Qt::LeftButton));
}

void TstButton::clickWritesTypeAndOrigin()
{
    QmlScene scene;
    scene.useManualClock();
    QVERIFY2(
        scene.loadText("import QtQuick 2.15\n"
                       "import controls.Button 1.0\n"
                       "Item { objectName: \"top\"; width: 200; height: 100\n"
                       "  Row { objectName: \"row\"\n"
                       "    Button { objectName: \"nested\"; width: 30; height: 30; image_base: \"qrc:/x/call\" }\n"
                       "  }\n"
                       "  Button { objectName: \"disabled\"; x: 100; width: 30; height: 30; enabled: false }\n"
                       "}\n"),
        qPrintable(scene.errors()));

    // Created after the scene has loaded, so debug messages from loading stay out of the count.
    // The test compares exact line counts, so one more debug message written during the click
    // would fail it.
    ConsoleCapture console;
    scene.click(QStringLiteral("nested"));
    QCOMPARE(console.lines().size(), 2);
    QCOMPARE(console.lines().at(0), QStringLiteral("Action triggered. Button type: qrc:/x/call"));
    // The first parent, then the top-most ancestor, which holds the scene.
    const QString origin = console.lines().at(1);
    // The direct parent is the Row with its object name. The ancestor at the end has no quoted
    // name, because it lies above the "top" item and has none of its own. Class name and pointer
    // value are matched by pattern, as the pointer differs from run to run.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^Action triggered from QQuickRow\\(0x[0-9a-f]+, \"row\"\\) -> \\w+\\(0x[0-9a-f]+\\)$"))
                 .match(origin)
                 .hasMatch(),
        qPrintable(origin));
    // "top" lies between the two ends of the chain and is not written.
    QVERIFY(!origin.contains(QLatin1String("\"top\"")));

    // A disabled button writes nothing, so the count stays at the two lines from before.
    scene.click(QStringLiteral("disabled"));
    QCOMPARE(console.lines().size(), 2);
}

// The marker shows while the button is pressed or active, and only as long as showActiveIndicator
// is on. The last step turns that off with active still set, so it is the switch that hides the
// marker.
void TstButton::activeIndicator()
{
    QmlScene scene;
    QVERIFY2(loadButton(scene, Plain, "showActiveIndicator: true"), qPrintable(scene.errors()));
    QQuickItem* marker = scene.item(QStringLiteral("activeIndicator"));
    QVERIFY(!marker->isVisible());
    scene.press(QStringLiteral("button"));
    QVERIFY(marker->isVisible());
    scene.release(QStringLiteral("button"));
    QVERIFY(!marker->isVisible());
    scene.setProperty(QStringLiteral("button"), "active", true);
    QVERIFY(marker->isVisible());
    scene.setProperty(QStringLiteral("button"), "showActiveIndicator", false);
    QVERIFY(!marker->isVisible());
}

void TstButton::textButtonSizeFollowsItsText()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import controls.Button 1.0\n"
                            "Item { width: 300; height: 100\n"
                            "  TextButton { objectName: \"button\"; label.text: \"Join the meeting\" }\n"
                            "}\n"),
        qPrintable(scene.errors()));
    QQuickItem* button = scene.item(QStringLiteral("button"));
    QObject* label = button->property("label").value<QObject*>();
    // Stops here if the button gives out no label, as the lines below read through the pointer.
    QVERIFY(label);
    const QFont font = label->property("font").value<QFont>();
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(font.family(), m_Style.fontFamily().toString());
    // The width is the measured text plus 20, and the height is the label's plus 10. The text is
    // measured with the label's own font, so the check holds on machines with other fonts.
    QCOMPARE(button->implicitWidth(), qreal(QML::View::textWidth(QStringLiteral("Join the meeting"), font) + 20));
    QCOMPARE(button->implicitHeight(), label->property("height").toReal() + 10);
    QCOMPARE(button->width(), button->implicitWidth());
    QCOMPARE(button->property("color").value<QColor>(), QColor(m_Style.colors().value("defaultButton").toString()));

    // A narrower button wraps the text and grows in height.
    const qreal oneLine = button->implicitHeight();
    // An explicit width no longer follows the text. 60 is too narrow for one line, so the label
    // wraps and the implicit height has to grow.
    button->setWidth(60);
    QVERIFY(button->implicitHeight() > oneLine);
}

void TstButton::textButtonCoversWhileHoveredPressedOrActive()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import controls.Button 1.0\n"
                            "Item { width: 300; height: 100\n"
                            "  Item { objectName: \"away\"; x: 250; y: 70; width: 20; height: 20 }\n"
                            "  TextButton { objectName: \"button\"; label.text: \"OK\" }\n"
                            "}\n"),
        qPrintable(scene.errors()));
    QQuickItem* cover = scene.item(QStringLiteral("hoverCover"));
    QCOMPARE(cover->property("color").value<QColor>(), QColor(m_Style.colors().value("hoverButton").toString()));
    QVERIFY(!cover->isVisible());
    scene.hover(QStringLiteral("button"));
    QVERIFY(cover->isVisible());
    scene.hover(QStringLiteral("away"));
    QVERIFY(!cover->isVisible());
    scene.setProperty(QStringLiteral("button"), "clickedActive", true);
    QVERIFY(cover->isVisible());
    // Each cause is taken back before the next one is set, so each is shown to bring up the cover
    // by itself.
    scene.setProperty(QStringLiteral("button"), "clickedActive", false);
    scene.setProperty(QStringLiteral("button"), "active", true);
    QVERIFY(cover->isVisible());
    scene.setProperty(QStringLiteral("button"), "active", false);
    scene.press(QStringLiteral("button"));
    QVERIFY(cover->isVisible());
    scene.release(QStringLiteral("button"));
}

void TstButton::textButtonFollowsButtonRules()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import controls.Button 1.0\n"
                            "Item { width: 300; height: 100\n"
                            "  Item { objectName: \"away\"; x: 250; y: 70; width: 20; height: 20 }\n"
                            "  TextButton { objectName: \"button\"; label.text: \"Mute\"; activable: true }\n"
                            "}\n"),
        qPrintable(scene.errors()));
    QQuickItem* button = scene.item(QStringLiteral("button"));
    QSignalSpy clicked(button, SIGNAL(clicked(QVariant)));
    QSignalSpy entered(button, SIGNAL(entered()));
    scene.click(QStringLiteral("button"));
    // The button is activable, so one click sets clickedActive and active, just as for the plain
    // Button.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(button->property("clickedActive").toBool(), true);
    QCOMPARE(button->property("active").toBool(), true);

    // The pointer was left on the button by the click. Moving it away first makes the later hover
    // a new entry.
    scene.hover(QStringLiteral("away"));
    button->setProperty("enabled", false);
    // A disabled TextButton dims as a whole, unlike Button, which dims only the parent of its
    // images.
    QCOMPARE(button->opacity(), 0.4);
    scene.hover(QStringLiteral("button"));
    // The first entry came with the click, the second happens while the button is disabled. It is
    // still reported, but hovered stays false.
    QCOMPARE(entered.count(), 2);
    QCOMPARE(button->property("hovered").toBool(), false);
    scene.click(QStringLiteral("button"));
    QCOMPARE(clicked.count(), 1);
    // The click on the disabled button is ignored, so active keeps the value from the first click.
    QCOMPARE(button->property("active").toBool(), true);
}

void TstButton::windowMenuButtonGivesThePointBelowIt()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\nimport controls.Button 1.0\n"
                            "Item {\n  width: 200; height: 150\n"
                            "  Item {\n    x: 30; y: 40; width: 100; height: 100\n"
                            "    WindowMenuButton { objectName: \"menuButton\"; x: 5; y: 6 }\n  }\n}\n"),
        qPrintable(scene.errors()));
    QQuickItem* button = scene.item(QStringLiteral("menuButton"));
    QVERIFY(button);
    QSignalSpy clicked(button, SIGNAL(clicked(QPointF)));

    scene.click(QStringLiteral("menuButton"));
    QCOMPARE(clicked.count(), 1);
    // The point is the button's lower left corner in the coordinates of the scene: 30 + 5 = 35
    // across, and 40 + 6 = 46 plus the button's height down. The nested item is there to make the
    // button's own position and its place in the scene differ.
    QCOMPARE(clicked.constFirst().constFirst().toPointF(), QPointF(35, 46 + button->height()));

    // Only the left button opens it.
    scene.click(QStringLiteral("menuButton"), Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TstButton)
#include "tst_button.moc"
