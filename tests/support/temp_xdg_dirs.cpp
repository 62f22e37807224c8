/*
 * Saves four environment variables, points them into the temporary directory and puts them back on
 * destruction. Paths looked up before construction keep their old values.
 */
#include "support/temp_xdg_dirs.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const char* const kVariables[4] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
}

TempXdgDirs::TempXdgDirs()
{
    for (int i = 0; i < 4; ++i)
        m_Saved[i] = qgetenv(kVariables[i]);
    QDir root(m_Dir.path());
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("cache"));
    qputenv("HOME", m_Dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
    // In test mode QStandardPaths uses its own test directories and ignores the XDG variables set
    // above.
    QStandardPaths::setTestModeEnabled(false);
}

TempXdgDirs::~TempXdgDirs()
{
    for (int i = 0; i < 4; ++i) {
        // A null value means the variable was unset, while one set to nothing is empty but not
        // null.
        if (m_Saved[i].isNull())
            qunsetenv(kVariables[i]);
        else
            qputenv(kVariables[i], m_Saved[i]);
    }
}

QString TempXdgDirs::configHome() const
{
    return path(QStringLiteral("config"));
}

QString TempXdgDirs::dataHome() const
{
    return path(QStringLiteral("data"));
}

QString TempXdgDirs::path(const QString& relative) const
{
    return QDir(m_Dir.path()).filePath(relative);
}
