#include "vorn/utils/crash_handling/fatal_signal_handler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Vorn {
namespace Utils {
namespace CrashHandling {

const int FatalSignalHandler::Signals[5] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

namespace {

constexpr int kSignalCount = 5;
constexpr int kServiceWaitSteps = 500;
constexpr long kServiceWaitStepNs = 10 * 1000 * 1000;

// The two argument vectors, ready to exec. The pid, signal and crash id slots are filled at crash
// time in buffers of their own.
struct Prepared
{
    explicit Prepared(const CrashCommands& commands)
        : commands(commands)
    {
        char* directory = this->commands.crashDirectory.data();
        serviceArgv = {this->commands.serviceExe.data(), flag("--pid"), pidText, flag("--signal"), signalText,
            flag("--crash-id"), idText, flag("--crash-dir"), directory, nullptr};
        reporterArgv = {this->commands.reporterExe.data(), flag("--signal"), signalText, flag("--crash-id"), idText,
            flag("--crash-dir"), directory, flag("--build-version"), this->commands.buildVersion.data(), flag("--")};
        for (QByteArray& part : this->commands.restartCommand)
            reporterArgv.push_back(part.data());
        reporterArgv.push_back(nullptr);
    }

    static char* flag(const char* text) { return const_cast<char*>(text); }

    CrashCommands commands;
    std::vector<char*> serviceArgv;
    std::vector<char*> reporterArgv;
    char pidText[24] = {};
    char signalText[24] = {};
    char idText[48] = {};
};

std::atomic<Prepared*> g_Prepared {nullptr};
std::atomic_flag g_Handling = ATOMIC_FLAG_INIT;
struct sigaction g_Previous[kSignalCount];
bool g_Installed = false;

// Decimal digits of value at out; returns the position after them. No terminating zero.
char* appendNumber(char* out, unsigned long long value)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

void fillCrashTexts(Prepared* prepared, int signalNumber)
{
    const pid_t pid = getpid();
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);

    *appendNumber(prepared->pidText, static_cast<unsigned long long>(pid)) = '\0';
    *appendNumber(prepared->signalText, static_cast<unsigned long long>(signalNumber)) = '\0';
    char* id = appendNumber(prepared->idText, static_cast<unsigned long long>(now.tv_sec));
    *id++ = '-';
    *appendNumber(id, static_cast<unsigned long long>(pid)) = '\0';
}

// A raw clone skips the atfork handlers and the sanitizers' fork hooks, which may wait for locks
// that the crashed thread holds.
pid_t spawn(char* const* argv)
{
    const long pid = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv, environ);
        _exit(127);
    }
    return pid_t(pid);
}

// A crash service that hangs must not keep the crashed process alive for ever.
void waitBounded(pid_t child)
{
    const timespec step {0, kServiceWaitStepNs};
    int status = 0;
    for (int i = 0; i < kServiceWaitSteps; ++i) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return;
        nanosleep(&step, nullptr);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
}

void onFatalSignal(int signalNumber)
{
    const int savedErrno = errno;
    Prepared* prepared = g_Prepared.load();
    // A second crash, in this thread or another, goes straight to the default action.
    if (prepared && !g_Handling.test_and_set()) {
        fillCrashTexts(prepared, signalNumber);
        const pid_t service = spawn(prepared->serviceArgv.data());
        if (service > 0)
            waitBounded(service);
        spawn(prepared->reporterArgv.data());
    }
    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    // Still blocked here, so it is delivered when the handler returns; a fault repeats anyway.
    raise(signalNumber);
    errno = savedErrno;
}

// A stack overflow can only be handled on a stack of its own.
void ensureAlternateStack()
{
    static bool given = false;
    stack_t current {};
    if (given || (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)))
        return;
    alignas(16) static char stack[64 * 1024];
    stack_t alternate {};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    given = sigaltstack(&alternate, nullptr) == 0;
}

} // namespace

bool FatalSignalHandler::arm(const CrashCommands& commands)
{
    auto prepared = std::make_unique<Prepared>(commands);
    if (!g_Installed) {
        ensureAlternateStack();
        struct sigaction action
        {
        };
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        for (int i = 0; i < kSignalCount; ++i) {
            if (sigaction(Signals[i], &action, &g_Previous[i]) != 0) {
                while (--i >= 0)
                    sigaction(Signals[i], &g_Previous[i], nullptr);
                return false;
            }
        }
        g_Installed = true;
    }
    delete g_Prepared.exchange(prepared.release());
    return true;
}

void FatalSignalHandler::disarm()
{
    if (!g_Installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(Signals[i], &g_Previous[i], nullptr);
    g_Installed = false;
    delete g_Prepared.exchange(nullptr);
}

} // namespace CrashHandling
} // namespace Utils
} // namespace Vorn
