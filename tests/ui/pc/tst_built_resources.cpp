/*
 * Checks the files a build puts into the installation directory: the default theme's images, style
 * sheets and description, and the translation catalogues. initTestCase() registers the theme's
 * resource file, which makes the ":/" paths of the later cases readable. The presence icon cases
 * share one list, built by asking QmlHelper for each id and kind, so an icon the program names but
 * the theme lacks is found. The colours and sizes they expect are written down here.
 */
#include "Utils/text/i18n.h"
#include "libqml/utils/qml_helper.h"
#include "libqml/utils/style.h"
#include "support/build_tree.h"
#include "vorn/settings/settings.h"

#include "support/temp_xdg_dirs.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QResource>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <iterator>

using QML::QmlHelper;

// What the build lays out in the installation directory: the default theme and the translations.
class TestBuiltResources : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this first and runs no other case if it fails, so a missing resource file stops
    // the run here.
    void initTestCase();

    void themeHasDescription();
    void languageFileListsEverySupportedCode();
    void appIconHoldsSeveralSizes();
    void controlImages_data();
    void controlImages();
    void presenceIconColors_data();
    void presenceIconColors();
    void presenceStatesLookApart();
    void comboStyleSheetsUseThePalette_data();
    void comboStyleSheetsUseThePalette();
    void qtCatalogueLoads_data();
    void qtCatalogueLoads();
    void germanTextsOfTheApplication_data();
    void germanTextsOfTheApplication();

private:
    // One way of asking for a presence icon: the two flags are passed on to getPresenceIcon(), and
    // size is the pixel size the image must have.
    struct PresenceIconKind
    {
        const char* name;
        bool large;
        bool self;
        QSize size;
    };
    static const PresenceIconKind PresenceIconKinds[3];
    // Ids run from 0 to 19. The colour table in presenceIconColors_data() has this length, so a
    // higher number needs further colours there; entries left out would be null.
    static const int PresenceIds = 20;
    struct PresenceIcon
    {
        int id;
        // Points into the static table, so it stays valid and two icons are of the same kind
        // exactly when the addresses match.
        const PresenceIconKind* kind;
        QString resource;
    };
    // Every icon the QML helper names for the presence ids; "qrc:/x" is the resource ":/x".
    static QVector<PresenceIcon> presenceIcons();

    const QString m_Theme = BuildTree::path(ZARN_INSTALL_DIR "/themes/default");
    const QString m_Translations = BuildTree::path(ZARN_INSTALL_DIR "/translations");
};

const TestBuiltResources::PresenceIconKind TestBuiltResources::PresenceIconKinds[3] = {
    {"small", false, false, QSize(18, 17)},
    {"large", true, false, QSize(30, 28)},
    {"own", false, true, QSize(32, 30)},
};

// Asks for 20 ids in 3 kinds, so the list holds at most 60 entries, ordered by id and then by
// kind.
QVector<TestBuiltResources::PresenceIcon> TestBuiltResources::presenceIcons()
{
    const QmlHelper helper;
    QVector<PresenceIcon> icons;
    for (int id = 0; id < PresenceIds; ++id) {
        for (const PresenceIconKind& kind : PresenceIconKinds) {
            const QString icon = helper.getPresenceIcon(id, kind.large, kind.self);
            // A combination for which the helper names no icon is left out. Cutting three
            // characters removes "qrc" and keeps the colon.
            if (!icon.isEmpty())
                icons.append({id, &kind, icon.mid(3)});
        }
    }
    return icons;
}

void TestBuiltResources::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    // Has to come before any case opens a ":/" path.
    QVERIFY(QResource::registerResource(m_Theme + QStringLiteral("/resources.rcc")));
}

void TestBuiltResources::themeHasDescription()
{
    QFile description(m_Theme + QStringLiteral("/description.xml"));
    QVERIFY(description.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&description);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("theme"));
    // Reads on to the end of the root element, so that malformed XML anywhere inside it shows up
    // in hasError() below.
    xml.skipCurrentElement();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

