#pragma once

#include <QByteArray>
#include <QList>

namespace Vorn {
namespace Utils {
namespace CrashHandling {

// What a crash starts, in the encoding the exec calls take.
struct CrashCommands
{
    QByteArray serviceExe;
    QByteArray reporterExe;
    QByteArray crashDirectory;
    QByteArray buildVersion;
    QList<QByteArray> restartCommand; // executable first
};

// The process-wide handler of the fatal signals (see CrashReporter for what it does). Everything
// the handler touches is prepared by arm(), since a crashed process can no longer allocate.
class FatalSignalHandler
{
public:
    static const int Signals[5];

    // Replaces what an earlier arm() prepared; the handlers that were there before the first arm()
    // are kept for disarm().
    static bool arm(const CrashCommands& commands);
    static void disarm();
};

} // namespace CrashHandling
} // namespace Utils
} // namespace Vorn
