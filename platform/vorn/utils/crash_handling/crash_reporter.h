#pragma once

#include <QObject>
#include <QStringList>

namespace Vorn {
namespace Utils {
namespace CrashHandling {

// Arms handlers for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL. On such a signal the handler,
// with async-signal-safe calls only:
//   1. runs the crash service and waits for it (at most 5 s) while this process still exists:
//        <service> --pid <pid> --signal <n> --crash-id <id> --crash-dir <dir>
//      it writes "<id>.dump" into <dir>;
//   2. starts the reporter, without waiting:
//        <reporter> --signal <n> --crash-id <id> --crash-dir <dir> --build-version <version>
//                   -- <restart executable> <restart arguments...>
//      it writes the crash record "<id>.json" into <dir>;
//   3. restores the default action and raises the signal again, so the process ends as it would have.
// <id> is "<seconds since the epoch>-<pid>" at the time of the crash.
//
// The settings are taken when installExceptionHandler() runs; install again after changing them.
// One reporter is armed per process: a later install replaces the earlier one. Destroying the
// armed reporter puts the previous handlers back.
class CrashReporter : public QObject
{
    Q_OBJECT
public:
    explicit CrashReporter(QObject* parent = nullptr);
    ~CrashReporter() override;

    void setCrashReporterExe(const QString& path);
    // The command line the reporter records to start the program again.
    void setRestartOptions(const QString& executable, const QStringList& arguments);
    void setBuildVersion(const QString& version);

    // False, with nothing armed, when the crash service or the reporter is not an executable
    // file, or when the handlers cannot be installed. crashDirectory is where the crash files go;
    // empty means the "crashes" folder of the data directory.
    bool installExceptionHandler(const QString& crashServiceExe, const QString& crashDirectory);

private:
    QString m_ReporterExe;
    QString m_RestartExecutable;
    QStringList m_RestartArguments;
    QString m_BuildVersion;
};

} // namespace CrashHandling
} // namespace Utils
} // namespace Vorn
