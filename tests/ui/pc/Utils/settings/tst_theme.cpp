/*
 * Checks how Utils::Theme reduces paths to theme names, resolves the default and the active theme,
 * lists theme directories, finds a theme's resource file and registers one theme at startup.
 * Before each test init() sets up the settings stores and clears the themes beside the executable;
 * makeTheme() and arrangeThemes() then lay out files and stored values, and cleanup() takes them
 * away. QResource registrations hold for the whole process, so m_Resources remembers each resource
 * file a test created and cleanup() unregisters them before the next test starts.
 */
#include "Utils/settings/theme.h"
#include "support/build_tree.h"

#include "support/log_capture.h"
#include "support/settings_store_fixture.h"
#include "support/text_files.h"
#include "vorn/settings/settings.h"
#include "vorn/utils/path.h"

#include <QResource>
#include <QtTest>

#include <memory>

using Utils::Theme;

// The executable lives in a directory of its own ("bin"), so the tests own both "bin/themes" and
// "bin/../themes". Two fixture resource files tell apart which theme was registered: each maps
// ":/theme_marker.txt" to "one" or "two".
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void themeNameFromPath_data();
    void themeNameFromPath();
    void activeAndDefaultTheme_data();
    void activeAndDefaultTheme();
    void setActiveTheme();
    void themeDirectories_data();
    void themeDirectories();
    void activeThemeResources_data();
    void activeThemeResources();
    void registerStartupTheme_data();
    void registerStartupTheme();
    void registerStartupThemeFailure_data();
    void registerStartupThemeFailure();

private:
    // Gives the themes directory for "app" (beside the executable), "parent" (beside the
    // executable's directory) or "user" (in the writable data path).
    QString root(const QString& where) const;
    // Creates <root>/<name> with a description and, unless fixture is empty, "resources.rcc"
    // copied from the fixture ("one", "two", or "broken" for a file that is no resource file).
    void makeTheme(const QString& where, const QString& name, const QString& fixture);
    // The stored active theme, the installation's default (each when valid) and the themes
    // ("name:fixture") in the application directory's themes folder.
    void arrangeThemes(const QVariant& storedActive, const QVariant& installationDefault, const QStringList& themes);
    // Text of the marker in whichever theme is registered, empty when there is none.
    static QString marker();

    // Held by pointer so that init() can build a new fixture for each test and cleanup() can end
    // it after the files are gone.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    // Canonical paths of the resource files that makeTheme() created, whether or not Theme went on
    // to register them.
    QStringList m_Resources;
};

void TestTheme::initTestCase()
{
    // Qt builds its per-application settings and data locations from these names, so they are set
    // before init() creates the first store.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora ZUM!"));
}

void TestTheme::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::Data, Vorn::Settings::Installation}));
    // Repeats the removal in cleanup(), because a run that was cut short leaves its directories
    // behind, and a leftover "corp" would change which theme is found.
    QDir(root(QStringLiteral("app"))).removeRecursively();
    QDir(root(QStringLiteral("parent"))).removeRecursively();
    // One row puts a theme in "../outside". cleanPath() folds "bin/themes/../outside" into
    // "bin/outside"; unfolded, the path would lead through the "themes" directory that was just
    // removed and might not resolve.
    QDir(QDir::cleanPath(root(QStringLiteral("app")) + QStringLiteral("/../outside"))).removeRecursively();
}

void TestTheme::cleanup()
{
    // Unregistering comes before the removal of the directories, since QResource can keep a
    // registered file mapped and some platforms refuse to delete a mapped file. For a file that
    // was not registered the call just returns false.
    for (const QString& resources : qAsConst(m_Resources))
        QResource::unregisterResource(resources);
    m_Resources.clear();
    QDir(root(QStringLiteral("app"))).removeRecursively();
    QDir(root(QStringLiteral("parent"))).removeRecursively();
    QDir(QDir::cleanPath(root(QStringLiteral("app")) + QStringLiteral("/../outside"))).removeRecursively();
    m_Stores.reset();
}

