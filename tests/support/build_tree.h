#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// Files of the build tree, which the build names relative to the tree (zarn_test_paths in
// cmake/zarn_test.cmake): no compile carries the checkout's absolute path, so the compiler cache
// serves every clone. Works before the application object exists.
namespace BuildTree {

// The build tree holding the running test program: the nearest folder above it with CMakeCache.txt.
inline QString root()
{
    static const QString tree = [] {
        QDir dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
        while (!dir.exists(QStringLiteral("CMakeCache.txt")))
            if (!dir.cdUp())
                return QString();
        return dir.path();
    }();
    return tree;
}

// A path given relative to the build tree.
inline QString path(const char* relative)
{
    return QDir::cleanPath(root() + QLatin1Char('/') + QString::fromUtf8(relative));
}

} // namespace BuildTree