void TestBuiltResources::languageFileListsEverySupportedCode()
{
    I18N::loadLanguages();
    const QMap<QString, QString> languages = I18N::languages();
    QStringList supported = QStringLiteral("en,de,fr,it,es,es_419,ja,zh_CN,ko,fr_CA").split(QLatin1Char(','));
    // QMap hands out its keys in ascending order, so the expected list has to be sorted the same
    // way: de, en, es, es_419, fr, fr_CA and so on.
    supported.sort();
    QCOMPARE(languages.keys(), supported);

    // Each code has a name and an installer id of its own, which the registry round trip shows.
    TempXdgDirs dirs;
    for (const QString& code : qAsConst(supported)) {
        QVERIFY2(!languages.value(code).isEmpty(), qPrintable(code));
        I18N::setInstallerLanguage(code);
        // If two codes shared an installer id, both would read back as the same code and one of
        // them would fail here.
        QCOMPARE(I18N::getInstallerLanguage(), code);
    }
}

void TestBuiltResources::controlImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    QTest::newRow("unchecked") << ":/controls/CheckBox/checkbox_0.png" << QSize(14, 14);
    QTest::newRow("checked") << ":/controls/CheckBox/checkbox_1.png" << QSize(14, 14);
    QTest::newRow("volume") << ":/components/VolumeSlider/volume_normal.png" << QSize(16, 16);
    QTest::newRow("muted") << ":/components/VolumeSlider/volume_muted.png" << QSize(16, 16);
    // Five buttons in four states give 20 rows, the first being
    // ":/windows/MainWindow/call_normal.png".
    for (const char* button : {"call", "ivq_call", "videocall", "chat", "webcollab"}) {
        for (const char* state : {"normal", "hover", "active", "active_hover"}) {
            const QString path = QStringLiteral(":/windows/MainWindow/%1_%2.png").arg(button, state);
            QTest::newRow(qPrintable(path)) << path << QSize(35, 35);
        }
    }
    // The communications window's microphone button shows a picture, not its text.
    for (const char* state : {"normal", "hover", "active", "active_hover"}) {
        const QString path = QStringLiteral(":/windows/CommunicationsWindow/comm_mute_%1.png").arg(state);
        QTest::newRow(qPrintable(path)) << path << QSize(35, 35);
    }
    // Rows made from the helper's own answers, so an icon it names that is not in the theme fails
    // as a row of its own.
    for (const PresenceIcon& icon : presenceIcons()) {
        const QString row = QStringLiteral("presence %1 %2").arg(icon.id).arg(QLatin1String(icon.kind->name));
        QTest::newRow(qPrintable(row)) << icon.resource << icon.kind->size;
    }
}

// The images the shared controls and the QML helper name come with the default theme.
void TestBuiltResources::controlImages()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(path);
    // A resource that cannot be opened has no format, so a missing image already fails here.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // Something is drawn, and the background stays clear for the button's own colours.
    QVERIFY(image.pixelColor(0, 0).alpha() == 0 || path.contains(QLatin1String("CheckBox")));
    // The search ends at the first pixel that is not fully transparent, as both loop conditions
    // test the flag.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixelColor(x, y).alpha() > 0;
    QVERIFY(drawn);
}

void TestBuiltResources::presenceIconColors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("color");

    // The conventional colour of each presence id.
    const char* const colors[PresenceIds] = {"grey", "grey", "grey", "grey", "amber", "amber", "amber", "green",
        "green", "green", "green", "red", "red", "red", "red", "red", "red", "red", "red", "red"};
    // The table is indexed by id: 0 to 3 are grey, 4 to 6 amber, 7 to 10 green and 11 to 19 red.
    // The kinds of one id share its colour.
    for (const PresenceIcon& icon : presenceIcons()) {
        const QString row = QStringLiteral("%1 %2").arg(icon.id).arg(QLatin1String(icon.kind->name));
        QTest::newRow(qPrintable(row)) << icon.resource << QString::fromLatin1(colors[icon.id]);
    }
}

