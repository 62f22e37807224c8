/*
 * Lists connectors for QML and keeps the rows in step with them through signals. watch()
 * subscribes to a connector for as long as both it and the model live, whether or not it has a row
 * at the moment. State changes go through onStateChanged(), which adds, removes or refreshes the
 * row, and destruction goes through remove(). A connector that left the waiting list is still
 * watched, and comes back as the last row if its state returns to Pending.
 */
#include "vorn/api_provider/connectors_model.h"

#include "vorn/api_provider/connector_data.h"

namespace Vorn {
namespace ApiProvider {

ConnectorsModel::ConnectorsModel(bool waitingOnly, QObject* parent)
    : QAbstractListModel(parent)
    , m_WaitingOnly(waitingOnly)
{
}

void ConnectorsModel::watch(ConnectorData* connector)
{
    if (!connector)
        return;
    connect(connector, &ConnectorData::stateChanged, this, [this, connector] { onStateChanged(connector); });
    connect(connector, &ConnectorData::connectedChanged, this, [this, connector] {
        // A watched connector may have no row here, in which case there is nothing to refresh.
        const int row = m_Rows.indexOf(connector);
        if (row >= 0)
            emit dataChanged(index(row), index(row), {ConnectedRole});
    });
    connect(connector, &QObject::destroyed, this, [this, connector] { remove(connector); });
    // Run once by hand, so that a connector that already belongs gets its row without waiting for
    // a signal.
    onStateChanged(connector);
}

bool ConnectorsModel::belongs(const ConnectorData* connector) const
{
    return !m_WaitingOnly || connector->state() == ConnectorData::Pending;
}

void ConnectorsModel::onStateChanged(ConnectorData* connector)
{
    // On a change from Pending to Accepted, the waiting list has a row that no longer belongs and
    // removes it, while the full list keeps its row and refreshes it.
    const int row = m_Rows.indexOf(connector);
    if (row < 0 && belongs(connector)) {
        // The size before the append is the index of the new row: with two rows present, row 2 is
        // announced.
        beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
        m_Rows.append(connector);
        endInsertRows();
    } else if (row >= 0 && !belongs(connector)) {
        remove(connector);
    } else if (row >= 0) {
        // The state has no role of its own; views read it through the connector, so that is the
        // role reported.
        emit dataChanged(index(row), index(row), {ConnectorRole});
    }
}

void ConnectorsModel::remove(ConnectorData* connector)
{
    // A connector being destroyed reads as null through its guard already.
    for (int row = 0; row < m_Rows.size(); ++row) {
        // During destruction the pointer is only compared, not followed. One row is enough, since
        // a connector is listed once and each one destroyed sends its own signal.
        if (m_Rows.at(row) == connector || m_Rows.at(row).isNull()) {
            beginRemoveRows(QModelIndex(), row, row);
            m_Rows.removeAt(row);
            endRemoveRows();
            return;
        }
    }
}

int ConnectorsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ConnectorsModel::data(const QModelIndex& index, int role) const
{
    // Rejects rows out of range before at() is reached, since at() requires a valid position.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const ConnectorData* connector = m_Rows.at(index.row());
    if (!connector)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return connector->name();
    case VendorRole:
        return connector->vendor();
    case DescriptionRole:
        return connector->description();
    case VersionRole:
        return connector->version();
    case ConnectedRole:
        return connector->isConnected();
    case ConnectorRole:
        // Handed out as non-const, so that QML can write the connector's state property.
        return QVariant::fromValue(const_cast<ConnectorData*>(connector));
    case ExpandedStateRole:
        return false;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ConnectorsModel::roleNames() const
{
    return {{NameRole, "name"}, {VendorRole, "vendor"}, {DescriptionRole, "description"}, {VersionRole, "version"},
        {ConnectedRole, "connected"}, {ConnectorRole, "connector"}, {ExpandedStateRole, "expandedState"}};
}

} // namespace ApiProvider
} // namespace Vorn
