/*
 * Applies the logging switch, clears the logs and opens their folder, through the shared logger
 * and the user's data directory.
 */
#include "log_files.h"

#include "qt_message_handler.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

void LogFiles::enableBasic(bool enable)
{
    // The switch is set before the restart, so that the logger comes up with the new state.
    Zu::Core::Logging::ApacheLogger::setLoggingEnabled(enable);
    Zu::Core::Logging::ApacheLogger::ReStart();
    installQtMessageHandler();
}

void LogFiles::remove()
{
    const QString dataDir = Vorn::Utils::Path::writableDataPath();
    if (dataDir.isEmpty())
        return;
    if (!QDir(dataDir).exists()) {
        ZU_LOG_ERROR << "Failed to locate directory " << dataDir;
        return;
    }
    QDir::setCurrent(dataDir);
    // Either kind of logging being on is enough to keep the current files.
    const bool keep = Vorn::readSetting(Vorn::SettingsCatalogue::LoggingEnabled)
        || Vorn::readSetting(Vorn::SettingsCatalogue::XmppLoggingEnabled);
    Zu::Core::Logging::ApacheLogger::clearLogs(keep);
    // Written after the clearing, so the message is not removed with the old logs.
    ZU_LOG_INFO << "Log files removed. Starting over!!!";
}

void LogFiles::openFolder()
{
    const QString folder = Vorn::Utils::Path::writableDataPath() + QLatin1String("/logs");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ZU_LOG_ERROR << "Failed to open url " << folder;
}
