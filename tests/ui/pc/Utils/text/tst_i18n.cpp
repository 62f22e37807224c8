/*
 * Exercises the functions that load the language catalogue, translate installer ids in the
 * registry to language codes and back, choose the startup language and locate the translations
 * directory. The catalogue lasts for the whole process, so the first test must see it empty, and
 * later tests that need it call loadCatalogue(). Registry and settings values are prepared per
 * row, the function under test runs, and its result is checked together with what it stored or
 * logged. init() and cleanup() give each row its own settings fixture.
 */
#include "Utils/text/constants.h"
#include "Utils/text/i18n.h"
#include "os/registry_store.h"
#include "support/build_tree.h"
#include "support/log_capture.h"
#include "support/settings_store_fixture.h"
#include "vorn/settings/settings.h"

#include <QResource>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The catalogue comes from a language file registered at ":/" (see data/i18n/languages.json):
// de, en, fr, fr_CA and ja, plus nl and pt_BR, which are not supported codes.
class TestI18N : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Runs first: the catalogue is filled once per process and never cleared.
    void missingLanguageFileLeavesCatalogueEmpty();
    void catalogueHoldsSupportedCodesOnly();
    void getInstallerLanguage_data();
    void getInstallerLanguage();
    void setInstallerLanguage_data();
    void setInstallerLanguage();
    void chooseStartupLanguage_data();
    void chooseStartupLanguage();
    void chooseStartupLanguageLogs();
    void translationsDirectory_data();
    void translationsDirectory();

private:
    static void loadCatalogue();
    static QString storedLanguage();
    static Os::RegistryStore registry() { return Os::RegistryStore(); }

    // Lives from init() to cleanup(), which QtTest calls around each test function and each data
    // row, so a row does not share its fixture with the next.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

void TestI18N::initTestCase()
{
    // The same two names make up the registry path that the log checks below expect.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora ZUM!"));
}

void TestI18N::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::Data}));
}

void TestI18N::cleanup()
{
    // Emptied here and not left to the next init(): reset(new ...) builds the new fixture before
    // it deletes the old one, so without this line two fixtures would overlap.
    m_Stores.reset();
}

void TestI18N::loadCatalogue()
{
    // Set only after a completed load, so a failed registration is tried again by the next test
    // that calls this. A failing QVERIFY returns from this helper, not from the test that called
    // it.
    static bool loaded = false;
    if (loaded)
        return;
    QVERIFY(QResource::registerResource(BuildTree::path(I18N_LANGUAGES_RCC)));
    I18N::loadLanguages();
    loaded = true;
}

QString TestI18N::storedLanguage()
{
    // Reads through a new Settings object, so the tests see what reached the store and not a value
    // held by the code under test.
    return Vorn::Settings(Vorn::Settings::Data).value(QStringLiteral("settings/language/active")).toString();
}

void TestI18N::missingLanguageFileLeavesCatalogueEmpty()
{
    // QtTest can run functions in the order named on the command line. Once the catalogue is
    // filled it cannot be emptied again, so the test is skipped then.
    if (!I18N::languages().isEmpty())
        QSKIP("the catalogue was filled by an earlier test function");
    QVERIFY(!QFile::exists(QStringLiteral(":/languages.json")));
    I18N::loadLanguages();
    QVERIFY(I18N::languages().isEmpty());
    // With a filled catalogue 1036 means "fr". With an empty one the id finds no entry, and the
    // fr_FR locale has nothing to match either, so the choice ends at "en", which is stored as
    // well.
    registry().setValue(Constants::InstallerLanguageKey, Constants::InstallerLanguageValue, QStringLiteral("1036"));
    QCOMPARE(I18N::getInstallerLanguage(), QString());
    QCOMPARE(I18N::chooseStartupLanguage(QLocale(QStringLiteral("fr_FR"))), QStringLiteral("en"));
    QCOMPARE(storedLanguage(), QStringLiteral("en"));
}

void TestI18N::catalogueHoldsSupportedCodesOnly()
{
    loadCatalogue();
    const QMap<QString, QString> expected {
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("fr_CA"), QStringLiteral("Français (Canada)")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
    };
    // Comparing whole maps also fails on a surplus entry such as nl, not just on a missing or
    // misnamed one.
    QCOMPARE(I18N::languages(), expected);
}

