// The General tab's "Log In" and "Language" groups: automatic sign-in, the desktop session's
// autostart entry in a temporary XDG home, and the languages offered by the translation files
// installed beside this test program.
#include "Preferences/general_settings_handler.h"
#include "Preferences/language_handler.h"
#include "Utils/text/i18n.h"
#include "os/autostart.h"
#include "page_container.h"
#include "support/build_tree.h"
#include "support/log_capture.h"
#include "support/text_files.h"

#include <QResource>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The tests write and read these two keys directly in the Data settings, so a handler that stored
// its value under another key or scope would fail here.
const QString AutoLoginKey = QStringLiteral("login/autologin");
const QString LanguageKey = QStringLiteral("settings/language/active");
// Source of every .qm file that installTranslation copies, including the English one it falls back
// to. It is set during static initialization, before the application object exists, so it cannot
// depend on applicationDirPath().
const QString InstalledTranslations = BuildTree::path(ZARN_INSTALL_DIR "/translations");

// Collects the codes in the order of the box's items, so a comparison with a list checks the
// sorting as well as the selection. The codes are kept under Qt::UserRole; the visible text is the
// display name.
QStringList offered(const QComboBox* box)
{
    QStringList codes;
    for (int i = 0; i < box->count(); ++i)
        codes << box->itemData(i, Qt::UserRole).toString();
    return codes;
}

} // namespace

// Each test function prepares settings, files or translations first and constructs a handler
// afterwards, because the handler reads them while it is being constructed. The test then changes
// widgets of the shared page form and emits saveSettings by hand to make the handler store them.
// The stores and the page are new for each data row, while the translation files lie beside the
// program and have to be removed one by one.
class TstGeneralHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void autoSigninReadAndSaved_data();
    void autoSigninReadAndSaved();
    void autostartEntryWrittenAndRemoved();
    void autostartOfAnotherProgramShownAndReplaced();
    void failedAutostartWriteIsLogged();
    void changesEnableSave();

    void languagesOfferedWithTheirFiles_data();
    void languagesOfferedWithTheirFiles();
    void sameLanguageStoresNothing();
    void newLanguageStoredAndLoaded();
    void languageStoredWithoutTranslatorsTakesEffectLater();

private:
    // Puts "ui_<code>.qm" beside the program ("here") or one level up ("parent").
    void installTranslation(const QString& code, const QString& where);

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<PageContainer> m_Page;
    // Full paths of the copies made by installTranslation, which cleanup() deletes.
    QStringList m_Installed;
};

void TstGeneralHandlers::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora ZUM!"));
    // de, en, fr, fr_CA and ja.
    QVERIFY(QResource::registerResource(BuildTree::path(I18N_LANGUAGES_RCC)));
    // The list is read from the resource registered above, so the order matters. If "de" is
    // missing, the failure here keeps Qt Test from running the test functions at all.
    I18N::loadLanguages();
    QVERIFY(I18N::languages().contains(QStringLiteral("de")));
}

void TstGeneralHandlers::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Page = std::make_unique<PageContainer>();
}

void TstGeneralHandlers::cleanup()
{
    // The page goes before the stores, the reverse of init(), so nothing on the page outlives the
    // settings under it.
    m_Page.reset();
    m_Stores.reset();
    // QFile::copy does not overwrite, so a copy left behind would make the next installTranslation
    // of the same code fail. Qt Test calls cleanup() after a failed test too.
    for (const QString& path : qAsConst(m_Installed))
        QFile::remove(path);
    m_Installed.clear();
}

// Any value of "where" other than "parent" means beside the program. A failed QVERIFY leaves only
// this helper: the test is marked as failed, but the caller carries on.
void TstGeneralHandlers::installTranslation(const QString& code, const QString& where)
{
    const QString directory = QCoreApplication::applicationDirPath()
        + (where == QLatin1String("parent") ? QStringLiteral("/../translations") : QStringLiteral("/translations"));
    QVERIFY(QDir().mkpath(directory));
    const QString source = InstalledTranslations + QStringLiteral("/ui_%1.qm").arg(code);
    const QString target = directory + QStringLiteral("/ui_%1.qm").arg(code);
    // Languages without a translation of their own get a copy of the English one.
    QVERIFY(QFile::copy(QFile::exists(source) ? source : InstalledTranslations + QStringLiteral("/ui_en.qm"), target));
    // Recorded only once the copy has succeeded, so cleanup() never deletes a file that this test
    // did not create.
    m_Installed << target;
}

void TstGeneralHandlers::autoSigninReadAndSaved_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("checked");
    // An invalid QVariant stands for a key that is not in the store, which has to read as
    // unchecked just like a stored false.
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
}

void TstGeneralHandlers::autoSigninReadAndSaved()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, checked);
    if (stored.isValid())
        SettingsStoreFixture::set(Vorn::Settings::Data, AutoLoginKey, stored);
    Preferences::GeneralSettingsHandler handler(&m_Page->form, m_Page.get());
    QCOMPARE(m_Page->form.autoSignin->isChecked(), checked);

    m_Page->form.autoSignin->setChecked(!checked);
    // Toggling the box alone must leave the store as it was. In the "absent" row the box is now
    // checked, yet the key still reads as an invalid QVariant; only saveSettings makes it true.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AutoLoginKey), stored);
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AutoLoginKey).toBool(), !checked);
}

