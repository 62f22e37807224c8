// The handlers that reach the program's own application object by name. Logging: the two switches
// follow each other, OK stores them and tells the application what changed, and the two buttons
// reach the application at once. Language: a new language reloads the application's translators,
// its own custom translation included.
#include "../isolated_application_main.h"
#include "Preferences/language_handler.h"
#include "Preferences/logging_handler.h"
#include "Utils/text/i18n.h"
#include "page_container.h"
#include "support/build_tree.h"
#include "support/desktop_url_capture.h"
#include "vorn/settings/settings_catalogue.h"

#include <QResource>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The basic switch stands for two keys, BasicKey and XmppKey. It shows as checked when either is
// true, and a save gives both the same value; AdvancedKey belongs to the other switch alone.
const QString BasicKey = QStringLiteral("settings/loggingenabled");
const QString XmppKey = QStringLiteral("settings/xmpploggingenabled");
const QString AdvancedKey = QStringLiteral("settings/advloggingenabled");

// Gives null if the program runs with another kind of application object. init() checks this
// before each test, and the tests then use the pointer without asking again.
Application* app()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

} // namespace

// The stores and the page are made anew for each test, but the application object is one for the
// whole process. What a test does to it, such as loading a translator, can still be there for the
// next.
class TstApplicationLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedSwitchesShown_data();
    void storedSwitchesShown();
    void advancedNeverWithoutBasic_data();
    void advancedNeverWithoutBasic();
    void okStoresAndTellsTheApplicationWhatChanged();
    void buttonsActAtOnce();
    void newLanguageLoadsTheApplicationsCustomTranslation();

private:
    std::unique_ptr<Preferences::LoggingHandler> makeHandler();

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<PageContainer> m_Page;
};

void TstApplicationLink::initTestCase()
{
    // The language catalogue: de, en, fr, fr_CA and ja.
    QVERIFY(QResource::registerResource(BuildTree::path(I18N_LANGUAGES_RCC)));
    // Comes after the registration, which supplies the data it reads. The language test later
    // looks up "de" in the language list, so the catalogue has to be loaded by then.
    I18N::loadLanguages();
}

void TstApplicationLink::init()
{
    QVERIFY(app());
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Page = std::make_unique<PageContainer>();
}

void TstApplicationLink::cleanup()
{
    // The page is released before the stores, in the reverse of the order in which init() made
    // them.
    m_Page.reset();
    m_Stores.reset();
}

std::unique_ptr<Preferences::LoggingHandler> TstApplicationLink::makeHandler()
{
    return std::make_unique<Preferences::LoggingHandler>(&m_Page->form, m_Page.get());
}

void TstApplicationLink::storedSwitchesShown_data()
{
    QTest::addColumn<QVariant>("basic");
    QTest::addColumn<QVariant>("xmpp");
    QTest::addColumn<QVariant>("advanced");
    QTest::addColumn<bool>("basicChecked");
    QTest::addColumn<bool>("advancedChecked");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << false << false;
    QTest::newRow("basic") << QVariant(true) << QVariant(false) << QVariant() << true << false;
    // BasicKey is false here and the box is checked all the same, because XmppKey is true.
    QTest::newRow("XMPP logging only") << QVariant(false) << QVariant(true) << QVariant() << true << false;
    QTest::newRow("both") << QVariant(true) << QVariant(true) << QVariant(true) << true << true;
}

void TstApplicationLink::storedSwitchesShown()
{
    QFETCH(QVariant, basic);
    QFETCH(QVariant, xmpp);
    QFETCH(QVariant, advanced);
    QFETCH(bool, basicChecked);
    QFETCH(bool, advancedChecked);
    // Pairs each key with its column so that one loop can seed all three. Columns holding an
    // invalid QVariant are skipped, which leaves their keys absent.
    for (const auto& [key, value] :
        {std::pair(BasicKey, basic), std::pair(XmppKey, xmpp), std::pair(AdvancedKey, advanced)}) {
        if (value.isValid())
            SettingsStoreFixture::set(Vorn::Settings::Data, key, value);
    }
    auto handler = makeHandler();
    QCOMPARE(m_Page->form.enableBasicLogging->isChecked(), basicChecked);
    QCOMPARE(m_Page->form.enableAdvancedLogging->isChecked(), advancedChecked);
}