void TestI18N::getInstallerLanguage_data()
{
    QTest::addColumn<QVariant>("registryValue"); // invalid: no value
    QTest::addColumn<QString>("code");

    QTest::newRow("language") << QVariant(QStringLiteral("1036")) << "fr";
    QTest::newRow("language with country") << QVariant(QStringLiteral("3084")) << "fr_CA";
    // The registry value is text while the file holds this id as a number, so the lookup has to
    // match "1033" across both forms.
    QTest::newRow("id written as a number in the file") << QVariant(QStringLiteral("1033")) << "en";
    // The id is listed in the file, but its code was dropped when the catalogue was loaded, so it
    // ends like an unknown id.
    QTest::newRow("id of an unsupported code") << QVariant(QStringLiteral("1046")) << "";
    QTest::newRow("unknown id") << QVariant(QStringLiteral("9999")) << "";
    QTest::newRow("display name is no id") << QVariant(QStringLiteral("Deutsch")) << "";
    QTest::newRow("no value") << QVariant() << "";
}

void TestI18N::getInstallerLanguage()
{
    QFETCH(QVariant, registryValue);
    QFETCH(QString, code);
    loadCatalogue();
    // An invalid QVariant stands for a value that is absent, which differs from one that is
    // present but empty, so nothing may be written for it.
    if (registryValue.isValid())
        QVERIFY(registry().setValue(
            Constants::InstallerLanguageKey, Constants::InstallerLanguageValue, registryValue.toString()));

    // Starts after the catalogue and the registry are prepared, so only messages of the call under
    // test are counted.
    LogCapture log;
    QCOMPARE(I18N::getInstallerLanguage(), code);
    // The raw registry text is logged once whether or not it maps to a language: "9999" appears in
    // the message although the result is empty. With no value the message ends after "code: ".
    QCOMPARE(
        log.count(Zu::Core::Logging::Info,
            QStringLiteral("Registry path for installer is: HKEY_CURRENT_USER\\Software\\Velmora\\Velmora ZUM! code: ")
                + registryValue.toString()),
        1);
}

void TestI18N::setInstallerLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariant>("before"); // invalid: no value
    QTest::addColumn<QString>("id"); // empty: nothing written

    QTest::newRow("first write") << "de" << QVariant() << "1031";
    QTest::newRow("replaces the value") << "fr_CA" << QVariant(QStringLiteral("1031")) << "3084";
    QTest::newRow("unsupported code listed in the file") << "pt_BR" << QVariant(QStringLiteral("1031")) << "";
    QTest::newRow("supported code missing from the file") << "it" << QVariant() << "";
    QTest::newRow("empty code") << "" << QVariant(QStringLiteral("1036")) << "";
}

void TestI18N::setInstallerLanguage()
{
    QFETCH(QString, code);
    QFETCH(QVariant, before);
    QFETCH(QString, id);
    loadCatalogue();
    if (before.isValid())
        QVERIFY(
            registry().setValue(Constants::InstallerLanguageKey, Constants::InstallerLanguageValue, before.toString()));

    LogCapture log;
    I18N::setInstallerLanguage(code);

    // With an empty id the former state must survive: "pt_BR" after 1031 leaves 1031, and "it"
    // with nothing before leaves no value. Otherwise the new id is expected, as in "fr_CA" turning
    // 1031 into 3084.
    const QVariant after = id.isEmpty() ? before : QVariant(id);
    // contains() is needed beside the comparison of values, because an absent value and an empty
    // one both compare as empty text.
    QCOMPARE(registry().contains(Constants::InstallerLanguageKey, Constants::InstallerLanguageValue), after.isValid());
    QCOMPARE(registry().value(Constants::InstallerLanguageKey, Constants::InstallerLanguageValue), after.toString());
    // Reading the code back proves that both directions use the same mapping. It makes no sense
    // when nothing was written, since the registry then still belongs to the former language.
    if (!id.isEmpty())
        QCOMPARE(I18N::getInstallerLanguage(), code);
    // The message is expected even for a code that is refused, with nothing after "code: ".
    QCOMPARE(
        log.count(Zu::Core::Logging::Info,
            QStringLiteral("Registry path for installer is: HKEY_CURRENT_USER\\Software\\Velmora\\Velmora ZUM! lang: ")
                + code + QStringLiteral(" code: ") + id),
        1);
}

