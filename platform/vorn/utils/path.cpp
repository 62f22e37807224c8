/*
 * Locates the per-user data directory and narrows directories and files to their owner.
 */
#include "vorn/utils/path.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Vorn {
namespace Utils {

QString Path::writableDataPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool Path::makePrivateDirectory(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    // The owner needs the execute bit to enter the directory. mkpath() also succeeds for an
    // existing path, so an existing directory is narrowed too.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool Path::makePrivateFile(const QString& path)
{
    return QFile::exists(path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace Utils
} // namespace Vorn