// The rule under test is that advanced logging implies basic logging. Two rows have a click that
// must move the other box as well, and two have a click that must leave it alone.
void TstApplicationLink::advancedNeverWithoutBasic_data()
{
    QTest::addColumn<bool>("basicBefore");
    QTest::addColumn<bool>("advancedBefore");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("basicAfter");
    QTest::addColumn<bool>("advancedAfter");
    // From off and off, checking advanced has to bring basic along, giving on and on. The next row
    // runs the rule backwards: with both on, unchecking basic takes advanced off too.
    QTest::newRow("advanced checks basic") << false << false << "advanced" << true << true;
    QTest::newRow("unchecking basic unchecks advanced") << true << true << "basic" << false << false;
    QTest::newRow("basic alone") << false << false << "basic" << true << false;
    QTest::newRow("advanced off keeps basic") << true << true << "advanced" << true << false;
}

void TstApplicationLink::advancedNeverWithoutBasic()
{
    QFETCH(bool, basicBefore);
    QFETCH(bool, advancedBefore);
    QFETCH(QString, clicked);
    QFETCH(bool, basicAfter);
    QFETCH(bool, advancedAfter);
    // XmppKey stays absent, so basicBefore alone decides how the basic box starts.
    SettingsStoreFixture::set(Vorn::Settings::Data, BasicKey, basicBefore);
    SettingsStoreFixture::set(Vorn::Settings::Data, AdvancedKey, advancedBefore);
    auto handler = makeHandler();
    QSignalSpy enableSave(m_Page.get(), &PageContainer::enableSave);
    QCheckBox* box
        = clicked == QLatin1String("basic") ? m_Page->form.enableBasicLogging : m_Page->form.enableAdvancedLogging;
    // click() toggles the box as a user would, so the state afterwards depends on the seeded one.
    box->click();
    QCOMPARE(m_Page->form.enableBasicLogging->isChecked(), basicAfter);
    QCOMPARE(m_Page->form.enableAdvancedLogging->isChecked(), advancedAfter);
    // A click may change one box or two, so the number of signals is left open. What counts is
    // that at least one came and that the last one enables saving.
    QVERIFY(!enableSave.isEmpty());
    QVERIFY(enableSave.last().first().toBool());
}

void TstApplicationLink::okStoresAndTellsTheApplicationWhatChanged()
{
    // The two keys behind the basic switch disagree on purpose. The box shows as on, and the first
    // save brings BasicKey into line with XmppKey.
    SettingsStoreFixture::set(Vorn::Settings::Data, BasicKey, false);
    SettingsStoreFixture::set(Vorn::Settings::Data, XmppKey, true);
    auto handler = makeHandler();
    // The first two spies watch what the handler announces. The third watches the application's
    // own signal, which shows that the announcement arrived there.
    QSignalSpy basic(handler.get(), &Preferences::LoggingHandler::enableBasicLogging);
    QSignalSpy advanced(handler.get(), &Preferences::LoggingHandler::enableAdvancedLogging);
    QSignalSpy appAdvanced(app(), &Application::advancedLoggingEnabled);

    // Shown as on already: saving writes both keys and announces nothing.
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, BasicKey).toString(), QStringLiteral("true"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, XmppKey).toString(), QStringLiteral("true"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AdvancedKey).toString(), QStringLiteral("false"));
    // BasicKey did change from false to true in the store. Nothing is announced because the switch
    // was shown as on before the save and still is: the state of the switch decides, not the
    // single key.
    QCOMPARE(basic.count(), 0);
    QCOMPARE(advanced.count(), 0);

    // Basic is checked already, so this click changes advanced alone, and the basic count below
    // stays at 0.
    m_Page->form.enableAdvancedLogging->click();
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AdvancedKey).toString(), QStringLiteral("true"));
    QCOMPARE(basic.count(), 0);
    QCOMPARE(advanced.count(), 1);
    QCOMPARE(appAdvanced.count(), 1);
    QCOMPARE(appAdvanced.first().first().toBool(), true);

    // A second save of the same values tells nobody again.
    emit m_Page->saveSettings();
    // After a save the saved state becomes the one to compare with. If the handler still compared
    // with the state it first loaded, these counts would be 2.
    QCOMPARE(advanced.count(), 1);
    QCOMPARE(appAdvanced.count(), 1);
}