void TstGeneralHandlers::autostartEntryWrittenAndRemoved()
{
    const QString name = QCoreApplication::applicationName();
    const QString entry = Os::Autostart::filePath(name);
    // Makes sure the entry lies in the temporary configuration home before anything is saved, so
    // the test cannot touch the real session's autostart.
    QVERIFY(entry.startsWith(m_Stores->dirs.configHome()));
    const QString other = m_Stores->dirs.configHome() + QStringLiteral("/autostart/other.desktop");
    writeText(other, QStringLiteral("[Desktop Entry]\nType=Application\nName=Other\nExec=other\n"));

    auto handler = std::make_unique<Preferences::GeneralSettingsHandler>(&m_Page->form, m_Page.get());
    QVERIFY(!m_Page->form.autoStart->isChecked());
    m_Page->form.autoStart->setChecked(true);
    QVERIFY(!QFile::exists(entry));
    emit m_Page->saveSettings();
    QVERIFY(Os::Autostart::isEnabled(name));
    QVERIFY(readText(entry).contains(QCoreApplication::applicationFilePath()));

    // The next opening shows it; unchecking removes only this program's entry.
    handler.reset();
    // The previous handler is destroyed before this one is made; with both alive, each would
    // answer the page's saveSettings.
    handler = std::make_unique<Preferences::GeneralSettingsHandler>(&m_Page->form, m_Page.get());
    QVERIFY(m_Page->form.autoStart->isChecked());
    m_Page->form.autoStart->setChecked(false);
    emit m_Page->saveSettings();
    QVERIFY(!QFile::exists(entry));
    QVERIFY(QFile::exists(other));
}

// The box reflects that an entry of this name exists, whatever program it starts. Saving with the
// box untouched still rewrites the entry, so /opt/elsewhere/program gives way to this program's
// path.
void TstGeneralHandlers::autostartOfAnotherProgramShownAndReplaced()
{
    const QString name = QCoreApplication::applicationName();
    writeText(Os::Autostart::filePath(name),
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/opt/elsewhere/program\n").arg(name));
    Preferences::GeneralSettingsHandler handler(&m_Page->form, m_Page.get());
    QVERIFY(m_Page->form.autoStart->isChecked());
    emit m_Page->saveSettings();
    const QString text = readText(Os::Autostart::filePath(name));
    QVERIFY(text.contains(QCoreApplication::applicationFilePath()));
    QVERIFY(!text.contains(QLatin1String("/opt/elsewhere/program")));
}

void TstGeneralHandlers::failedAutostartWriteIsLogged()
{
    // A plain file where the autostart directory belongs.
    writeText(m_Stores->dirs.configHome() + QStringLiteral("/autostart"), QStringLiteral("not a directory"));
    Preferences::GeneralSettingsHandler handler(&m_Page->form, m_Page.get());
    m_Page->form.autoStart->setChecked(true);
    m_Page->form.autoSignin->setChecked(true);
    // Capturing starts right before the save, so the single error expected below can only come
    // from saving.
    LogCapture log;
    emit m_Page->saveSettings();
    const QStringList errors = log.messages(Zu::Core::Logging::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("autostart")), qPrintable(errors.first()));
    // The rest of the page is saved all the same.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AutoLoginKey).toBool(), true);
}

void TstGeneralHandlers::changesEnableSave()
{
    installTranslation(QStringLiteral("de"), QStringLiteral("here"));
    installTranslation(QStringLiteral("en"), QStringLiteral("here"));
    Preferences::GeneralSettingsHandler general(&m_Page->form, m_Page.get());
    Preferences::LanguageHandler language({}, &m_Page->form, m_Page.get());
    // The spy is created after both handlers, so signals sent while they fill the widgets are not
    // counted. Three changes follow, one for each box, and each must send enableSave(true) once.
    QSignalSpy enableSave(m_Page.get(), &PageContainer::enableSave);
    m_Page->form.autoSignin->toggle();
    m_Page->form.autoStart->toggle();
    // Deutsch, English: away from the stored English.
    m_Page->form.languageSelect->setCurrentIndex(0);
    QCOMPARE(enableSave.count(), 3);
    for (const QList<QVariant>& arguments : qAsConst(enableSave))
        QCOMPARE(arguments.first().toBool(), true);
}

