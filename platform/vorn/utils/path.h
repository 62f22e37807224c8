#pragma once

#include <QString>

namespace Vorn {
namespace Utils {

class Path
{
public:
    // The per-user writable data directory (QStandardPaths::AppDataLocation): it follows the
    // organisation and application names, so set those first. Not created here.
    static QString writableDataPath();

    // What the program keeps there (history, logs, credentials) is the user's alone: the directory
    // lets its owner in only (0700), made with its parents when missing; false when that failed.
    static bool makePrivateDirectory(const QString& path);
    // Lets only the owner read and write the file (0600); false when it is missing or stays open.
    static bool makePrivateFile(const QString& path);
};

} // namespace Utils
} // namespace Vorn
