#pragma once

#include "support/vorn_test_tuning.h"
#include "vorn/media/media_backend.h"

#include <QDir>
#include <QFile>
#include <QString>

// The media plugin and the demo's recordings as the build lays them out beside the program.
namespace MediaFiles {

QString binDirectory();

// Lets Vorn::Media::backend() find the plugin from a test's own directory.
inline void usePlugin()
{
    Vorn::Media::TestTuning::addPluginDirectory(QDir(binDirectory()).filePath(QStringLiteral("plugins")));
}

inline QString demoMedia(const QString& name)
{
    return QDir(binDirectory()).filePath(QStringLiteral("demo_media/") + name);
}

// Whether the process has a library of that name mapped.
inline bool libraryMapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace MediaFiles
