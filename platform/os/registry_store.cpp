/*
 * Maps a registry-style key path and value name to one slash-joined QSettings key in an ini file
 * and reads, writes or removes it there. Each call opens its own QSettings, so the object holds
 * nothing but the file's path. settingsKey() gives an empty string for a name that cannot be
 * stored, and the methods check for it before they use the file.
 */
#include "os/registry_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace Os {

namespace {

// The settings key of a value, or an empty string when the name cannot be one.
QString settingsKey(const QString& keyPath, const QString& name)
{
    // QSettings takes '/' as a group separator, so a name containing one would land in a deeper
    // group.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    // A run of separators counts as one and empty parts are dropped: \A\\B/ with the name C gives
    // A/B/C.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    QStringList parts = keyPath.split(separators, Qt::SkipEmptyParts);
    parts.append(name);
    return parts.join(QLatin1Char('/'));
}

} // namespace

RegistryStore::RegistryStore(const QString& filePath)
    : m_FilePath(filePath.isEmpty() ? defaultFilePath() : filePath)
{
}

QString RegistryStore::defaultFilePath()
{
    // Read when a store is constructed without a path, so the application's names must be set
    // before that.
    QString owner = QCoreApplication::organizationName();
    if (owner.isEmpty())
        owner = QCoreApplication::applicationName();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(owner + QStringLiteral("/registry.ini"));
}

bool RegistryStore::contains(const QString& keyPath, const QString& name) const
{
    const QString key = settingsKey(keyPath, name);
    return !key.isEmpty() && QSettings(m_FilePath, QSettings::IniFormat).contains(key);
}

QString RegistryStore::value(const QString& keyPath, const QString& name, const QString& defaultValue) const
{
    const QString key = settingsKey(keyPath, name);
    if (key.isEmpty())
        return defaultValue;
    return QSettings(m_FilePath, QSettings::IniFormat).value(key, defaultValue).toString();
}

bool RegistryStore::setValue(const QString& keyPath, const QString& name, const QString& value)
{
    const QString key = settingsKey(keyPath, name);
    if (key.isEmpty())
        return false;
    QSettings settings(m_FilePath, QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes the change out now, so that status() can report a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool RegistryStore::remove(const QString& keyPath, const QString& name)
{
    const QString key = settingsKey(keyPath, name);
    if (key.isEmpty())
        return false;
    QSettings settings(m_FilePath, QSettings::IniFormat);
    // Returns before any write, so removing an absent value leaves the file alone.
    if (!settings.contains(key))
        return true;
    settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace Os
