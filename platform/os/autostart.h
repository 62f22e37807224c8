#pragma once

#include <QString>

namespace Os {

// Starts the program with the user's session: an XDG autostart entry in
// $XDG_CONFIG_HOME/autostart whose Name is the given name and whose file name is derived from it.
class Autostart
{
public:
    // Writes the entry, replacing one that starts another program under the same name.
    static bool enable(const QString& name, const QString& executablePath);
    // Removes the entry; succeeds when there was none.
    static bool disable(const QString& name);
    // An entry with a command that the desktop has not been told to skip (Hidden=true). The
    // command is not compared with this executable.
    static bool isEnabled(const QString& name);

    // The name reduced to letters, digits, '-', '_' and '.', blanks and other characters turned
    // into single dashes, plus ".desktop"; empty when nothing usable is left.
    static QString fileName(const QString& name);
    static QString filePath(const QString& name);
};

} // namespace Os
