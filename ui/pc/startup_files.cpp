#include "startup_files.h"

#include "Utils/files/file_utils.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace StartupFiles {

namespace {

void makeOwnerWritable(const QString& path)
{
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    if (!(permissions & QFileDevice::WriteOwner))
        QFile::setPermissions(path, permissions | QFileDevice::WriteOwner);
}

} // namespace

QString settingsFileName()
{
    return QStringLiteral("application_setting.ini");
}

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString settingsDirectory(const QString& installDir)
{
    const QString beside = installDir + QLatin1String("/settings/");
    return QDir(beside).exists() ? beside : installDir + QLatin1String("/../settings/");
}

QString installationSettingsFile()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/settings/") + settingsFileName();
}

void migrateDataDirectory(const QString& dataDir)
{
    QDir data(dataDir);
    if (data.exists())
        return;
    QDir parent(data);
    if (!parent.cdUp())
        return;
    const QString previous = Utils::File::findDirWithFile(
        parent.absolutePath(), QStringLiteral("credentials.dat"), QStringList {data.dirName()});
    if (previous.isEmpty() || !QDir().mkpath(dataDir))
        return;
    Utils::File::cpDir(previous, dataDir, QStringList {QStringLiteral(".txt")});
}

void seedUserSettings(const QString& dataDir)
{
    const QString installationFile = installationSettingsFile();
    const QString userFile = withSlash(dataDir) + settingsFileName();
    if (!QFileInfo::exists(installationFile))
        return;
    const QString configurationKey = Vorn::SettingsCatalogue::ConfigurationKey.key();
    if (QFileInfo::exists(userFile)) {
        // An earlier start may have left a read-only copy holding the key: the store must take writes.
        makeOwnerWritable(userFile);
        QSettings installation(installationFile, QSettings::IniFormat);
        QSettings user(userFile, QSettings::IniFormat);
        user.remove(configurationKey);
        const auto& ssl = Vorn::SettingsCatalogue::SimplifiedSslHandling;
        if (!user.contains(ssl.key()) && installation.value(ssl.key(), Vorn::defaultOf(ssl)).toBool())
            user.setValue(ssl.key(), true);
        return;
    }
    // The installation keeps its file: it is read-only here and still serves as store 2. The copy is
    // written value by value, so that it gets the user's own file mode and never holds the key.
    QDir().mkdir(dataDir);
    const QSettings installation(installationFile, QSettings::IniFormat);
    QSettings user(userFile, QSettings::IniFormat);
    const QStringList keys = installation.allKeys();
    for (const QString& key : keys) {
        if (key != configurationKey)
            user.setValue(key, installation.value(key));
    }
}

void setupLogDirectories(const QString& dataDir)
{
    QDir data(dataDir + QLatin1Char('/'));
    data.mkpath(QStringLiteral("logs/spirit"));
    data.mkpath(QStringLiteral("logs/dxv"));
    QDir::setCurrent(dataDir);
    Zu::Core::Logging::ApacheLogger::CopyLogConfiguration(
        QCoreApplication::applicationDirPath() + QLatin1Char('/'), dataDir + QLatin1Char('/'));
}

bool loggingEnabledAtStart()
{
    // On a first start the user's settings are not seeded from the installation yet; the seed
    // already holds the value they will have.
    const QString userFile = Vorn::Settings::filePath(Vorn::Settings::Data);
    const QString seedFile = installationSettingsFile();
    const bool seeded = QFileInfo::exists(userFile) || !QFileInfo::exists(seedFile);
    const QSettings settings(seeded ? userFile : seedFile, QSettings::IniFormat);
    const auto& key = Vorn::SettingsCatalogue::LoggingEnabled;
    return settings.value(key.key(), Vorn::defaultOf(key)).toBool();
}

} // namespace StartupFiles
