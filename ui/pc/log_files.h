#pragma once

// The program's own log files in the user's data directory, as the Preferences' logging page
// handles them.
class LogFiles
{
public:
    // Logging switched off writes no log file at all; Qt's messages go to the log either way.
    static void enableBasic(bool enable);
    // Removes the log files (keeping the current ones while logging is on) and starts over.
    static void remove();
    // The log folder in the desktop's file manager.
    static void openFolder();
};
