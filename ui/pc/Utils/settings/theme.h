#pragma once

#include <QString>
#include <QStringList>

namespace Utils {

// Finds the themes: directories named after the theme that hold "resources.rcc" and
// "description.xml", inside "themes" beside the program, "../themes", or the user's data directory.
class Theme
{
public:
    // "settings/themes/active" (store 1): a theme name or a path into a theme; the default theme when unset.
    static QString activeTheme();
    // "defaults/theme" (store 2), "default" when unset.
    static QString defaultTheme();
    static void setActiveTheme(const QString& name);

    // The theme name in ".../themes/<name>/resources.rcc" or ".../themes/<name>/description.xml",
    // else the text unchanged.
    static QString themeNameFromPath(const QString& text);
    // Canonical paths of the existing installation candidates, then the user's candidate
    // whether it exists or not; each with "/" + subDirectory when that is not empty.
    static QStringList themeDirectories(const QString& subDirectory, bool includeUserDirectory);
    // Canonical path of the first "resources.rcc" of the named theme, or empty; also empty for a
    // name that is no single directory name ("", ".", "..", or with a "/").
    static QString activeThemeResources(const QString& name);

    // Registers the active theme's resources at ":/", or the default theme's when the active one
    // cannot be registered, and stores the active theme's name. On failure logs at level 5 and
    // gives the directories looked in (the application directory) and the default theme's name
    // for the caller's message box.
    static bool registerStartupTheme(QString* lookedIn = nullptr, QString* defaultName = nullptr);

private:
    static bool registerThemeResources(const QString& name);
};

} // namespace Utils
