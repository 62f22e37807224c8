/*
 * Independent start-up steps that set process-wide state: the application's names, the web
 * engine's environment, the crash handler, the published client path and the URL scheme. They
 * share no data of their own, but the two web engine steps work through environment variables and
 * so have to run before the engine starts. A step that fails logs it and returns, and start-up
 * goes on.
 */
#include "startup_environment.h"

#include "os/client_path.h"
#include "os/url_scheme.h"
#include "vorn/utils/crash_handling/crash_reporter.h"
#include "web_engine_processes.h"
#include "web_engine_sandbox.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QTextStream>

namespace StartupEnvironment {

void readApplicationNames()
{
    QFile file(QCoreApplication::applicationDirPath() + QLatin1String("/application_name.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug("Error opening application_name.txt: Using macros instead");
        QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("velmora.example"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmora ZUM!"));
        return;
    }
    readApplicationNames(&file);
}

void readApplicationNames(QIODevice* file)
{
    // The order of the lines is fixed: name, organisation, domain. Reading past the end gives a
    // null string, so a file of one line sets the name and leaves the organisation and domain
    // empty; the built-in names are not used for missing lines.
    QTextStream in(file);
    // Without this, Qt 5 would decode the text with the locale's codec, and a name with non-ASCII
    // letters would depend on the user's environment.
    in.setCodec("UTF-8");
    const QString name = in.readLine().trimmed();
    const QString organisation = in.readLine().trimmed();
    const QString domain = in.readLine().trimmed();
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setOrganizationDomain(domain);
    QCoreApplication::setApplicationName(name);
}

void chooseWebEngineSandbox()
{
    // apply() has already made the choice when it returns; the switch only reports it, with a
    // warning for root alone.
    switch (WebEngineSandbox::apply()) {
    case WebEngineSandbox::OffForRoot:
        ZU_LOG_WARNING << "Running as root: web pages run without the web engine's sandbox";
        break;
    case WebEngineSandbox::OffByEnvironment:
        ZU_LOG_INFO << "The environment runs web pages without the web engine's sandbox";
        break;
    case WebEngineSandbox::Kept:
        break;
    }
}

void chooseWebEngineProcesses()
{
    WebEngineProcesses::apply();
}

void installCrashReporter(QObject* parent, const QStringList& restartArguments, const QString& version)
{
    // Owned by parent, which therefore has to live as long as crashes are to be caught. It is made
    // before the check below, so without the executable it stays there with no handler installed.
    auto* reporter = new Vorn::Utils::CrashHandling::CrashReporter(parent);
    const QString installDir = QCoreApplication::applicationDirPath();
    const QString reporterExe = installDir + QLatin1String("/crashreporter");
    const QFileInfo reporterInfo(reporterExe);
    if (!reporterInfo.exists() || !reporterInfo.isExecutable()) {
        ZU_LOG_ERROR << "Unable to find crash reporting application. Crash reporting will be unavailable.";
        return;
    }
    // The executable, the restart command and the version are set before the handler goes in, so a
    // crash right after installation already finds them.
    reporter->setCrashReporterExe(reporterExe);
    reporter->setRestartOptions(QCoreApplication::applicationFilePath(), restartArguments);
    reporter->setBuildVersion(version);
    if (!reporter->installExceptionHandler(installDir + QLatin1String("/ZarnCrashService"), QString()))
        ZU_LOG_ERROR << "Unable to setup Breakpad exception handler. Crash reporting will be unavailable.";
}

void publishClientPath()
{
    Os::publishClientPath(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

void registerUrlScheme(bool enable)
{
    if (enable)
        Os::UrlScheme::registerScheme(
            QStringLiteral("zarn"), QStringLiteral("ZARN"), QCoreApplication::applicationFilePath());
    else
        Os::UrlScheme::unregisterScheme(QStringLiteral("zarn"));
}

void logSupportedCiphers()
{
    QStringList names;
    const auto ciphers = QSslConfiguration::supportedCiphers();
    for (const auto& cipher : ciphers)
        names.append(cipher.name());
    ZU_LOG_INFO << "Current system supports the following ciphers: \n" << names.join(QLatin1Char('\n'));
}

} // namespace StartupEnvironment
