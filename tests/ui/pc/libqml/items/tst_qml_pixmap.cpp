/*
 * Tests the pixmap item in a live QML scene: the size it reports for a picture, a limit and a crop
 * flag, the signals its setters send, the pixels it draws and the initials it falls back to. A
 * fresh scene is loaded before every test function and data row, so no property set in one case
 * reaches the next. The scene binds the item's width and height to its own size property, so a
 * wrong size or a lost change signal shows in the layout too. Drawing is judged from a grabbed
 * framebuffer, by exact colours at points a few pixels away from the band edges.
 */
#include "libqml/items/qml_pixmap.h"
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The item takes the size it reports, as the program's QML does.
const QByteArray Scene = "import QtQuick 2.15\n"
                         "import Kalvos 1.0 as K\n"
                         "Rectangle { width: 500; height: 300; color: \"white\"\n"
                         "  K.Pixmap { objectName: \"pix\"; width: size.width; height: size.height }\n"
                         "}\n";

// 400 x 200 in three upright bands: green 100 wide, red 200, blue 100.
QPixmap bands()
{
    // A new QPixmap holds undefined pixels; the three fills cover columns 0-99, 100-299 and
    // 300-399, so none stay undefined.
    QPixmap pixmap(400, 200);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, 100, 200, Qt::green);
    painter.fillRect(100, 0, 200, 200, Qt::red);
    painter.fillRect(300, 0, 100, 200, Qt::blue);
    return pixmap;
}

} // namespace

class TstQmlPixmap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reportsTheSizeToShow_data();
    void reportsTheSizeToShow();
    void signalsChanges();
    void paints_data();
    void paints();
    void stretchFollowsTheItemSize();
    void initials_data();
    void initials();
    void withoutAPictureTheInitialsShow();

private:
    // Gives null when the object is missing or of another type. init() checks that once, so the
    // tests use the result without a check.
    QML::QmlPixmap* pixmap() const { return qobject_cast<QML::QmlPixmap*>(m_Scene->item(QStringLiteral("pix"))); }
    QImage rendered() const { return m_Scene->view()->grabFramebuffer(); }

    // Lives as long as the test object, across all scenes. The initials test reads its expected
    // background from it.
    QML::Style m_Style;
    // Owns the scene. Item pointers taken from pixmap() die with it in cleanup(), so none may be
    // kept between tests.
    QScopedPointer<QmlScene> m_Scene;
};

// A failed check here makes QtTest skip the test body, so no test runs on a scene that did not
// load.
void TstQmlPixmap::init()
{
    m_Scene.reset(new QmlScene);
    QVERIFY2(m_Scene->loadText(Scene), qPrintable(m_Scene->errors()));
    QVERIFY(pixmap());
}

void TstQmlPixmap::cleanup()
{
    m_Scene.reset();
}

// A 0 x 0 limit means no limit, and crop then changes nothing. With a limit, fitting takes the
// smaller ratio: 400 x 200 in 100 x 100 gives min(0.25, 0.5) = 0.25, so 100 x 50. Cropping reports
// the whole limit instead.
void TstQmlPixmap::reportsTheSizeToShow_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QSize>("size");

    QTest::newRow("no limit") << QSize(400, 200) << QSize(0, 0) << false << QSize(400, 200);
    QTest::newRow("no limit, crop") << QSize(400, 200) << QSize(0, 0) << true << QSize(400, 200);
    QTest::newRow("fitted") << QSize(400, 200) << QSize(100, 100) << false << QSize(100, 50);
    QTest::newRow("cropped") << QSize(400, 200) << QSize(100, 100) << true << QSize(100, 100);
    QTest::newRow("fitted upright") << QSize(50, 200) << QSize(100, 100) << false << QSize(25, 100);
    // The limit also enlarges: min(100 / 20, 100 / 10) = 5 turns 20 x 10 into 100 x 50.
    QTest::newRow("grown to fit") << QSize(20, 10) << QSize(100, 100) << false << QSize(100, 50);
    // The invalid QSize() tells the test to set no picture; the size is then 0 x 0 in spite of
    // limit and crop.
    QTest::newRow("no pixmap") << QSize() << QSize(100, 100) << true << QSize(0, 0);
}

