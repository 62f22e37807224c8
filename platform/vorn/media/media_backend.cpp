/*
 * Finds the media plugin on the first call of backend() and keeps the result, found or not, in
 * BackendSlot's static members for later calls.
 */
#include "vorn/media/media_backend.h"

#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace Vorn {
namespace Media {

namespace {

const QLatin1String kPluginName("zarn_media");

Backend* load(const QStringList& more)
{
    QStringList directories {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"))};
    directories += more;
    QString lastError;
    for (const QString& directory : qAsConst(directories)) {
        // The loader is never unloaded: the players it makes live until the session ends.
        QPluginLoader loader(QDir(directory).filePath(kPluginName));
        // A plugin that loads but does not implement this Backend interface is passed over, and
        // the next directory is tried. The first match wins, with "plugins" beside the executable
        // ahead of the others.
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

bool BackendSlot::s_Tried = false;
Backend* BackendSlot::s_Backend = nullptr;
QStringList BackendSlot::s_Directories;

Backend* backend()
{
    // Marked before loading, so a failed search is not repeated. Directories added after the first
    // call have no effect.
    if (!BackendSlot::s_Tried) {
        BackendSlot::s_Tried = true;
        BackendSlot::s_Backend = load(BackendSlot::s_Directories);
    }
    return BackendSlot::s_Backend;
}

// Never triggers the load: false before the first backend() call as well as after a failed one.
bool backendLoaded()
{
    return BackendSlot::s_Backend;
}

} // namespace Media
} // namespace Vorn
