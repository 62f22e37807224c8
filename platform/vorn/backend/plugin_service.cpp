/*
 * Stands in for a back end that lives in a plugin, passing calls on to the service the plugin
 * creates. The first connectTo searches the directories, and later ones reuse the service found.
 * When none is found, the caller still gets a connection, one that reports its failure through the
 * usual signal.
 */
#include "vorn/backend/plugin_service.h"

#include "vorn/backend/service_plugin.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QPluginLoader>

namespace Vorn {
namespace Backend {

namespace {

// What a service without its plugin hands out: a connection that fails as soon as it is asked.
class UnavailableConnection : public Connection
{
public:
    UnavailableConnection(const QString& address, QObject* parent)
        : Connection(address, parent)
    {
        // Queued, so the failure comes from the event loop, after the caller has had time to
        // connect to failed; it is dropped if the connection is deleted first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_Phase = Closed;
                emit failed(RequestError::ConfigurationError);
            },
            Qt::QueuedConnection);
    }

    void signIn(const QString&, const QString&, const QString&, bool) override { }
    void signOut() override { }
    // Zero is no request id: PairedConnection, too, takes it as nothing sent.
    int send(Request::Kind, const QVariantMap&) override { return 0; }
    int sendWithSecret(Request::Kind, const QVariantMap&, const QString&) override { return 0; }
};

} // namespace

PluginService::PluginService(const QString& pluginName, const QStringList& directories, QObject* parent)
    : Service(parent)
    , m_PluginName(pluginName)
    , m_Directories(directories)
{
}

Connection* PluginService::connectTo(const QString& address, QObject* parent)
{
    if (Service* service = load())
        return service->connectTo(address, parent);
    ZU_LOG_ERROR << "No back end " << m_PluginName << " for " << address << ": " << m_LoadError;
    return new UnavailableConnection(address, parent);
}

void PluginService::forgetTicket(const QString& ticket)
{
    // Forgetting a ticket does not load the plugin.
    if (m_Loaded)
        m_Loaded->forgetTicket(ticket);
}

Service* PluginService::load()
{
    if (m_Loaded)
        return m_Loaded;
    for (const QString& directory : m_Directories) {
        // Never unloaded: the connections it makes live in the session.
        QPluginLoader loader(QDir(directory).filePath(m_PluginName));
        if (auto* plugin = qobject_cast<ServicePlugin*>(loader.instance())) {
            // The options are read here once, so setOptions has to come before the first
            // connection.
            m_Loaded = plugin->createService(m_Options, this);
            ZU_LOG_INFO << "Back end loaded from " << loader.fileName();
            return m_Loaded;
        }
        // Each miss overwrites the one before, so connectTo logs the error of the last directory
        // tried.
        m_LoadError = loader.errorString();
    }
    return nullptr;
}

} // namespace Backend
} // namespace Vorn
