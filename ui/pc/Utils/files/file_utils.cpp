/*
 * Copies a directory tree by recursion and searches the first level below a directory for a file.
 * The two treat their skip lists differently: cpDir() drops an entry whose name contains an
 * exclusion anywhere, findDirWithFile() only one whose whole name matches.
 */
#include "Utils/files/file_utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Utils {

namespace {

bool isExcluded(const QString& name, const QStringList& exclusions)
{
    for (const QString& exclusion : exclusions) {
        // The exclusion "log" also leaves out "catalog" but not "Log"; an empty exclusion is
        // contained in every name and leaves out everything.
        if (name.contains(exclusion, Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace

bool File::cpDir(const QString& source, const QString& destination, const QStringList& exclusions)
{
    const QDir target(QDir(destination).absolutePath());
    // mkpath(".") on the absolute path makes the missing parents too.
    if (!target.exists() && !target.mkpath(QStringLiteral(".")))
        return false;

    const QFileInfoList entries
        = QDir(source).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (isExcluded(name, exclusions))
            continue;
        const QString from = source + QLatin1Char('/') + name;
        const QString to = destination + QLatin1Char('/') + name;
        // A link to a directory is not followed: it may lead back up the tree and never end.
        if (entry.isDir() && !entry.isSymLink()) {
            // The exclusions hold at each depth. What was copied before a failure stays in place.
            if (!cpDir(from, to, exclusions))
                return false;
        } else if (entry.isFile()) {
            QFile::copy(from, to); // an existing destination file stays as it is
        } else {
            qDebug() << "Unhandled item" << entry.filePath() << "in cpDir";
        }
    }
    return true;
}

QString File::findDirWithFile(const QString& directory, const QString& fileName, const QStringList& excludedNames)
{
    const QDir parent(directory);
    if (!QFileInfo(directory).isDir())
        return QString();
    // The listing is unsorted, so when several sub-directories hold the file, the file system's
    // order decides which one is returned.
    const QFileInfoList subDirectories = parent.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& subDirectory : subDirectories) {
        if (excludedNames.contains(subDirectory.fileName(), Qt::CaseSensitive))
            continue;
        const QStringList files = QDir(subDirectory.filePath()).entryList(QDir::Files, QDir::Unsorted);
        if (files.contains(fileName))
            return subDirectory.absoluteFilePath();
    }
    return QString();
}

} // namespace Utils