QString TestTheme::root(const QString& where) const
{
    if (where == QLatin1String("app"))
        return QCoreApplication::applicationDirPath() + QStringLiteral("/themes");
    // cleanPath() folds "bin/../themes" into the "themes" directory next to "bin", so the path
    // does not depend on how ".." is resolved.
    if (where == QLatin1String("parent"))
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../themes"));
    // Reached for "user" and for any other word, so a data row has to spell "app" and "parent"
    // exactly.
    return Vorn::Utils::Path::writableDataPath() + QStringLiteral("/themes");
}

void TestTheme::arrangeThemes(
    const QVariant& storedActive, const QVariant& installationDefault, const QStringList& themes)
{
    // An invalid QVariant leaves the key unset, which is a different case from storing an empty
    // text.
    if (storedActive.isValid())
        Theme::setActiveTheme(storedActive.toString());
    if (installationDefault.isValid())
        Vorn::Settings(Vorn::Settings::Installation).setValue(QStringLiteral("defaults/theme"), installationDefault);
    // "corp:one" gives the name "corp" and the fixture "one". The second section takes everything
    // after the first colon, so "corp:" would give an empty fixture.
    for (const QString& theme : themes)
        makeTheme(QStringLiteral("app"), theme.section(QLatin1Char(':'), 0, 0), theme.section(QLatin1Char(':'), 1));
}

void TestTheme::makeTheme(const QString& where, const QString& name, const QString& fixture)
{
    const QString directory = root(where) + QLatin1Char('/') + name;
    writeText(directory + QStringLiteral("/description.xml"), QStringLiteral("<theme/>"));
    // A theme with only a description has nothing to register, so it gets no entry in m_Resources.
    if (fixture.isEmpty())
        return;
    const QString resources = directory + QStringLiteral("/resources.rcc");
    // QFile::copy() does not overwrite, so the resource file must not exist yet. If the QVERIFY
    // fails, the test is marked as failed but only makeTheme() returns; the caller runs on.
    if (fixture == QLatin1String("broken"))
        writeText(resources, QStringLiteral("not a resource file"));
    else
        QVERIFY(QFile::copy(
            BuildTree::path(THEME_FIXTURE_DIR) + QLatin1Char('/') + fixture + QStringLiteral(".rcc"), resources));
    // unregisterResource() has to be given the same path as the registration, hence the canonical
    // form, which also folds names such as "." and "../outside". It can be taken only now, because
    // canonicalFilePath() is empty for a file that does not exist.
    m_Resources.append(QFileInfo(resources).canonicalFilePath());
}

QString TestTheme::marker()
{
    return readText(QStringLiteral(":/theme_marker.txt"));
}

void TestTheme::themeNameFromPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    QTest::newRow("resource file") << "/opt/zarn/themes/dark/resources.rcc"
                                   << "dark";
    QTest::newRow("description") << "C:/Program Files/Zarn/themes/dark/description.xml"
                                 << "dark";
    QTest::newRow("name") << "dark"
                          << "dark";
    // Only the resource file and the description lead to a name; the path of another file in the
    // theme comes back unchanged.
    QTest::newRow("other file of a theme") << "/opt/zarn/themes/dark/style.css"
                                           << "/opt/zarn/themes/dark/style.css";
    // The theme's directory must lie directly in "themes". Here "blue" lies in "dark", so the text
    // is not taken for a theme path.
    QTest::newRow("nested directory") << "/opt/themes/dark/blue/resources.rcc"
                                      << "/opt/themes/dark/blue/resources.rcc";
    QTest::newRow("case-sensitive") << "/opt/Themes/dark/resources.rcc"
                                    << "/opt/Themes/dark/resources.rcc";
    QTest::newRow("not at the end") << "/opt/themes/dark/resources.rcc.bak"
                                    << "/opt/themes/dark/resources.rcc.bak";
    // With two "themes" directories the one nearest the file counts: the result is "two", not
    // "one".
    QTest::newRow("themes directory inside a path") << "/a/themes/one/x/themes/two/resources.rcc"
                                                    << "two";
}

void TestTheme::themeNameFromPath()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(Theme::themeNameFromPath(text), name);
}

