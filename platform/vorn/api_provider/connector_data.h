#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace ApiProvider {

// One external application (an add-in) that connects through the add-ins interface, and the
// user's decision about it.
class ConnectorData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)

public:
    enum State {
        Pending = 0, // waits for the user to enable or disable it
        Accepted = 1,
        Rejected = 2,
    };
    Q_ENUM(State)

    ConnectorData(const QString& name, const QString& vendor, const QString& description, const QString& version,
        QObject* parent = nullptr);

    QString name() const { return m_Name; }
    QString vendor() const { return m_Vendor; }
    QString description() const { return m_Description; }
    QString version() const { return m_Version; }
    int state() const { return m_State; }
    // Values other than the three states are ignored.
    void setState(int state);
    bool isConnected() const { return m_Connected; }
    void setConnected(bool connected);

signals:
    void stateChanged();
    void connectedChanged();

private:
    QString m_Name;
    QString m_Vendor;
    QString m_Description;
    QString m_Version;
    State m_State = Pending;
    bool m_Connected = false;
};

} // namespace ApiProvider
} // namespace Vorn