// A contact list tells states apart by colour first.
void TestBuiltResources::presenceIconColors()
{
    QFETCH(QString, path);
    QFETCH(QString, color);
    const QImage image(path);
    QVERIFY(!image.isNull());
    // The mean of the solid pixels that are not part of a white glyph.
    qreal red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Leaves out soft edges, whose alpha is below 250, and near-white pixels, which are
            // both pale (saturation under 0.1) and bright (value over 0.9). A mid-grey pixel is
            // pale but not bright, so it still counts.
            if (pixel.alpha() < 250 || (pixel.hsvSaturationF() < 0.1 && pixel.valueF() > 0.9))
                continue;
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
            ++count;
        }
    }
    // An image that is transparent or white throughout leaves nothing to average, and the division
    // below would be by zero.
    QVERIFY(count > 0);
    const QColor mean = QColor::fromRgbF(red / count, green / count, blue / count);
    // Degrees from 0 to 359, or -1 for a colour without hue.
    const int hue = mean.hsvHue();
    QString seen = QStringLiteral("other");
    // Must be tested before the hue: a pure grey has hue -1, which the red test would accept. As
    // an example, a mean of 0.9, 0.6, 0.1 has saturation 0.89 and a hue of about 37, so it is
    // amber. Red lies on both sides of zero and needs two limits. A hue between the bands, such as
    // 20, stays "other" and fails.
    if (mean.hsvSaturationF() < 0.15)
        seen = QStringLiteral("grey");
    else if (hue >= 90 && hue <= 150)
        seen = QStringLiteral("green");
    else if (hue >= 25 && hue <= 55)
        seen = QStringLiteral("amber");
    else if (hue <= 15 || hue >= 345)
        seen = QStringLiteral("red");
    QVERIFY2(seen == color, qPrintable(QStringLiteral("%1 is %2").arg(path, mean.name())));
}

// States that share a colour differ in their glyph: no two icon files of a size are the same image.
void TestBuiltResources::presenceStatesLookApart()
{
    const QVector<PresenceIcon> icons = presenceIcons();
    for (const PresenceIconKind& kind : PresenceIconKinds) {
        // Keyed by path, so a file that serves several ids is entered once and is not compared
        // with itself.
        QMap<QString, QImage> images;
        for (const PresenceIcon& icon : icons) {
            if (icon.kind == &kind)
                images.insert(icon.resource, QImage(icon.resource));
        }
        // With fewer than two images the loops below would compare nothing and the case would
        // pass.
        QVERIFY(images.size() > 1);
        for (auto a = images.cbegin(); a != images.cend(); ++a) {
            // Checked before the comparison, because two images that failed to load are equal and
            // would be reported as looking alike.
            QVERIFY2(!a.value().isNull(), qPrintable(a.key()));
            // Starting after a, each pair is compared once: four images make six comparisons.
            for (auto b = std::next(a); b != images.cend(); ++b)
                QVERIFY2(a.value() != b.value(), qPrintable(a.key() + QStringLiteral(" looks like ") + b.key()));
        }
    }
}

