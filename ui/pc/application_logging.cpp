/*
 * Switches the log on and off, empties it and opens its folder. Advanced logging is not handled
 * here but passed on by a signal, and a removal is both done here and announced by one.
 */
#include "application.h"

#include "qt_message_handler.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void Application::enableBasicLogging(bool enable)
{
    // Logging switched off writes no log file at all.
    Zu::Core::Logging::ApacheLogger::setLoggingEnabled(enable);
    // The restart follows the flag, so that the logger starts again under the new choice.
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
            // Either setting is enough: with basic logging off and XMPP logging on, keep is still
            // true.
            const bool keep = Vorn::readSetting(Vorn::SettingsCatalogue::LoggingEnabled)
                || Vorn::readSetting(Vorn::SettingsCatalogue::XmppLoggingEnabled);
            Zu::Core::Logging::ApacheLogger::clearLogs(keep);
            ZU_LOG_INFO << "Log files removed. Starting over!!!";
        } else {
            ZU_LOG_ERROR << "Failed to locate directory " << dataDir;
        }
    }
    // Emitted even when the data directory is empty or not found, so listeners clear their own
    // logs regardless.
    emit clearLogs();
}

void Application::openLogFolder()
{
    const QString folder = Vorn::Utils::Path::writableDataPath() + QLatin1String("/logs");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ZU_LOG_ERROR << "Failed to open url " << folder;
}
