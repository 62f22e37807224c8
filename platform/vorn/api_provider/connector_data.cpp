/*
 * Holds an add-in's details with two independent values, the user's decision and the connection;
 * each setter stores first and signals only a real change.
 */
#include "vorn/api_provider/connector_data.h"

namespace Vorn {
namespace ApiProvider {

ConnectorData::ConnectorData(
    const QString& name, const QString& vendor, const QString& description, const QString& version, QObject* parent)
    : QObject(parent)
    , m_Name(name)
    , m_Vendor(vendor)
    , m_Description(description)
    , m_Version(version)
{
}

void ConnectorData::setState(int state)
{
    // The range is checked before the cast, so m_State holds declared values only: 3 or -1 is
    // dropped without a signal.
    if (state < Pending || state > Rejected || state == m_State)
        return;
    m_State = State(state);
    emit stateChanged();
}

void ConnectorData::setConnected(bool connected)
{
    if (connected == m_Connected)
        return;
    m_Connected = connected;
    emit connectedChanged();
}

} // namespace ApiProvider
} // namespace Vorn