void TestTheme::activeAndDefaultTheme_data()
{
    QTest::addColumn<QVariant>("installationDefault"); // store 2, invalid: unset
    QTest::addColumn<QVariant>("storedActive"); // store 1, invalid: unset
    QTest::addColumn<QString>("defaultTheme");
    QTest::addColumn<QString>("activeTheme");

    // With both stores empty the built-in name "default" serves as default and as active theme.
    QTest::newRow("nothing set") << QVariant() << QVariant() << "default"
                                 << "default";
    QTest::newRow("installation default") << QVariant(QStringLiteral("corp")) << QVariant() << "corp"
                                          << "corp";
    // The stored choice changes the active theme only; the default still comes from the
    // installation.
    QTest::newRow("stored active theme") << QVariant(QStringLiteral("corp")) << QVariant(QStringLiteral("dark"))
                                         << "corp"
                                         << "dark";
    // activeTheme() hands out the stored text as it is. The reduction of such a path to a name
    // shows up in registerStartupTheme().
    QTest::newRow("stored path") << QVariant() << QVariant(QStringLiteral("/x/themes/dark/resources.rcc")) << "default"
                                 << "/x/themes/dark/resources.rcc";
}

void TestTheme::activeAndDefaultTheme()
{
    QFETCH(QVariant, installationDefault);
    QFETCH(QVariant, storedActive);
    QFETCH(QString, defaultTheme);
    QFETCH(QString, activeTheme);
    // The values are written under their literal keys instead of through Theme, so the test also
    // fixes which store and key the getters read.
    if (installationDefault.isValid())
        Vorn::Settings(Vorn::Settings::Installation).setValue(QStringLiteral("defaults/theme"), installationDefault);
    if (storedActive.isValid())
        Vorn::Settings(Vorn::Settings::Data).setValue(QStringLiteral("settings/themes/active"), storedActive);

    QCOMPARE(Theme::defaultTheme(), defaultTheme);
    QCOMPARE(Theme::activeTheme(), activeTheme);
}

void TestTheme::setActiveTheme()
{
    Theme::setActiveTheme(QStringLiteral("dark"));
    // Checking the store itself matters, because a setter and a getter that agreed on another key
    // would still pass the check through activeTheme().
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, QStringLiteral("settings/themes/active")).toString(),
        QStringLiteral("dark"));
    QCOMPARE(Theme::activeTheme(), QStringLiteral("dark"));
}

void TestTheme::themeDirectories_data()
{
    QTest::addColumn<QStringList>("existing"); // directories to create: "<root>/<path>"
    QTest::addColumn<QString>("subDirectory");
    QTest::addColumn<bool>("includeUser");
    QTest::addColumn<QStringList>("expected"); // "<root>[/<path>]"

    // The order is part of the result: the program's directory, the one beside it, then the
    // user's.
    QTest::newRow("both roots and the user's")
        << QStringList {"app", "parent"} << "" << true << QStringList {"app", "parent", "user"};
    QTest::newRow("without the user's") << QStringList {"app", "parent"} << "" << false
                                        << QStringList {"app", "parent"};
    // The user's directory is not among those the row creates, yet it is expected whenever
    // includeUser is true.
    QTest::newRow("parent root only") << QStringList {"parent"} << "" << true << QStringList {"parent", "user"};
    QTest::newRow("no roots") << QStringList() << "" << false << QStringList();
    // "app" exists but has no "corp" inside, so it drops out and only "parent/corp" remains from
    // the installation.
    QTest::newRow("sub-directory in the parent root only")
        << QStringList {"app", "parent/corp"} << "corp" << true << QStringList {"parent/corp", "user/corp"};
    QTest::newRow("sub-directory in both")
        << QStringList {"app/corp", "parent/corp"} << "corp" << false << QStringList {"app/corp", "parent/corp"};
}

void TestTheme::themeDirectories()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, subDirectory);
    QFETCH(bool, includeUser);
    QFETCH(QStringList, expected);
    // "parent/corp" becomes root("parent") followed by "/corp", as mid() keeps the slash. An entry
    // without a slash is the root itself.
    const auto resolve = [this](const QString& entry) {
        const int slash = entry.indexOf(QLatin1Char('/'));
        return slash < 0 ? root(entry) : root(entry.left(slash)) + entry.mid(slash);
    };
    // The directories have to exist before the expected paths are worked out, since
    // canonicalFilePath() returns an empty string for a missing one.
    for (const QString& entry : existing)
        QVERIFY(QDir().mkpath(resolve(entry)));

    QStringList expectedPaths;
    for (const QString& entry : expected) {
        // The installation's directories come canonical, the user's as built.
        expectedPaths.append(
            entry.startsWith(QLatin1String("user")) ? resolve(entry) : QFileInfo(resolve(entry)).canonicalFilePath());
    }
    QCOMPARE(Theme::themeDirectories(subDirectory, includeUser), expectedPaths);
}