// The rows fix the order of precedence: installer id, stored code, full locale, the locale's
// language alone, then "en". A candidate missing from the catalogue is passed over and the next
// one is tried.
void TestI18N::chooseStartupLanguage_data()
{
    QTest::addColumn<QString>("installerId"); // empty: no registry value
    QTest::addColumn<QVariant>("stored"); // invalid: no stored value
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");

    QTest::newRow("installer language before the stored one") << "1036" << QVariant(QStringLiteral("de")) << "en_US"
                                                              << "fr";
    QTest::newRow("stored language before the locale") << "" << QVariant(QStringLiteral("de")) << "fr_CA"
                                                       << "de";
    QTest::newRow("stored language before the locale's language") << "" << QVariant(QStringLiteral("de")) << "fr_FR"
                                                                  << "de";
    QTest::newRow("locale with country") << "" << QVariant() << "fr_CA"
                                         << "fr_CA";
    // de_AT is not in the catalogue, so the country is dropped and "de" matches.
    QTest::newRow("locale's language") << "" << QVariant() << "de_AT"
                                       << "de";
    // Neither pt_BR nor its language alone is in the catalogue, which leaves "en".
    QTest::newRow("unsupported locale listed in the file") << "" << QVariant() << "pt_BR"
                                                           << "en";
    // Both 1046 and "it" have to be rejected before the locale counts. Accepting either unchecked
    // would give a language without a catalogue entry.
    QTest::newRow("unknown installer id and stored code fall to the locale")
        << "1046" << QVariant(QStringLiteral("it")) << "fr_CA"
        << "fr_CA";
    QTest::newRow("stored unsupported code listed in the file") << "" << QVariant(QStringLiteral("nl")) << "ja_JP"
                                                                << "ja";
    // QVariant(QString()) is valid, so an empty value really is stored here, unlike the rows with
    // QVariant(), which store nothing.
    QTest::newRow("stored value is empty") << "" << QVariant(QString()) << "ko_KR"
                                           << "en";
    QTest::newRow("stored value already chosen") << "" << QVariant(QStringLiteral("fr")) << "de_DE"
                                                 << "fr";
}

void TestI18N::chooseStartupLanguage()
{
    QFETCH(QString, installerId);
    QFETCH(QVariant, stored);
    QFETCH(QString, locale);
    QFETCH(QString, language);
    loadCatalogue();
    if (!installerId.isEmpty())
        QVERIFY(registry().setValue(Constants::InstallerLanguageKey, Constants::InstallerLanguageValue, installerId));
    if (stored.isValid())
        Vorn::Settings(Vorn::Settings::Data).setValue(QStringLiteral("settings/language/active"), stored);

    QCOMPARE(I18N::chooseStartupLanguage(QLocale(locale)), language);
    // The choice is written back: in the first row the stored "de" is replaced by the installer's
    // "fr".
    QCOMPARE(storedLanguage(), language);
}

void TestI18N::chooseStartupLanguageLogs()
{
    loadCatalogue();
    LogCapture log;
    QCOMPARE(I18N::chooseStartupLanguage(QLocale(QStringLiteral("fr_CA"))), QStringLiteral("fr_CA"));

    // The registry message is left out because other tests cover it. The rest is compared as a
    // complete list, so an additional message, a missing one or a changed order fails.
    QStringList appLoggerInfo;
    for (const auto& record : log.records()) {
        if (record.level == Zu::Core::Logging::Info && record.logger == QLatin1String("AppLogger")
            && !record.message.startsWith(QLatin1String("Registry path")))
            appLoggerInfo.append(record.message);
    }
    // The parentheses around the list are needed: the preprocessor would otherwise split the macro
    // argument at the comma between the braces.
    QCOMPARE(appLoggerInfo, (QStringList {QStringLiteral("systemLocale: fr_CA"), QStringLiteral("language: fr_CA")}));
}

void TestI18N::translationsDirectory_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inParent");
    QTest::addColumn<QString>("relative");

    QTest::newRow("beside the program") << true << false << "bin/translations";
    QTest::newRow("beside the program wins") << true << true << "bin/translations";
    // The expected path keeps its "..", since the result is compared as text and is not
    // normalised.
    QTest::newRow("in the parent") << false << true << "bin/../translations";
    // The parent path is the fallback even if it does not exist, so a caller gets a path and no
    // sign that the directory is missing.
    QTest::newRow("neither exists") << false << false << "bin/../translations";
}

void TestI18N::translationsDirectory()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, inParent);
    QFETCH(QString, relative);
    // The directory and all that is created in it are deleted when this object goes out of scope,
    // so each row starts with an empty tree.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    if (besideProgram)
        QDir(root.path()).mkpath(QStringLiteral("bin/translations"));
    if (inParent)
        QDir(root.path()).mkpath(QStringLiteral("translations"));

    QCOMPARE(
        I18N::translationsDirectory(root.path() + QStringLiteral("/bin")), root.path() + QLatin1Char('/') + relative);
}

QTEST_GUILESS_MAIN(TestI18N)
#include "tst_i18n.moc"
