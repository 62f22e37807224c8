/*
 * Registers connecting add-ins and offers them as two models, all of them and those waiting. The
 * connectors are child objects of the controller, and those children serve as the registry that
 * connector() searches. After addConnector() the models follow each connector by its signals, with
 * no further help from here.
 */
#include "vorn/api_provider/controller.h"

#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/connectors_model.h"

namespace Vorn {
namespace ApiProvider {

Controller::Controller(QObject* parent)
    : QObject(parent)
    , m_All(new ConnectorsModel(false, this))
    , m_Waiting(new ConnectorsModel(true, this))
{
}

Controller::~Controller() = default;

bool Controller::InitializeController()
{
    m_Initialized = true;
    return true;
}

QAbstractItemModel* Controller::getModel(int kind) const
{
    switch (kind) {
    case AllConnectors:
        return m_All;
    case WaitingConnectors:
        return m_Waiting;
    default:
        return nullptr;
    }
}

ConnectorData* Controller::addConnector(
    const QString& name, const QString& vendor, const QString& description, const QString& version)
{
    auto* connector = new ConnectorData(name, vendor, description, version, this);
    m_All->watch(connector);
    // A new connector starts as Pending, so it shows up in both models at once.
    m_Waiting->watch(connector);
    return connector;
}

ConnectorData* Controller::connector(const QString& name) const
{
    // Finds a connector whether or not it is connected, so callers check isConnected() themselves.
    // If names repeat, the first match is returned.
    for (ConnectorData* candidate : findChildren<ConnectorData*>(QString(), Qt::FindDirectChildrenOnly))
        if (candidate->name() == name)
            return candidate;
    return nullptr;
}

void Controller::preferencesChanged()
{
    // The add-ins keep no preference of their own.
}

} // namespace ApiProvider
} // namespace Vorn