void TstQmlPixmap::reportsTheSizeToShow()
{
    QFETCH(QSize, source);
    QFETCH(QSize, maxSize);
    QFETCH(bool, crop);
    QFETCH(QSize, size);

    QML::QmlPixmap* item = pixmap();
    if (source.isValid()) {
        QPixmap picture(source);
        picture.fill(Qt::black);
        QVERIFY(m_Scene->setProperty(QStringLiteral("pix"), "pixmap", picture));
    }
    // Limit and crop come after the picture here, so each setter has to work out the size again;
    // paints() uses the opposite order.
    QVERIFY(m_Scene->setProperty(QStringLiteral("pix"), "maxSize", maxSize));
    QVERIFY(m_Scene->setProperty(QStringLiteral("pix"), "crop", crop));
    QCOMPARE(m_Scene->property(QStringLiteral("pix"), "size").toSize(), size);
    // Goes through the scene's bindings, so it fails if the size changed without QML being told.
    QCOMPARE(QSizeF(item->width(), item->height()), QSizeF(size));
}

// Each setter is called twice with one value to show that only a real change is signalled.
// sizeChanged follows the resulting size, whichever property moved it.
void TstQmlPixmap::signalsChanges()
{
    QML::QmlPixmap* item = pixmap();
    QSignalSpy pixmapChanged(item, &QML::QmlPixmap::pixmapChanged);
    QSignalSpy sizeChanged(item, &QML::QmlPixmap::sizeChanged);
    QSignalSpy maxSizeChanged(item, &QML::QmlPixmap::maxSizeChanged);
    QSignalSpy cropChanged(item, &QML::QmlPixmap::cropChanged);
    QSignalSpy radiusChanged(item, &QML::QmlPixmap::radiusChanged);

    item->setPixmap(bands());
    QCOMPARE(pixmapChanged.count(), 1);
    // From 0 x 0 without a picture to 400 x 200.
    QCOMPARE(sizeChanged.count(), 1);
    // Another picture of the same size.
    item->setPixmap(bands());
    QCOMPARE(pixmapChanged.count(), 2);
    // The picture counts as changed, but 400 x 200 stays 400 x 200, so bindings on the size are
    // left alone.
    QCOMPARE(sizeChanged.count(), 1);

    item->setMaxSize(QSize(100, 100));
    item->setMaxSize(QSize(100, 100));
    QCOMPARE(maxSizeChanged.count(), 1);
    // The limit takes the size from 400 x 200 to 100 x 50, once for the two calls.
    QCOMPARE(sizeChanged.count(), 2);

    // Cropping changes the size QML must give the item.
    item->setCrop(true);
    item->setCrop(true);
    QCOMPARE(cropChanged.count(), 1);
    // From the fitted 100 x 50 to the full 100 x 100.
    QCOMPARE(sizeChanged.count(), 3);
    QCOMPARE(item->height(), 100.0);

    item->setRadius(4);
    item->setRadius(4);
    QCOMPARE(radiusChanged.count(), 1);
    QCOMPARE(item->radius(), 4.0f);
}

// Points and colours pair up by index, so both lists need the same length. The last point of each
// row lies just outside the item and expects the white rectangle behind it, which catches drawing
// beyond the bounds.
void TstQmlPixmap::paints_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colors");

    // Stretched to 100 x 50 the bands are 25, 50 and 25 wide.
    QTest::newRow("fitted") << false << QSize(100, 50) << QList<QPoint> {{5, 25}, {30, 5}, {70, 45}, {95, 25}, {50, 55}}
                            << QList<QColor> {Qt::green, Qt::red, Qt::red, Qt::blue, Qt::white};
    // Scaled to 200 x 100 to cover 100 x 100, the middle 100 columns are all red.
    QTest::newRow("cropped") << true << QSize(100, 100) << QList<QPoint> {{2, 50}, {50, 50}, {97, 97}, {105, 50}}
                             << QList<QColor> {Qt::red, Qt::red, Qt::red, Qt::white};
}

void TstQmlPixmap::paints()
{
    QFETCH(bool, crop);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colors);

    QML::QmlPixmap* item = pixmap();
    item->setCrop(crop);
    item->setMaxSize(QSize(100, 100));
    item->setPixmap(bands());
    QCOMPARE(QSizeF(item->width(), item->height()), QSizeF(size));
    // The item sits at the scene's origin, so item points serve as image coordinates unchanged.
    const QImage image = rendered();
    QVERIFY(!image.isNull());
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(image.pixelColor(points.at(i)), colors.at(i));
}

