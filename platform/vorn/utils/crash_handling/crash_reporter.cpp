/*
 * Gathers paths, a restart command line and a version as Qt strings, and turns them into encoded
 * bytes for FatalSignalHandler::arm(). The setters only store, so they have to run before
 * installExceptionHandler(), which checks both helper programs first. A file-wide pointer to the
 * object that armed last ties the process-wide handlers to that object's lifetime.
 */
#include "vorn/utils/crash_handling/crash_reporter.h"

#include "vorn/utils/crash_handling/fatal_signal_handler.h"
#include "vorn/utils/path.h"

#include <QFile>
#include <QFileInfo>

namespace Vorn {
namespace Utils {
namespace CrashHandling {

namespace {

// The reporter whose handlers are armed; only it may take them down again.
const CrashReporter* s_Armed = nullptr;

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

QByteArray absoluteName(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

} // namespace

CrashReporter::CrashReporter(QObject* parent)
    : QObject(parent)
{
}

CrashReporter::~CrashReporter()
{
    // A reporter that a later install replaced, or that never armed, must leave the handlers to
    // their present owner.
    if (s_Armed == this) {
        FatalSignalHandler::disarm();
        s_Armed = nullptr;
    }
}

void CrashReporter::setCrashReporterExe(const QString& path)
{
    m_ReporterExe = path;
}

void CrashReporter::setRestartOptions(const QString& executable, const QStringList& arguments)
{
    m_RestartExecutable = executable;
    m_RestartArguments = arguments;
}

void CrashReporter::setBuildVersion(const QString& version)
{
    m_BuildVersion = version;
}

bool CrashReporter::installExceptionHandler(const QString& crashServiceExe, const QString& crashDirectory)
{
    // An unset reporter path is empty and fails here too, so setCrashReporterExe() has to come
    // first.
    if (!isExecutableFile(crashServiceExe) || !isExecutableFile(m_ReporterExe))
        return false;

    CrashCommands commands;
    // The handler starts the programs with execve, which does not search PATH; an absolute name
    // also holds when the working directory changes before the crash.
    commands.serviceExe = absoluteName(crashServiceExe);
    commands.reporterExe = absoluteName(m_ReporterExe);
    commands.crashDirectory = absoluteName(
        crashDirectory.isEmpty() ? Path::writableDataPath() + QStringLiteral("/crashes") : crashDirectory);
    commands.buildVersion = m_BuildVersion.toLocal8Bit();
    // Without a restart executable the arguments are dropped as well, and the reporter's command
    // line ends at "--".
    if (!m_RestartExecutable.isEmpty()) {
        commands.restartCommand.append(QFile::encodeName(m_RestartExecutable));
        for (const QString& argument : qAsConst(m_RestartArguments))
            commands.restartCommand.append(argument.toLocal8Bit());
    }
    if (!FatalSignalHandler::arm(commands))
        return false;
    s_Armed = this;
    return true;
}

} // namespace CrashHandling
} // namespace Utils
} // namespace Vorn