void TestBuiltResources::appIconHoldsSeveralSizes()
{
    QImageReader reader(QStringLiteral(":/app_icon.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QList<int> sizes;
    // read() takes the current image and jumpToNextImage() moves on, so the first image is read
    // before the first jump.
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        sizes.append(image.width());
    } while (reader.jumpToNextImage());
    // Other sizes may be present as well; these two must be.
    QVERIFY(sizes.contains(16));
    QVERIFY(sizes.contains(32));
}

void TestBuiltResources::comboStyleSheetsUseThePalette_data()
{
    QTest::addColumn<QString>("key");
    for (const char* key : {"qml/combo/css", "qml/login_combo/css", "qml/filter_combo/css", "qml/number_combo/css",
             "qml/comm_win_number_combo/css"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestBuiltResources::comboStyleSheetsUseThePalette()
{
    QFETCH(QString, key);
    // A misspelt colour name would turn into red on screen.
    QString css = Vorn::Settings(Vorn::Settings::Theme).value(key).toString();
    // An unknown key yields an empty text, in which the loop below would find nothing to check.
    QVERIFY(css.contains(QLatin1Char('{')));
    const QML::Style style;
    // Captures the name between the colon and the closing percent signs. As the name cannot
    // contain a percent sign, two placeholders on one line are matched separately.
    static const QRegularExpression placeholder(QStringLiteral("%%colors:([^%]*)%%"));
    QRegularExpressionMatchIterator it = placeholder.globalMatch(css);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // Checked before the replacement, so that a failure can give the unknown name.
        QVERIFY2(style.colors().contains(name), qPrintable(name));
    }
    // Changes css in place; the next check works on the result.
    QVERIFY(style.replaceCssWithStyle(css));
    // Also catches placeholders of other kinds, which the pattern above does not look for.
    QVERIFY2(!css.contains(QLatin1String("%%")), qPrintable(css));
}

void TestBuiltResources::qtCatalogueLoads_data()
{
    QTest::addColumn<QString>("code");
    // The same codes as in languageFileListsEverySupportedCode(); a new language has to be added
    // in both places.
    const QStringList supported = QStringLiteral("en,de,fr,it,es,es_419,ja,zh_CN,ko,fr_CA").split(QLatin1Char(','));
    for (const QString& code : supported)
        QTest::newRow(qPrintable(code)) << code;
}

void TestBuiltResources::qtCatalogueLoads()
{
    QFETCH(QString, code);
    // A catalogue whose included module catalogues are missing does not load at all.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("qt_") + code, m_Translations));
    // English may be empty, because the source texts are already English; for another language an
    // empty catalogue would mean untranslated Qt texts.
    if (!code.startsWith(QLatin1String("en")))
        QVERIFY(!translator.isEmpty());
}

void TestBuiltResources::germanTextsOfTheApplication_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");

    QTest::newRow("title") << "Application"
                           << "Theme Loading Error";
    // The source text is the lookup key and has to match the program's text exactly, including the
    // line break and the blank after it.
    QTest::newRow("text with arguments")
        << "Application"
        << "Default theme not found. Please reinstall the client.\n Looked in %1 and %2";
    QTest::newRow("upper-case Error") << "Application"
                                      << "Initialization Error";
    // Differs from the row above in one letter's case. Lookups are case-sensitive, so the
    // catalogue needs an entry for both.
    QTest::newRow("lower-case error") << "Application"
                                      << "Initialization error";
    QTest::newRow("menu action") << "Providers::MenuActionProvider"
                                 << "Sign Out";
    QTest::newRow("menu action with argument") << "Providers::MenuActionProvider"
                                               << "With %1";
    QTest::newRow("security classification mark") << "QML::QmlSecurityClassMenu"
                                                  << "(Current Call)";
}

void TestBuiltResources::germanTextsOfTheApplication()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    // Asked directly and not installed: translate() then returns an empty text for an unknown
    // entry, where QCoreApplication::translate() would fall back to the source and hide the gap.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("ui_de"), m_Translations));
    // Named variables keep the bytes alive while translate() uses the pointers to them.
    const QByteArray contextName = context.toUtf8();
    const QByteArray sourceText = source.toUtf8();
    const QString german = translator.translate(contextName.constData(), sourceText.constData());
    QVERIFY(!german.isEmpty());
    QVERIFY(german != source);
    // A marker must be in the translation exactly when it is in the source. For "With %1" the
    // German text needs %1 and must not contain %2.
    for (const QString& argument : {QStringLiteral("%1"), QStringLiteral("%2")})
        QCOMPARE(german.contains(argument), source.contains(argument));
}

// Runs on a QCoreApplication and needs no display, so the cases have to stay with QImage; QPixmap
// would need a GUI application.
QTEST_GUILESS_MAIN(TestBuiltResources)
#include "tst_built_resources.moc"
