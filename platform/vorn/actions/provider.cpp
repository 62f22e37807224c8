#include "vorn/actions/provider.h"

#include "vorn/actions/action.h"
#include "vorn/actions/source.h"

#include <QAction>

#include <algorithm>

namespace Vorn {
namespace Actions {

Provider::Provider(const QList<int>& offeredIds, QObject* parent)
    : QObject(parent)
    , m_Offered(offeredIds)
{
}

void Provider::setAcceptedActions(const QList<int>& ids, bool /*flag*/)
{
    m_Accepted = ids;
    rebuildActions();
}

void Provider::setActionSource(Source* source)
{
    m_Source = source;
    rebuildActions();
}

Action* Provider::getActionById(int id) const
{
    for (Action* action : m_Actions)
        if (action->getId() == id)
            return action;
    return nullptr;
}

void Provider::linkQAction(QAction* action, int id)
{
    if (!action)
        return;
    m_Links.erase(
        std::remove_if(m_Links.begin(), m_Links.end(), [](const Link& link) { return !link.action; }), m_Links.end());
    for (const Link& link : qAsConst(m_Links))
        if (link.action == action && link.id == id)
            return;
    m_Links.append({action, id});
    connect(action, &QAction::triggered, this, [this, id] { onLinkedTriggered(id); });
    applyEnabled(m_Links.last());
}

QList<QAction*> Provider::getLinkedQActions(int id) const
{
    QList<QAction*> result;
    for (const Link& link : m_Links)
        if (link.id == id && link.action)
            result.append(link.action);
    return result;
}

void Provider::rebuildActions()
{
    qDeleteAll(m_Actions);
    m_Actions.clear();
    if (m_Source) {
        const QList<ActionData> listed = m_Source->getActions();
        for (int id : qAsConst(m_Accepted)) {
            if (!m_Offered.contains(id) || getActionById(id))
                continue;
            for (const ActionData& data : listed) {
                if (data.getId() == id) {
                    m_Actions.append(new Action(data, this));
                    break;
                }
            }
        }
    }
    for (const Link& link : qAsConst(m_Links))
        applyEnabled(link);
}

void Provider::applyEnabled(const Link& link) const
{
    if (link.action)
        link.action->setEnabled(getActionById(link.id) != nullptr);
}

void Provider::onLinkedTriggered(int id)
{
    Action* action = getActionById(id);
    if (!action || !m_Source)
        return;
    // A copy, because a receiver may delete this provider and its actions.
    ActionData data = action->getActionData();
    emit actionTriggered(data, *m_Source);
}

} // namespace Actions
} // namespace Vorn
