#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Vorn {
namespace ApiProvider {

class ConnectorData;

// The add-ins as QML lists them: every known one, or only those waiting for the user's decision
// (a connector leaves that list once accepted or rejected). Rows do not own their connectors.
class ConnectorsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        VendorRole,
        DescriptionRole,
        VersionRole,
        ConnectedRole,
        ConnectorRole,
        ExpandedStateRole,
    };

    explicit ConnectorsModel(bool waitingOnly, QObject* parent = nullptr);

    // Takes the connector in when it belongs here, now or once its state changes.
    void watch(ConnectorData* connector);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool belongs(const ConnectorData* connector) const;
    void onStateChanged(ConnectorData* connector);
    void remove(ConnectorData* connector);

    bool m_WaitingOnly;
    QList<QPointer<ConnectorData>> m_Rows;
};

} // namespace ApiProvider
} // namespace Vorn