void TestTheme::activeThemeResources_data()
{
    QTest::addColumn<QStringList>("themes"); // "<root>:<fixture>", empty fixture: description only
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // the root whose file is found, empty for none

    // Both roots hold "corp"; the first root in search order wins.
    QTest::newRow("program directory before its parent") << QStringList {"app:one", "parent:two"} << "corp"
                                                         << "app";
    QTest::newRow("parent directory") << QStringList {"parent:two"} << "corp"
                                      << "parent";
    QTest::newRow("user directory last") << QStringList {"user:one"} << "corp"
                                         << "user";
    // "app:" and "parent:" create themes with a description only. Such a directory does not end
    // the search, which goes on to the user's.
    QTest::newRow("theme directory without resource file") << QStringList {"app:", "parent:", "user:two"} << "corp"
                                                           << "user";
    QTest::newRow("no such theme") << QStringList {"app:one"} << "other"
                                   << "";
    QTest::newRow("empty name") << QStringList {"app:one"} << ""
                                << "";
}

void TestTheme::activeThemeResources()
{
    QFETCH(QStringList, themes);
    QFETCH(QString, name);
    QFETCH(QString, found);
    // Here the part before the colon is the root and the theme is always "corp", unlike the rows
    // for arrangeThemes(), where that part is the theme's name.
    for (const QString& theme : themes)
        makeTheme(theme.section(QLatin1Char(':'), 0, 0), QStringLiteral("corp"), theme.section(QLatin1Char(':'), 1));

    // An empty root stands for "not found", which activeThemeResources() reports as an empty
    // string.
    const QString expected = found.isEmpty()
        ? QString()
        : QFileInfo(root(found) + QStringLiteral("/corp/resources.rcc")).canonicalFilePath();
    QCOMPARE(Theme::activeThemeResources(name), expected);
}

void TestTheme::registerStartupTheme_data()
{
    QTest::addColumn<QVariant>("storedActive"); // invalid: unset
    QTest::addColumn<QVariant>("installationDefault"); // invalid: unset
    QTest::addColumn<QStringList>("themes"); // "<name>:<fixture>" in the program's themes directory
    QTest::addColumn<QString>("expectedMarker");
    QTest::addColumn<QString>("activeAfter");

    // In most rows "corp" carries the marker "one" and "default" the marker "two", so the marker
    // read afterwards names the theme.
    const QStringList both {"corp:one", "default:two"};
    QTest::newRow("active theme") << QVariant(QStringLiteral("corp")) << QVariant() << both << "one"
                                  << "corp";
    // The old path need not exist. It is reduced to "corp", that theme is registered, and the
    // stored value is replaced by the plain name.
    QTest::newRow("active theme as a resource path")
        << QVariant(QStringLiteral("/old/place/themes/corp/resources.rcc")) << QVariant() << both << "one"
        << "corp";
    QTest::newRow("active theme as a description path")
        << QVariant(QStringLiteral("/old/place/themes/corp/description.xml")) << QVariant() << both << "one"
        << "corp";
    // The fallback registers "default" but leaves the stored choice alone, so "gone" is still
    // there afterwards.
    QTest::newRow("missing active theme keeps its name")
        << QVariant(QStringLiteral("gone")) << QVariant() << both << "two"
        << "gone";
    // The file is found but cannot be registered, which leads to the same fallback as a missing
    // theme.
    QTest::newRow("unreadable active theme")
        << QVariant(QStringLiteral("corp")) << QVariant() << QStringList {"corp:broken", "default:two"} << "two"
        << "corp";
    // With nothing stored, the name of the default theme is written as the active one.
    QTest::newRow("no active theme") << QVariant() << QVariant() << both << "two"
                                     << "default";
    QTest::newRow("installation's default theme") << QVariant() << QVariant(QStringLiteral("corp")) << both << "one"
                                                  << "corp";
    // A stored name never leads out of the themes directory, even to a usable theme.
    QTest::newRow("active theme beside the themes directory") << QVariant(QStringLiteral("../outside")) << QVariant()
                                                              << QStringList {"default:two", "../outside:one"} << "two"
                                                              << "../outside";
    // The name "." puts a valid resource file straight into the themes directory. It must not be
    // picked up, so the marker is "two".
    QTest::newRow("active theme as the themes directory itself")
        << QVariant(QStringLiteral(".")) << QVariant() << QStringList {".:one", "default:two"} << "two"
        << ".";
    // The fallback is the installation's default "corp", although a theme called "default" exists
    // as well.
    QTest::newRow("missing active theme, installation's default")
        << QVariant(QStringLiteral("gone")) << QVariant(QStringLiteral("corp")) << both << "one"
        << "gone";
}

