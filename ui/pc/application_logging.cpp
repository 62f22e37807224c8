#include "application.h"

#include "qt_message_handler.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QUrl>

void Application::setupLogDirectories(const QString& dataDir)
{
    QDir data(dataDir + QLatin1Char('/'));
    data.mkpath(QStringLiteral("logs/spirit"));
    data.mkpath(QStringLiteral("logs/dxv"));
    QDir::setCurrent(dataDir);
    Zu::Core::Logging::ApacheLogger::CopyLogConfiguration(
        QCoreApplication::applicationDirPath() + QLatin1Char('/'), dataDir + QLatin1Char('/'));
}

void Application::initLogging()
{
    // On a first start the user's settings are not seeded from the installation yet; the seed
    // already holds the value they will have.
    const QString userFile = Vorn::Settings::filePath(Vorn::Settings::Data);
    const QString seedFile = installationSettingsFile();
    const bool seeded = QFileInfo::exists(userFile) || !QFileInfo::exists(seedFile);
    const QSettings settings(seeded ? userFile : seedFile, QSettings::IniFormat);
    const auto& key = Vorn::SettingsCatalogue::LoggingEnabled;
    enableBasicLogging(settings.value(key.key(), Vorn::defaultOf(key)).toBool());
}

void Application::enableBasicLogging(bool enable)
{
    // Logging switched off writes no log file at all.
    Zu::Core::Logging::ApacheLogger::setLoggingEnabled(enable);
    Zu::Core::Logging::ApacheLogger::ReStart();
    installQtMessageHandler();
}

void Application::enableAdvancedLogging(bool enable)
{
    emit advancedLoggingEnabled(enable);
}

void Application::deleteLogFiles()
{
    const QString dataDir = Vorn::Utils::Path::writableDataPath();
    if (!dataDir.isEmpty()) {
        if (QDir(dataDir).exists()) {
            QDir::setCurrent(dataDir);
            const bool keep = Vorn::readSetting(Vorn::SettingsCatalogue::LoggingEnabled)
                || Vorn::readSetting(Vorn::SettingsCatalogue::XmppLoggingEnabled);
            Zu::Core::Logging::ApacheLogger::clearLogs(keep);
            ZU_LOG_INFO << "Log files removed. Starting over!!!";
        } else {
            ZU_LOG_ERROR << "Failed to locate directory " << dataDir;
        }
    }
    emit clearLogs();
}

void Application::openLogFolder()
{
    const QString folder = Vorn::Utils::Path::writableDataPath() + QLatin1String("/logs");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ZU_LOG_ERROR << "Failed to open url " << folder;
}

void Application::log_SSL_TLS_SupportedCiphers()
{
    QStringList names;
    const auto ciphers = QSslConfiguration::supportedCiphers();
    for (const auto& cipher : ciphers)
        names.append(cipher.name());
    ZU_LOG_INFO << "Current system supports the following ciphers: \n" << names.join(QLatin1Char('\n'));
}
