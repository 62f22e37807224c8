#pragma once

#include <QString>
#include <QStringList>

namespace Utils {

// Copying and searching directory trees, for moving an older data directory into place.
class File
{
public:
    // Copies the source directory's files and directories into the destination, creating it when
    // needed; entries whose name contains one of the exclusions are left out, and files already at
    // the destination are kept; links to directories are not followed. False when a directory
    // cannot be created; the copy then stops.
    static bool cpDir(const QString& source, const QString& destination, const QStringList& exclusions);
    // Absolute path of the first sub-directory, not named exactly like one of the excluded names,
    // that directly holds the file; empty when there is none.
    static QString findDirWithFile(const QString& directory, const QString& fileName, const QStringList& excludedNames);
};

} // namespace Utils
