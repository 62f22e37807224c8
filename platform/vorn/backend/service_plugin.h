#pragma once

#include <QVariantMap>
#include <QtPlugin>

namespace Vorn {
namespace Backend {

class Service;

// A back end in a plugin of its own, so that the program maps its libraries only once a sign-in
// chooses it (see PluginService). The plugin links the back-end interface and the base library as the
// shared libraries the program has loaded, never a copy of its own: its services and connections are
// of the program's classes, and its log records go to the program's log.
class ServicePlugin
{
public:
    virtual ~ServicePlugin() = default;
    // A new service owned by parent. The options are the back end's own (named in its plugin);
    // those it does not know are left alone.
    virtual Vorn::Backend::Service* createService(const QVariantMap& options, QObject* parent) = 0;
};

} // namespace Backend
} // namespace Vorn

#define ZARN_SERVICE_PLUGIN_IID "org.zarn.Backend.ServicePlugin/1.2"
Q_DECLARE_INTERFACE(Vorn::Backend::ServicePlugin, ZARN_SERVICE_PLUGIN_IID)
