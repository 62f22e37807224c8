/*
 * Ties a Qt resource file's registration to a scope: the constructor registers it and keeps the
 * outcome, and the destructor unregisters only what was registered.
 */
#pragma once

#include "media_files.h"

#include <QDir>
#include <QResource>
#include <QString>

// The default theme's resources (":/..."), registered while the object lives.
struct ThemeResources
{
    ThemeResources()
        : path(QDir(MediaFiles::binDirectory()).filePath(QStringLiteral("themes/default/resources.rcc")))
    {
        registered = QResource::registerResource(path);
    }
    ~ThemeResources()
    {
        if (registered)
            QResource::unregisterResource(path);
    }
    // A copy would unregister the same file a second time.
    ThemeResources(const ThemeResources&) = delete;
    ThemeResources& operator=(const ThemeResources&) = delete;

    QString path;
    bool registered = false;
};
