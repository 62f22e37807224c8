#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Services {

// One presence rule as the user edits it: its state (PresenceRulesData::State), its action and the
// action's parameter. It remembers the values last loaded or saved, so that edits can be dropped.
class PresenceRule : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state CONSTANT)
    Q_PROPERTY(int action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(QString param READ param WRITE setParam NOTIFY paramChanged)
    Q_PROPERTY(bool modified READ isModified NOTIFY modifiedChanged)

public:
    PresenceRule(int state, QObject* parent);

    int state() const { return m_State; }
    int action() const { return m_Action; }
    void setAction(int action);
    QString param() const { return m_Param; }
    void setParam(const QString& param);
    bool isModified() const { return m_Action != m_SavedAction || m_Param != m_SavedParam; }

    // The values as the service holds them; edits are gone.
    void commit(int action, const QString& param);
    // Back to the values last committed.
    void rollback();

signals:
    void actionChanged();
    void paramChanged();
    void modifiedChanged();

private:
    void change(int action, const QString& param);

    const int m_State;
    int m_Action = 0;
    QString m_Param;
    int m_SavedAction = 0;
    QString m_SavedParam;
};

} // namespace Services
} // namespace Vorn
