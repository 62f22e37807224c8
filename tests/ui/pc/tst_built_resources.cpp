#include "i18n.h"
#include "libqml/utils/style.h"
#include "vorn/settings/settings.h"

#include "support/temp_xdg_dirs.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QResource>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// What the build lays out in the installation directory: the default theme and the translations.
class TestBuiltResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void themeHasDescription();
    void languageFileListsEverySupportedCode();
    void appIconHoldsSeveralSizes();
    void controlImages_data();
    void controlImages();
    void comboStyleSheetsUseThePalette_data();
    void comboStyleSheetsUseThePalette();
    void qtCatalogueLoads_data();
    void qtCatalogueLoads();
    void germanTextsOfTheApplication_data();
    void germanTextsOfTheApplication();

private:
    const QString m_Theme = QStringLiteral(ZARN_INSTALL_DIR "/themes/default");
    const QString m_Translations = QStringLiteral(ZARN_INSTALL_DIR "/translations");
};

void TestBuiltResources::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QVERIFY(QResource::registerResource(m_Theme + QStringLiteral("/resources.rcc")));
}

void TestBuiltResources::themeHasDescription()
{
    QFile description(m_Theme + QStringLiteral("/description.xml"));
    QVERIFY(description.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&description);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("theme"));
    xml.skipCurrentElement();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

void TestBuiltResources::languageFileListsEverySupportedCode()
{
    I18N::loadLanguages();
    const QMap<QString, QString> languages = I18N::languages();
    QStringList supported = QStringLiteral("en,de,fr,it,es,es_419,ja,zh_CN,ko,fr_CA").split(QLatin1Char(','));
    supported.sort();
    QCOMPARE(languages.keys(), supported);

    // Each code has a name and an installer id of its own, which the registry round trip shows.
    TempXdgDirs dirs;
    for (const QString& code : qAsConst(supported)) {
        QVERIFY2(!languages.value(code).isEmpty(), qPrintable(code));
        I18N::setInstallerLanguage(code);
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
    for (const char* button : {"call", "ivq_call", "videocall", "chat", "webcollab"}) {
        for (const char* state : {"normal", "hover", "active", "active_hover"}) {
            const QString path = QStringLiteral(":/windows/MainWindow/%1_%2.png").arg(button, state);
            QTest::newRow(qPrintable(path)) << path << QSize(35, 35);
        }
    }
}

// The images the shared controls name come with the default theme.
void TestBuiltResources::controlImages()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // Something is drawn, and the background stays clear for the button's own colours.
    QVERIFY(image.pixelColor(0, 0).alpha() == 0 || path.contains(QLatin1String("CheckBox")));
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixelColor(x, y).alpha() > 0;
    QVERIFY(drawn);
}

void TestBuiltResources::appIconHoldsSeveralSizes()
{
    QImageReader reader(QStringLiteral(":/app_icon.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QList<int> sizes;
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        sizes.append(image.width());
    } while (reader.jumpToNextImage());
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
    QVERIFY(css.contains(QLatin1Char('{')));
    const QML::Style style;
    static const QRegularExpression placeholder(QStringLiteral("%%colors:([^%]*)%%"));
    QRegularExpressionMatchIterator it = placeholder.globalMatch(css);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        QVERIFY2(style.colors().contains(name), qPrintable(name));
    }
    QVERIFY(style.replaceCssWithStyle(css));
    QVERIFY2(!css.contains(QLatin1String("%%")), qPrintable(css));
}

void TestBuiltResources::qtCatalogueLoads_data()
{
    QTest::addColumn<QString>("code");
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
    if (!code.startsWith(QLatin1String("en")))
        QVERIFY(!translator.isEmpty());
}

void TestBuiltResources::germanTextsOfTheApplication_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");

    QTest::newRow("title") << "Application"
                           << "Theme Loading Error";
    QTest::newRow("text with arguments")
        << "Application"
        << "Default theme not found. Please reinstall the client.\n Looked in %1 and %2";
    QTest::newRow("upper-case Error") << "Application"
                                      << "Initialization Error";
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
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("ui_de"), m_Translations));
    const QByteArray contextName = context.toUtf8();
    const QByteArray sourceText = source.toUtf8();
    const QString german = translator.translate(contextName.constData(), sourceText.constData());
    QVERIFY(!german.isEmpty());
    QVERIFY(german != source);
    for (const QString& argument : {QStringLiteral("%1"), QStringLiteral("%2")})
        QCOMPARE(german.contains(argument), source.contains(argument));
}

QTEST_GUILESS_MAIN(TestBuiltResources)
#include "tst_built_resources.moc"
