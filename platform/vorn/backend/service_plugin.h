#pragma once

#include "zu/core/logging/entry_points.h"

#include <QVariantMap>
#include <QtPlugin>

namespace Vorn {
namespace Backend {

class Service;

// A back end in a plugin of its own, so that the program maps its libraries only once a sign-in
// chooses it (see PluginService).
class ServicePlugin
{
public:
    virtual ~ServicePlugin() = default;
    // A new service owned by parent. The options are the back end's own (named in its plugin);
    // those it does not know are left alone.
    virtual Vorn::Backend::Service* createService(const QVariantMap& options, QObject* parent) = 0;
    // Called before createService: where the plugin's log records go, the program's logging (see
    // Zu::Core::Logging::writeThrough; a plugin built with a base library of its own must pass it on).
    virtual void logThrough(const Zu::Core::Logging::EntryPoints& program) = 0;
};

} // namespace Backend
} // namespace Vorn

#define ZARN_SERVICE_PLUGIN_IID "org.zarn.Backend.ServicePlugin/1.1"
Q_DECLARE_INTERFACE(Vorn::Backend::ServicePlugin, ZARN_SERVICE_PLUGIN_IID)