void TestTheme::registerStartupTheme()
{
    QFETCH(QVariant, storedActive);
    QFETCH(QVariant, installationDefault);
    QFETCH(QStringList, themes);
    QFETCH(QString, expectedMarker);
    QFETCH(QString, activeAfter);
    arrangeThemes(storedActive, installationDefault, themes);

    LogCapture log;
    // Filled beforehand so that the comparison below can tell "left alone" from "set to an empty
    // text".
    QString lookedIn = QStringLiteral("untouched");
    QString defaultName = QStringLiteral("untouched");
    QVERIFY(Theme::registerStartupTheme(&lookedIn, &defaultName));

    QCOMPARE(marker(), expectedMarker);
    QCOMPARE(
        Vorn::Settings(Vorn::Settings::Data).value(QStringLiteral("settings/themes/active")).toString(), activeAfter);
    QCOMPARE(lookedIn, QStringLiteral("untouched"));
    QCOMPARE(defaultName, QStringLiteral("untouched"));
    QCOMPARE(log.messages(Zu::Core::Logging::Fatal), QStringList());
    // Exactly one theme's file is registered: unregistering tells which.
    int registered = 0;
    // unregisterResource() returns true only for a file that was registered, so the sum counts the
    // registrations.
    for (const QString& resources : qAsConst(m_Resources))
        registered += QResource::unregisterResource(resources) ? 1 : 0;
    QCOMPARE(registered, 1);
    // With the registered file gone nothing else supplies the marker, so no file outside
    // m_Resources was registered.
    QCOMPARE(marker(), QString());
}

void TestTheme::registerStartupThemeFailure_data()
{
    QTest::addColumn<QVariant>("storedActive");
    QTest::addColumn<QVariant>("installationDefault");
    QTest::addColumn<QStringList>("themes");
    QTest::addColumn<QString>("defaultName");

    QTest::newRow("no themes at all") << QVariant() << QVariant() << QStringList() << "default";
    // A theme called "other" is present but does not stand in for the missing ones. The name
    // reported is the default "corp", not the stored "gone".
    QTest::newRow("neither active nor default theme")
        << QVariant(QStringLiteral("gone")) << QVariant(QStringLiteral("corp")) << QStringList {"other:one"} << "corp";
    // The default theme is the last resort, so an unreadable file here means failure, where an
    // unreadable active theme only led to the fallback.
    QTest::newRow("unreadable default theme")
        << QVariant() << QVariant() << QStringList {"default:broken"} << "default";
}

void TestTheme::registerStartupThemeFailure()
{
    QFETCH(QVariant, storedActive);
    QFETCH(QVariant, installationDefault);
    QFETCH(QStringList, themes);
    QFETCH(QString, defaultName);
    arrangeThemes(storedActive, installationDefault, themes);

    LogCapture log;
    QString lookedIn;
    QString reportedDefault;
    QVERIFY(!Theme::registerStartupTheme(&lookedIn, &reportedDefault));

    // The directory reported is the executable's own, not its "themes" directory.
    QCOMPARE(lookedIn, QCoreApplication::applicationDirPath());
    QCOMPARE(reportedDefault, defaultName);
    QCOMPARE(log.count(Zu::Core::Logging::Fatal, QStringLiteral("Default theme not found.")), 1);
    QCOMPARE(marker(), QString());
    // A failed start writes no active theme: the key exists afterwards only if the row stored it.
    // A successful start does write the default's name.
    QCOMPARE(Vorn::Settings(Vorn::Settings::Data).contains(QStringLiteral("settings/themes/active")),
        storedActive.isValid());
}

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
