#pragma once

#include <QString>

namespace Os {

// Whether the program is pinned to the Windows taskbar: one of the shortcut files in the user's
// pinned-taskbar folder names it. A pinned program is minimised instead of hidden, so that the
// user finds it again where it was pinned.
class TaskbarPin
{
public:
    // The folder the taskbar keeps its pinned shortcuts in, under the user's home.
    static QString pinnedFolder();
    // The program path as it was started (its first letter upper-cased, as the shortcuts write the
    // drive) appears in a file of the folder; false for an empty path or a missing folder.
    static bool isPinned(const QString& programPath, const QString& folder);
    // The same for this process, started as its first argument says, in the user's folder.
    static bool isPinned();
};

} // namespace Os
