/*
 * Compares a file's MIME type with a list of runnable types, once as told by the name and once by
 * the contents; one match is enough. An invalid type counts as not launchable.
 */
#include "Utils/files/launchable_file.h"

#include <QMimeDatabase>
#include <QStringList>

namespace Utils {

namespace {

bool isLaunchableType(const QMimeType& type)
{
    static const QStringList launchable {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-appimage"),
    };
    if (!type.isValid())
        return false;
    for (const QString& name : launchable) {
        // inherits() also catches types that the MIME database derives from a listed one, which
        // need not be in the list themselves.
        if (type.name() == name || type.inherits(name))
            return true;
    }
    return false;
}

} // namespace

bool isLaunchable(const QString& path)
{
    // A shell script saved as notes.txt is plain text by its name; its "#!" line gives it away by
    // contents.
    const QMimeDatabase types;
    // The name and the contents are asked apart: either one may be the one the desktop follows.
    return isLaunchableType(types.mimeTypeForFile(path, QMimeDatabase::MatchExtension))
        || isLaunchableType(types.mimeTypeForFile(path, QMimeDatabase::MatchContent));
}

} // namespace Utils
