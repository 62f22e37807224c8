/*
 * Ties the installed program to the desktop: crash reports through a helper beside the executable,
 * the published path of the client, and the zarn link scheme. The methods share no state, and a
 * failure in the crash set-up is logged without stopping the program.
 */
#include "application.h"

#include "os/client_path.h"
#include "os/url_scheme.h"
#include "vorn/utils/crash_handling/crash_reporter.h"
#include "zu/core/logging/logging.h"

#include <QFileInfo>

void Application::setupBreakpad()
{
    auto* reporter = new Vorn::Utils::CrashHandling::CrashReporter(this);
    const QString installDir = QCoreApplication::applicationDirPath();
    const QString reporterExe = installDir + QLatin1String("/crashreporter");
    const QFileInfo reporterInfo(reporterExe);
    // Without an executable helper the method ends before the exception handler is installed, and
    // the reporter object simply stays a child of the application.
    if (!reporterInfo.exists() || !reporterInfo.isExecutable()) {
        ZU_LOG_ERROR << "Unable to find crash reporting application. Crash reporting will be unavailable.";
        return;
    }
    reporter->setCrashReporterExe(reporterExe);
    // mid(1) drops the program's own path from the arguments, because the executable to restart is
    // passed separately.
    reporter->setRestartOptions(
        QCoreApplication::applicationFilePath(), restartArguments(QCoreApplication::arguments().mid(1)));
    reporter->setBuildVersion(QString::fromLatin1(Version));
    if (!reporter->installExceptionHandler(installDir + QLatin1String("/ZarnCrashService"), QString()))
        ZU_LOG_ERROR << "Unable to setup Breakpad exception handler. Crash reporting will be unavailable.";
}

void Application::publishClientPath()
{
    Os::publishClientPath(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

void Application::registerAppUrlScheme(bool enable)
{
    if (enable)
        Os::UrlScheme::registerScheme(
            QStringLiteral("zarn"), QStringLiteral("ZARN"), QCoreApplication::applicationFilePath());
    else
        Os::UrlScheme::unregisterScheme(QStringLiteral("zarn"));
}
