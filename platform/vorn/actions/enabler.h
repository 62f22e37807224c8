#pragma once

#include <QObject>
#include <QSet>

namespace Vorn {
namespace Actions {

// Says which actions may run now, and tells its listeners when that changes. Every action is
// enabled until the owner disables it.
class Enabler : public QObject
{
    Q_OBJECT
public:
    explicit Enabler(QObject* parent = nullptr);

    // Whether the action of that id (Action::Id) may run now.
    virtual bool isActionEnabled(int actionId) const;
    // enable(this) only when the answer for that id changes.
    void setActionEnabled(int actionId, bool enabled);

signals:
    void enable(const Vorn::Actions::Enabler* enabler);

private:
    QSet<int> m_Disabled;
};

} // namespace Actions
} // namespace Vorn