void TstGeneralHandlers::languagesOfferedWithTheirFiles_data()
{
    QTest::addColumn<QStringList>("here");
    QTest::addColumn<QStringList>("parent");
    // A null string means that no language is stored; see the isNull() check in the test.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("current");

    // Sorted by display name: Deutsch, English, Français, Français (Canada), 日本語.
    QTest::newRow("beside the program") << QStringList {"ja", "en", "de"} << QStringList() << "de"
                                        << QStringList {"de", "en", "ja"} << "de";
    // Files from both directories end up in one list: "en" from beside the program and "fr_CA"
    // from one level up.
    QTest::newRow("one level up") << QStringList {"en"} << QStringList {"fr_CA"} << "fr_CA"
                                  << QStringList {"en", "fr_CA"} << "fr_CA";
    QTest::newRow("nothing stored reads English")
        << QStringList {"fr", "en"} << QStringList() << QString() << QStringList {"en", "fr"} << "en";
    // "de" is stored but has no file, and English is not installed either, so the first language
    // offered, "fr", becomes the current one.
    QTest::newRow("stored one not installed")
        << QStringList {"fr", "ja"} << QStringList() << "de" << QStringList {"fr", "ja"} << "fr";
    // With no files the box stays empty, and its current data converts to an empty string even
    // though "en" is stored.
    QTest::newRow("none installed") << QStringList() << QStringList() << "en" << QStringList() << QString();
}

void TstGeneralHandlers::languagesOfferedWithTheirFiles()
{
    QFETCH(QStringList, here);
    QFETCH(QStringList, parent);
    QFETCH(QString, stored);
    QFETCH(QStringList, offered);
    QFETCH(QString, current);
    for (const QString& code : qAsConst(here))
        installTranslation(code, QStringLiteral("here"));
    for (const QString& code : qAsConst(parent))
        installTranslation(code, QStringLiteral("parent"));
    if (!stored.isNull())
        SettingsStoreFixture::set(Vorn::Settings::Data, LanguageKey, stored);

    Preferences::LanguageHandler handler({}, &m_Page->form, m_Page.get());
    // The fetched variable "offered" hides the helper function of the same name, hence the leading
    // "::".
    QCOMPARE(::offered(m_Page->form.languageSelect), offered);
    QCOMPARE(m_Page->form.languageSelect->currentData(Qt::UserRole).toString(), current);
    if (!offered.isEmpty())
        QCOMPARE(m_Page->form.languageSelect->currentText(), I18N::languages().value(current));
}

// With nothing stored the box already shows "en". Saving that unchanged choice must neither write
// the key nor load a file into the translator, which isEmpty() confirms.
void TstGeneralHandlers::sameLanguageStoresNothing()
{
    installTranslation(QStringLiteral("en"), QStringLiteral("here"));
    installTranslation(QStringLiteral("de"), QStringLiteral("here"));
    QTranslator ui;
    QTranslator qt;
    Preferences::LanguageHandler handler({{0, &ui}, {1, &qt}}, &m_Page->form, m_Page.get());
    QCOMPARE(m_Page->form.languageSelect->currentData(Qt::UserRole).toString(), QStringLiteral("en"));
    emit m_Page->saveSettings();
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::Data, LanguageKey));
    QVERIFY(ui.isEmpty());
}

void TstGeneralHandlers::newLanguageStoredAndLoaded()
{
    installTranslation(QStringLiteral("en"), QStringLiteral("here"));
    installTranslation(QStringLiteral("de"), QStringLiteral("here"));
    QTranslator ui;
    QTranslator qt;
    QCoreApplication::installTranslator(&ui);
    QCoreApplication::installTranslator(&qt);
    SettingsStoreFixture::set(Vorn::Settings::Data, LanguageKey, QStringLiteral("en"));
    Preferences::LanguageHandler handler({{0, &ui}, {1, &qt}}, &m_Page->form, m_Page.get());
    // The item is found by its code, as its position depends on the sorting by display name;
    // findData searches Qt::UserRole by default.
    m_Page->form.languageSelect->setCurrentIndex(m_Page->form.languageSelect->findData(QStringLiteral("de")));

    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, LanguageKey).toString(), QStringLiteral("de"));
    // QTranslator takes this language from the loaded .qm file, so it shows that the German file
    // itself was loaded, not merely that the setting changed.
    QCOMPARE(ui.language(), QStringLiteral("de"));
    QCOMPARE(I18N::getInstallerLanguage(), QStringLiteral("de"));
    // Both translators are local variables and must not stay registered with the application. If a
    // check above returns early, their destructors unregister them.
    QCoreApplication::removeTranslator(&qt);
    QCoreApplication::removeTranslator(&ui);
}

void TstGeneralHandlers::languageStoredWithoutTranslatorsTakesEffectLater()
{
    installTranslation(QStringLiteral("en"), QStringLiteral("here"));
    installTranslation(QStringLiteral("ja"), QStringLiteral("here"));
    QTranslator ui;
    // Only entry 0 is passed, without the entry 1 that the previous test supplies. The choice "ja"
    // is still stored, but nothing is loaded into the translator during this run.
    Preferences::LanguageHandler handler({{0, &ui}}, &m_Page->form, m_Page.get());
    m_Page->form.languageSelect->setCurrentIndex(m_Page->form.languageSelect->findData(QStringLiteral("ja")));
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, LanguageKey).toString(), QStringLiteral("ja"));
    QVERIFY(ui.isEmpty());
}

QTEST_MAIN(TstGeneralHandlers)
#include "tst_general_handlers.moc"
