/*
 * Tells whether a program is pinned to the Windows taskbar by searching the raw bytes of the files
 * in a folder for the program's path. The shortcuts are not parsed: a match anywhere in a file is
 * enough.
 */
#include "os/taskbar_pin.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace Os {

QString TaskbarPin::pinnedFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
        + QStringLiteral("/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/User Pinned/TaskBar");
}

bool TaskbarPin::isPinned(const QString& programPath, const QString& folder)
{
    const QDir pinned(folder);
    if (!pinned.exists())
        return false;
    // The shortcuts hold the path in Latin-1.
    QByteArray pattern = programPath.toLatin1();
    // An empty pattern would be found in whatever file is read.
    if (pattern.isEmpty())
        return false;
    // The byte search is case-sensitive, so c:\a.exe is looked for as C:\a.exe.
    pattern[0] = QChar::fromLatin1(pattern.at(0)).toUpper().toLatin1();
    QDirIterator files(pinned.path(), QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(pattern))
            return true;
    }
    return false;
}

bool TaskbarPin::isPinned()
{
    const QStringList arguments = QCoreApplication::arguments();
    return isPinned(arguments.value(0), pinnedFolder());
}

} // namespace Os
