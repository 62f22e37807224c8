#pragma once

#include <QString>

namespace Zu {
namespace Core {
namespace Logging {

// A module the program loads (a plugin) may carry a copy of this library of its own, whose back end
// is never started. The program hands its entry points to such a module (programEntryPoints()), and
// the module's copy then passes every record through them (writeThrough()), so that they reach the
// program's log files and observers. Handed its own entry points, a copy changes nothing; handed
// none, it writes for itself again.
struct EntryPoints
{
    bool (*isEnabledFor)(int level, const char* logger) = nullptr;
    void (*write)(
        const char* file, int line, const char* function, int level, const char* logger, const QString& message)
        = nullptr;
};

EntryPoints programEntryPoints();
void writeThrough(const EntryPoints& program);

} // namespace Logging
} // namespace Core
} // namespace Zu