void TstQmlPixmap::stretchFollowsTheItemSize()
{
    QML::QmlPixmap* item = pixmap();
    item->setPixmap(bands());
    // Unscaled, the blue band covers columns 300 to 399.
    QCOMPARE(rendered().pixelColor(350, 100), QColor(Qt::blue));
    // A new item size makes a new scaled copy.
    QVERIFY(m_Scene->setProperty(QStringLiteral("pix"), "width", 200));
    QVERIFY(m_Scene->setProperty(QStringLiteral("pix"), "height", 100));
    const QImage image = rendered();
    // At 200 x 100 the bands are 50, 100 and 50 wide: 40 falls in green and 180 in blue, while 350
    // is now outside the item.
    QCOMPARE(image.pixelColor(40, 50), QColor(Qt::green));
    QCOMPARE(image.pixelColor(180, 50), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(350, 100), QColor(Qt::white));
}

// The rows fix these rules: the first letter or digit of the first and the last word, in upper
// case; one word gives one letter; an address counts only up to the @ and splits at the dot;
// surrounding marks are skipped. A name of digits alone gives nothing, though a digit may start a
// word, as in "Room 42b".
void TstQmlPixmap::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("first and last") << "Ada Lovelace"
                                    << "AL";
    QTest::newRow("three words") << "Hana Mei Tanaka"
                                 << "HT";
    QTest::newRow("one word") << "lobby"
                              << "L";
    QTest::newRow("address") << "hana.tanaka@zarn.example"
                             << "HT";
    QTest::newRow("number") << "+49 30 1234"
                            << "";
    QTest::newRow("letters and digits") << "Room 42b"
                                        << "R4";
    QTest::newRow("marks around") << "(Ada) \"Byron\""
                                  << "AB";
    // The bytes are UTF-8 for a name starting with ø and å, expected as Ø and Å, so upper-casing
    // has to work beyond ASCII.
    QTest::newRow("non-latin") << QString::fromUtf8("\xc3\xb8rjan \xc3\xa5se") << QString::fromUtf8("\xc3\x98\xc3\x85");
    QTest::newRow("nothing to show") << " -- "
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstQmlPixmap::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(QML::QmlPixmap::initials(name), initials);
}

void TstQmlPixmap::withoutAPictureTheInitialsShow()
{
    QML::QmlPixmap* item = pixmap();
    item->setMaxSize(QSize(50, 50));
    item->setCrop(true);
    // No picture and no name: nothing to show, not an empty box.
    QCOMPARE(QSizeF(item->width(), item->height()), QSizeF(0, 0));
    QSignalSpy sizeChanged(item, &QML::QmlPixmap::sizeChanged);
    item->setFallbackName(QStringLiteral("Ada Lovelace"));
    // The name alone takes the size from 0 x 0 to the cropped limit of 50 x 50, and QML hears of
    // it once.
    QCOMPARE(sizeChanged.count(), 1);
    QCOMPARE(QSizeF(item->width(), item->height()), QSizeF(50, 50));
    QImage image = rendered();
    const QColor plain = m_Style.color(QStringLiteral("hoverBackground"));
    // A point near the corner, clear of the letters, shows the bare background.
    QCOMPARE(image.pixelColor(2, 2), plain);
    // The letters are drawn in the text colour somewhere in the middle.
    bool lettered = false;
    // One differing pixel in the middle 30 x 30 is enough, as the exact glyph shapes depend on the
    // fonts installed.
    for (int x = 10; x < 40 && !lettered; ++x)
        for (int y = 10; y < 40 && !lettered; ++y)
            lettered = image.pixelColor(x, y) != plain;
    QVERIFY(lettered);
    // A picture replaces the initials.
    item->setPixmap(bands());
    image = rendered();
    // Covering 50 x 50 scales the bands to 100 x 50 and keeps columns 25 to 74, which are all red.
    QCOMPARE(image.pixelColor(25, 25), QColor(Qt::red));
}

QTEST_MAIN(TstQmlPixmap)

#include "tst_qml_pixmap.moc"
