#pragma once

#include "vorn/backend/service.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace Vorn {
namespace Backend {

// A back end loaded from its plugin (a ServicePlugin) at the first connection asked of it, so that
// a program that never signs in to it maps none of its libraries. The plugin is looked for by name
// in each directory given, in order, and stays loaded for the run. Without it, every connection
// fails with ConfigurationError (logged once per connection).
class PluginService : public Service
{
    Q_OBJECT
public:
    PluginService(const QString& pluginName, const QStringList& directories, QObject* parent = nullptr);

    // Given to the plugin's service when it is made.
    void setOptions(const QVariantMap& options) { m_Options = options; }

    Vorn::Backend::Connection* connectTo(const QString& address, QObject* parent) override;
    void forgetTicket(const QString& ticket) override;

    bool isLoaded() const { return m_Loaded; }

private:
    Service* load();

    const QString m_PluginName;
    const QStringList m_Directories;
    QVariantMap m_Options;
    QPointer<Service> m_Loaded;
    QString m_LoadError;
};

} // namespace Backend
} // namespace Vorn
