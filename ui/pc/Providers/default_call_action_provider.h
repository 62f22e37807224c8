#pragma once

#include "vorn/actions/action.h"
#include "vorn/actions/source.h"

#include <QMap>
#include <QPointer>

class QAction;
class QMenu;

namespace Vorn {
namespace Actions {
class Provider;
}
} // namespace Vorn

namespace Providers {

class Factory;

// The user's choice of the call a double-click starts (Call, Call from Phone or Video Call), offered
// as the "Default Call Type" menu and kept in "settings/defaultCallAction" (source type 10).
class DefaultCallActionProvider : public Vorn::Actions::Source
{
    Q_OBJECT
public:
    explicit DefaultCallActionProvider(QObject* parent);
    ~DefaultCallActionProvider() override;

    // Keeps the call types the session offers and announces the default among them.
    void initialize(Providers::Factory* factory);
    // Built on the first call; null while fewer than two call types are available.
    QMenu* menu();
    void retranslate();

    QList<Vorn::Actions::ActionData> getActions() const override;
    int getSourceType() const override;

signals:
    void defaultCallActionChanged(Vorn::Actions::Action::Id action);

public slots:
    void actionTriggered();
    // Checks the current call type and stores it, only while the menu exists.
    void setSelectedAction();

private:
    void addAction(int index, QAction* action);
    void linkAction(int id);

    QPointer<QMenu> m_Menu;
    QMap<int, QAction*> m_Actions;
    QPointer<Vorn::Actions::Provider> m_Provider;
    QList<int> m_AcceptedIds;
    int m_Current = Vorn::Actions::Action::NoAction;
};

} // namespace Providers
