/*
 * Resolves a theme name to its resource file and registers that file with Qt's resource system. At
 * startup the stored setting is reduced to a bare name, the name is checked, and the candidate
 * directories are searched in a fixed order until one holds the file. The installation directories
 * come before the user's, so an installed theme hides a user theme of the same name. The default
 * theme goes through the same steps, but only after the active one has failed.
 */
#include "Utils/settings/theme.h"

#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResource>

namespace Utils {

namespace {

const QString ResourceFileName = QStringLiteral("resources.rcc");

QString withSubDirectory(const QString& directory, const QString& subDirectory)
{
    return subDirectory.isEmpty() ? directory : directory + QLatin1Char('/') + subDirectory;
}

// A theme is one directory inside a themes directory: a stored name never reaches beyond it.
bool isThemeName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

} // namespace

QString Theme::activeTheme()
{
    // The default theme is an ordinary argument here, so its setting is read on each call, even
    // when an active theme is stored.
    return Vorn::readSetting(Vorn::SettingsCatalogue::ActiveTheme, defaultTheme());
}

QString Theme::defaultTheme()
{
    return Vorn::readSetting(Vorn::SettingsCatalogue::DefaultTheme);
}

void Theme::setActiveTheme(const QString& name)
{
    Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveTheme, name);
}

QString Theme::themeNameFromPath(const QString& text)
{
    // Both patterns are anchored at the end of the text: "/opt/app/themes/dark/resources.rcc"
    // gives "dark", while a plain "dark" matches neither and comes back as it is.
    static const QRegularExpression resourcesPath(QStringLiteral("/themes/([^\\/]+)/resources.rcc$"));
    static const QRegularExpression descriptionPath(QStringLiteral("/themes/([^\\/]+)/description.xml$"));
    QRegularExpressionMatch match = resourcesPath.match(text);
    if (match.hasMatch())
        return match.captured(1);
    match = descriptionPath.match(text);
    if (match.hasMatch())
        return match.captured(1);
    return text;
}

QStringList Theme::themeDirectories(const QString& subDirectory, bool includeUserDirectory)
{
    const QString applicationDir = QCoreApplication::applicationDirPath();
    const QStringList installationRoots {
        applicationDir + QStringLiteral("/themes"), applicationDir + QStringLiteral("/../themes")};

    QStringList directories;
    for (const QString& root : installationRoots) {
        const QFileInfo candidate(withSubDirectory(root, subDirectory));
        // canonicalFilePath() is empty for a path that does not exist, so the directory check has
        // to come first.
        if (candidate.isDir())
            directories.append(candidate.canonicalFilePath());
    }
    if (includeUserDirectory) {
        const QString userRoot = Vorn::Utils::Path::writableDataPath() + QStringLiteral("/themes");
        // This path is not made canonical, because the directory may not exist yet; callers have
        // to check for what they need inside it.
        directories.append(withSubDirectory(userRoot, subDirectory));
    }
    return directories;
}

QString Theme::activeThemeResources(const QString& name)
{
    if (!isThemeName(name))
        return QString();
    const QStringList directories = themeDirectories(name, true);
    for (const QString& directory : directories) {
        const QFileInfo resources(directory + QLatin1Char('/') + ResourceFileName);
        if (resources.exists())
            return resources.canonicalFilePath();
    }
    return QString();
}

bool Theme::registerThemeResources(const QString& name)
{
    const QString resources = activeThemeResources(name);
    // The empty check comes first, so registerResource() is not called when the search found no
    // file.
    return !resources.isEmpty() && QResource::registerResource(resources);
}

bool Theme::registerStartupTheme(QString* lookedIn, QString* defaultName)
{
    const QString defaultThemeName = defaultTheme();
    const QString activeName = themeNameFromPath(activeTheme());

    // Only one theme's file is ever registered: the default one only when the active one fails.
    if (!registerThemeResources(activeName) && !registerThemeResources(defaultThemeName)) {
        // Both output pointers are optional and are written only on this failure path.
        if (lookedIn)
            *lookedIn = QCoreApplication::applicationDirPath();
        if (defaultName)
            *defaultName = defaultThemeName;
        ZU_LOG_FATAL << "Default theme not found.";
        return false;
    }
    // The bare name is written back, so a stored path is replaced by the theme name. When the
    // default theme had to step in, the setting still names the active theme, which is tried first
    // again at the next start.
    setActiveTheme(activeName);
    return true;
}

} // namespace Utils
