#include "vorn/media/media_backend.h"

#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace Vorn {
namespace Media {

namespace {

const QLatin1String kPluginName("zarn_media");

struct Loaded
{
    bool tried = false;
    Backend* backend = nullptr;
    QStringList directories;
};

Loaded& loaded()
{
    static Loaded state;
    return state;
}

Backend* load()
{
    QStringList directories {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"))};
    directories += loaded().directories;
    QString lastError;
    for (const QString& directory : qAsConst(directories)) {
        // The loader is never unloaded: the players it makes live until the session ends.
        QPluginLoader loader(QDir(directory).filePath(kPluginName));
        if (QObject* instance = loader.instance()) {
            if (auto* backend = qobject_cast<Backend*>(instance)) {
                ZU_LOG_INFO << "Media back end loaded from " << loader.fileName();
                return backend;
            }
        }
        lastError = loader.errorString();
    }
    ZU_LOG_WARNING << "No media back end: " << lastError;
    return nullptr;
}

} // namespace

Backend* backend()
{
    Loaded& state = loaded();
    if (!state.tried) {
        state.tried = true;
        state.backend = load();
    }
    return state.backend;
}

bool backendLoaded()
{
    return loaded().backend;
}

void addPluginDirectory(const QString& directory)
{
    loaded().directories.append(directory);
}

void setBackend(Backend* backend)
{
    loaded().tried = true;
    loaded().backend = backend;
}

void resetBackend()
{
    loaded().tried = false;
    loaded().backend = nullptr;
}

} // namespace Media
} // namespace Vorn
