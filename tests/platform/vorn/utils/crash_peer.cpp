// The process that crashes in the crash reporter tests.
//
//   crash_peer <mode> <reporter> <service> <build version> <application name> [restart arguments...]
//
// Arms a CrashReporter (restart command: this program with the restart arguments; crash files in
// the data directory, which the caller chooses through XDG_DATA_HOME), then crashes as mode says:
//   segv-fault  writes to an unmapped address        segv, abrt, bus, fpe, ill  raise that signal
//   abort       calls abort()
// Exits 2 on an unknown mode, 3 when the handler cannot be installed, 4 when it did not crash.

#include "vorn/utils/crash_handling/crash_reporter.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include <sys/resource.h>

namespace {

int signalOf(const QString& mode)
{
    if (mode == QLatin1String("segv"))
        return SIGSEGV;
    if (mode == QLatin1String("abrt"))
        return SIGABRT;
    if (mode == QLatin1String("bus"))
        return SIGBUS;
    if (mode == QLatin1String("fpe"))
        return SIGFPE;
    if (mode == QLatin1String("ill"))
        return SIGILL;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 6)
        return 2;
    const QString mode = arguments.at(1);

    // No core files in the build tree.
    const rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    QCoreApplication::setApplicationName(arguments.at(5));
    Vorn::Utils::CrashHandling::CrashReporter reporter;
    reporter.setCrashReporterExe(arguments.at(2));
    reporter.setRestartOptions(QCoreApplication::applicationFilePath(), arguments.mid(6));
    reporter.setBuildVersion(arguments.at(4));
    if (!reporter.installExceptionHandler(arguments.at(3), QString()))
        return 3;

    if (mode == QLatin1String("segv-fault")) {
        // Not null: the undefined-behaviour checks would stop the program before the fault.
        *reinterpret_cast<volatile int*>(std::uintptr_t(16)) = 1;
    } else if (mode == QLatin1String("abort")) {
        std::abort();
    } else if (const int signalNumber = signalOf(mode)) {
        std::raise(signalNumber);
    } else {
        return 2;
    }
    return 4;
}
