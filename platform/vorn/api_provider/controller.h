#pragma once

#include <QObject>

class QAbstractItemModel;

namespace Vorn {
namespace ApiProvider {

class ConnectorData;
class ConnectorsModel;

// The add-ins interface: external applications that connect to the client and the user's
// decisions about them. The platform has no transport for such applications; addConnector() is
// where a connecting application enters.
class Controller : public QObject
{
    Q_OBJECT
public:
    // getModel()'s kinds.
    enum ModelKind {
        AllConnectors = 0,
        WaitingConnectors = 1, // waiting for the user to enable or disable them
    };

    explicit Controller(QObject* parent = nullptr);
    ~Controller() override;

    bool InitializeController();
    bool isInitialized() const { return m_Initialized; }
    // Null for an unknown kind.
    QAbstractItemModel* getModel(int kind) const;

    // A connecting application; the controller owns it. It waits for the user's decision.
    ConnectorData* addConnector(
        const QString& name, const QString& vendor, const QString& description, const QString& version);
    // The connected application of that name; null for none.
    ConnectorData* connector(const QString& name) const;

public slots:
    void preferencesChanged();

private:
    ConnectorsModel* m_All;
    ConnectorsModel* m_Waiting;
    bool m_Initialized = false;
};

} // namespace ApiProvider
} // namespace Vorn
