/*
 * Crosses three lists into the held Action objects: the ids the caller accepts, the ids offered at
 * construction and what the source lists. setAcceptedActions(), setActionSource() and the source's
 * own signals all lead to rebuildActions(), which also refreshes the linked QActions. Triggers run
 * the other way: trigger() fires the held Action, whose triggered signal comes back to
 * onTriggered(), which emits actionTriggered(). Nothing is held until both accepted ids and a
 * source are set, in either order.
 */
#include "vorn/actions/provider.h"

#include "vorn/actions/action.h"
#include "vorn/actions/source.h"

#include <QAction>

#include <algorithm>

namespace Vorn {
namespace Actions {

Provider::Provider(const QList<int>& offeredIds, QObject* parent)
    : QAbstractListModel(parent)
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
    // Drops both connections made below, so that a former source can no longer cause a rebuild
    // here.
    if (m_Source)
        m_Source->disconnect(this);
    m_Source = source;
    if (source) {
        connect(source, &Source::actionsChanged, this, [this] { rebuildActions(true); });
        // QPointer is already null when destroyed is emitted, so this rebuild finds no source and
        // empties the set.
        connect(source, &QObject::destroyed, this, [this] { rebuildActions(); });
    }
    rebuildActions();
}

Source* Provider::getActionSource() const
{
    return m_Source;
}

QVariant Provider::getActionAsVariant(int id) const
{
    Action* action = getActionById(id);
    return action ? QVariant::fromValue<QObject*>(action) : QVariant();
}

bool Provider::trigger(int id)
{
    Action* action = getActionById(id);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

int Provider::getDefaultAction() const
{
    // Only the offer is checked, not the held set: the id returned may have no held action, and
    // triggerDefaultAction() then returns false.
    if (m_Offered.contains(m_DefaultAction))
        return m_DefaultAction;
    for (int id : {Action::Call, Action::CallFromPhone, Action::VideoCall, Action::Chat}) {
        if (m_Offered.contains(id))
            return id;
    }
    return Action::NoAction;
}

bool Provider::triggerDefaultAction()
{
    return trigger(getDefaultAction());
}

bool Provider::triggerSubAction(int id, int index)
{
    Action* action = getActionById(id);
    // The test for a negative index must precede the cast, which would turn -1 into a huge
    // unsigned value.
    if (!action || !action->isEnabled() || index < 0 || size_t(index) >= action->getActionData().getSubActions().size())
        return false;
    onTriggered(id, index);
    return true;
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
    // Links whose QAction has been deleted hold a null pointer; they are swept out here, and
    // skipped elsewhere until then.
    m_Links.erase(
        std::remove_if(m_Links.begin(), m_Links.end(), [](const Link& link) { return !link.action; }), m_Links.end());
    for (const Link& link : qAsConst(m_Links))
        if (link.action == action && link.id == id)
            return;
    m_Links.append({action, id});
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

int Provider::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Actions.size();
}

QVariant Provider::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != ActionRole)
        return QVariant();
    return QVariant::fromValue<QObject*>(m_Actions.at(index.row()));
}

QHash<int, QByteArray> Provider::roleNames() const
{
    return {{ActionRole, "action"}};
}

void Provider::rebuildActions(bool keepSameSet)
{
    QList<Action*> actions;
    if (m_Source) {
        const QList<ActionData> listed = m_Source->getActions();
        // The outer loop runs over the accepted ids, which gives the rows their order. An id
        // accepted twice is held once, and the first matching entry of the source wins: accepted
        // {4, 7, 4} with both offered and listed gives 4, 7.
        for (int id : qAsConst(m_Accepted)) {
            const bool held
                = std::any_of(actions.cbegin(), actions.cend(), [id](Action* a) { return a->getId() == id; });
            if (!m_Offered.contains(id) || held)
                continue;
            for (const ActionData& data : listed) {
                if (data.getId() == id) {
                    actions.append(new Action(data, this));
                    break;
                }
            }
        }
    }
    // The source changed but offers the same ids: keep the held actions, so that views and
    // triggers keep theirs (a dialled number changes its contact on every key).
    const bool same = keepSameSet && actions.size() == m_Actions.size()
        && std::equal(actions.cbegin(), actions.cend(), m_Actions.cbegin(),
            [](const Action* a, const Action* b) { return a->getId() == b->getId(); });
    if (same) {
        for (int i = 0; i < actions.size(); ++i)
            m_Actions.at(i)->updateActionData(actions.at(i)->getActionData());
        // The new actions served only for comparison and are not yet connected to anything, so
        // they can be deleted at once.
        qDeleteAll(actions);
        for (const Link& link : qAsConst(m_Links))
            applyEnabled(link);
        return;
    }
    // The lambdas capture the id, not the data, so onTriggered() reads whatever data the held
    // action has at that moment.
    for (Action* action : qAsConst(actions)) {
        const int id = action->getId();
        connect(action, &Action::triggered, this, [this, id] { onTriggered(id); });
        connect(action, &Action::enabledChanged, this, [this, id] { applyEnabled(id); });
        connect(
            action, &Action::confirmationRequired, this, [this, action] { emit actionConfirmationRequired(*action); });
        action->setConfirmationQuery([this, id] { return m_ConfirmationQuery && m_ConfirmationQuery(id); });
    }
    beginResetModel();
    const QList<Action*> old = m_Actions;
    m_Actions = actions;
    endResetModel();
    // Disconnected first, because an old action lives on until the event loop deletes it and must
    // not trigger through this provider meanwhile.
    for (Action* action : old) {
        action->disconnect(this);
        action->deleteLater();
    }
    for (const Link& link : qAsConst(m_Links))
        applyEnabled(link);
}

void Provider::applyEnabled(const Link& link) const
{
    if (!link.action)
        return;
    const Action* action = getActionById(link.id);
    // An id without a held action disables its QAction, so links survive a rebuild that drops the
    // action and revive when it returns.
    link.action->setEnabled(action && action->isEnabled());
}

void Provider::applyEnabled(int id) const
{
    for (const Link& link : m_Links)
        if (link.id == id)
            applyEnabled(link);
}

// A negative subAction, the default, sends the action's own data; 0 or more selects that
// sub-action, whose range triggerSubAction() has already checked.
void Provider::onTriggered(int id, int subAction)
{
    Action* action = getActionById(id);
    if (!action || !action->isEnabled() || !m_Source)
        return;
    // A copy, because a receiver may delete this provider and its actions.
    ActionData data = subAction < 0 ? action->getActionData() : action->getActionData().getSubActions().at(subAction);
    emit actionTriggered(data, *m_Source);
}

} // namespace Actions
} // namespace Vorn