void TstApplicationLink::buttonsActAtOnce()
{
    auto handler = makeHandler();
    QSignalSpy cleared(app(), &Application::clearLogs);
    // Has to exist before the click on the folder button. It collects the opened "file" addresses
    // in a list that the test can read.
    DesktopUrlCapture desktop({QStringLiteral("file")});
    m_Page->form.clearLogs->click();
    QCOMPARE(cleared.count(), 1);
    m_Page->form.openLogFolder->click();
    QCOMPARE(desktop.opened.size(), 1);
    // Only the end of the path is compared, since the part before it depends on where the program
    // runs.
    QVERIFY(desktop.opened.first().toLocalFile().endsWith(QLatin1String("/logs")));
    // Cancel does not undo them, and nothing was stored.
    emit m_Page->cancelSettings();
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::Data, BasicKey));
}

void TstApplicationLink::newLanguageLoadsTheApplicationsCustomTranslation()
{
    // This test program has a "bin" of its own: its translations directory is the test's.
    const QString directory = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    QVERIFY(QDir().mkpath(directory));
    const QString german = BuildTree::path(ZARN_INSTALL_DIR "/translations/ui_de.qm");
    // The same German file serves under all three names. That is enough because the test asks a
    // translator for its language and not for its texts.
    const QStringList files = {directory + QStringLiteral("/ui_de.qm"), directory + QStringLiteral("/ui_en.qm"),
        directory + QStringLiteral("/ui_custom_de.qm")};
    for (const QString& file : files) {
        // QFile::copy() refuses to overwrite, so a file left by an earlier run would make the copy
        // fail. The result of remove() does not matter, as the file may well be absent.
        QFile::remove(file);
        QVERIFY(QFile::copy(german, file));
    }
    // Stored before the handler is built, so that choosing "de" below is a real change of
    // language.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("en"));
    QTranslator ui;
    QTranslator qt;
    // Slot 2 is empty before the change. Without this check, a translator found there afterwards
    // would not prove that the save loaded it.
    QVERIFY(!app()->translators().value(2));

    // The handler gets plain pointers to the two translators. They are declared before it, so they
    // are destroyed after it.
    Preferences::LanguageHandler handler({{0, &ui}, {1, &qt}}, &m_Page->form, m_Page.get());
    // findData() gives -1 for a language that is not in the list, which would leave nothing
    // selected. The language checks after the save would then fail.
    m_Page->form.languageSelect->setCurrentIndex(m_Page->form.languageSelect->findData(QStringLiteral("de")));
    emit m_Page->saveSettings();
    QCOMPARE(ui.language(), QStringLiteral("de"));
    QTranslator* custom = app()->translators().value(2);
    QVERIFY(custom);
    QCOMPARE(custom->language(), QStringLiteral("de"));
    // Not reached when a check above fails, since the macros return from the test. The removal
    // before copying deals with what is then left behind.
    for (const QString& file : files)
        QFile::remove(file);
}

// Stands in for QTEST_MAIN because the tests need the program's own Application as the running
// instance; init() fails without it.
int main(int argc, char** argv)
{
    return runInIsolatedHome<TstApplicationLink>(argc, argv);
}

#include "tst_application_link.moc"
