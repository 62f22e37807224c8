#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "support/qml_scene.h"

#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QtTest>

namespace {

// Stands in for the main window's "badge" provider, which draws the badge shapes.
class BadgeImages : public QQuickImageProvider
{
public:
    // The Image type makes Qt call requestImage(); with Pixmap it would call requestPixmap()
    // instead.
    BadgeImages()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }
    QImage requestImage(const QString& id, QSize* size, const QSize&) override
    {
        requested << id;
        QImage image(18, 18, QImage::Format_ARGB32);
        image.fill(Qt::red);
        *size = image.size();
        return image;
    }
    QStringList requested;
};

// Returns the colour as "#rrggbb". QColor::name() leaves the alpha out, so comparisons made with
// it ignore transparency, and a name the style lacks gives "#000000".
QString colorName(const QML::Style& style, const char* name)
{
    return QColor(style.colors().value(QLatin1String(name)).toString()).name();
}

} // namespace

class TstBadge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void variants_data();
    void variants();
    void extendedMarginFitsTheText();
    void opacityFades();

private:
    bool load(QmlScene& scene, const QByteArray& properties);

    QML::Style m_Style;
    // Owned by the engine once it is added, so it is not deleted here and must not be used after
    // cleanupTestCase().
    BadgeImages* m_Images = nullptr;
};

void TstBadge::initTestCase()
{
    m_Images = new BadgeImages;
    QML::Engine::instance()->addImageProvider(QStringLiteral("badge"), m_Images);
}

void TstBadge::cleanupTestCase()
{
    QML::Engine::instance()->removeImageProvider(QStringLiteral("badge"));
}

// The properties are pasted into the Badge as QML, several of them parted by ";". They must not
// set badgeText, as QML rejects a property that is assigned twice.
bool TstBadge::load(QmlScene& scene, const QByteArray& properties)
{
    scene.useManualClock();
    return scene.loadText("import QtQuick 2.15\n"
                          "import controls.Badge 1.0\n"
                          "Item { width: 100; height: 50\n"
                          "  Badge { objectName: \"badge\"; badgeText: \"3\"\n"
        + properties + "\n  }\n}\n");
}

void TstBadge::variants_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("fill"); // empty when drawn from the image
    QTest::addColumn<int>("borderWidth");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("textColor");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("plain") << QByteArray() << QSize(15, 13) << "infoBadgeActive" << 0 << QString()
                           << "infoBadgeActiveText" << 10 << false;
    // The border adds 1 to the width and the height, and swaps the colours: the fill becomes
    // infoBadge, and infoBadgeActive moves to the border.
    QTest::newRow("with border") << QByteArray("hasBorder: true") << QSize(16, 14) << "infoBadge" << 1 << QString()
                                 << "infoBadgeText" << 10 << false;
    QTest::newRow("image") << QByteArray("drawFromImage: true") << QSize(18, 18) << QString() << 0
                           << "image://badge/infoBadgeActive"
                           << "infoBadgeActiveText" << 16 << true;
    // With an image the border changes neither the size nor a border width, only which image and
    // text colour are used.
    QTest::newRow("image with border") << QByteArray("drawFromImage: true; hasBorder: true") << QSize(18, 18)
                                       << QString() << 0 << "image://badge/infoBadge"
                                       << "infoBadgeText" << 16 << true;
}

void TstBadge::variants()
{
    QFETCH(QByteArray, properties);
    QFETCH(QSize, size);
    QFETCH(QString, fill);
    QFETCH(int, borderWidth);
    QFETCH(QString, image);
    QFETCH(QString, textColor);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    QmlScene scene;
    QVERIFY2(load(scene, properties), qPrintable(scene.errors()));
    QQuickItem* badge = scene.item(QStringLiteral("badge"));
    QCOMPARE(QSizeF(badge->width(), badge->height()), QSizeF(size));

    QQuickItem* shape = scene.item(QStringLiteral("shape"));
    // A row names either a fill or an image, so exactly one of the two items may be visible.
    QCOMPARE(shape->isVisible(), !fill.isEmpty());
    if (!fill.isEmpty()) {
        QCOMPARE(shape->property("color").value<QColor>().name(), colorName(m_Style, qPrintable(fill)));
        // The radius follows the width: 6 for the plain badge of 15, 6.4 for the bordered one of
        // 16.
        QCOMPARE(shape->property("radius").toReal(), 0.4 * size.width());
        QObject* border = shape->property("border").value<QObject*>();
        QCOMPARE(border->property("width").toInt(), borderWidth);
        if (borderWidth > 0)
            QCOMPARE(border->property("color").value<QColor>().name(), colorName(m_Style, "infoBadgeActive"));
    }
    QQuickItem* picture = scene.item(QStringLiteral("image"));
    QCOMPARE(picture->isVisible(), !image.isEmpty());
    if (!image.isEmpty()) {
        QCOMPARE(picture->property("source").toUrl(), QUrl(image));
        QCOMPARE(picture->property("status").toInt(), 1); // Image.Ready
    }

    // The text item is found among the direct children by the "3" that load() gives the badge, so
    // another badgeText there has to be matched here.
    QQuickItem* text = nullptr;
    for (QQuickItem* child : badge->childItems())
        if (child->property("text").toString() == QLatin1String("3"))
            text = child;
    // Ends the test here rather than reading through a null pointer below.
    QVERIFY(text);
    QCOMPARE(text->property("color").value<QColor>().name(), colorName(m_Style, qPrintable(textColor)));
    const QFont font = text->property("font").value<QFont>();
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), bold);
}

void TstBadge::extendedMarginFitsTheText()
{
    QmlScene scene;
    QVERIFY2(load(scene, QByteArray()), qPrintable(scene.errors()));
    scene.setProperty(QStringLiteral("badge"), "badgeText", QStringLiteral("9+"));
    QQuickItem* badge = scene.item(QStringLiteral("badge"));
    QCOMPARE(badge->width(), 15.0);
    scene.setProperty(QStringLiteral("badge"), "useExtendedMargin", true);
    // The exact width depends on the font, so only the growth is checked.
    QVERIFY(badge->width() > 15.0);
    // A single digit still fits the plain size.
    scene.setProperty(QStringLiteral("badge"), "badgeText", QStringLiteral("1"));
    // The extended margin is still on, so 15 acts as the least width, and the badge shrinks back
    // when its text does.
    QCOMPARE(badge->width(), 15.0);
}

void TstBadge::opacityFades()
{
    QmlScene scene;
    QVERIFY2(load(scene, QByteArray()), qPrintable(scene.errors()));
    QQuickItem* badge = scene.item(QStringLiteral("badge"));
    QCOMPARE(badge->opacity(), 1.0);
    scene.setProperty(QStringLiteral("badge"), "badgeOpacity", 0.0);
    // The fade is still under way after 100 ms and has to be over after 350 ms in all.
    scene.advance(100);
    QVERIFY(badge->opacity() > 0.0 && badge->opacity() < 1.0);
    scene.advance(250);
    QCOMPARE(badge->opacity(), 0.0);
}

QTEST_MAIN(TstBadge)
#include "tst_badge.moc"
