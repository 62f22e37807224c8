#pragma once

#include "vorn/actions/action_data.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include <functional>

class QAction;

namespace Vorn {
namespace Actions {

class Action;
class Source;

// The platform actions that one caller may offer for one action source.
//
// It holds one Action per accepted id, in accepted order, that the source lists in getActions()
// and the session offers (the ids its factory offered when it created this provider). The set is
// worked out again by setAcceptedActions() and setActionSource(); without a source it is empty.
// As a list model it has one row per held action, whose ActionRole ("action") is the Action; the
// model is reset whenever the set is worked out again, and the old actions are deleted later, so
// that views let go of them first.
//
// A linked QAction is enabled exactly while the provider holds an enabled action of the id it is
// linked to; this is applied when it is linked, each time the set is worked out and when the
// action's enabled state changes. The link carries that state only: what a click on the QAction
// does is up to whoever connects its triggered(), so that an entry with a receiver of its own does
// not also carry out the platform action. Triggering a held action (trigger(id), or the Action
// itself) emits actionTriggered() with that action's data and the source; when the provider holds
// no such action or it is disabled, nothing is emitted. Receivers may delete the provider from
// inside the signal.
//
// An action that needs the user's consent (see Action) asks for it with actionConfirmationRequired();
// whoever asks the user answers through the action's trigger() or reject().
//
// The set is also worked out when the source announces actionsChanged(); then the held actions
// (and the model) stay as they are while the ids stay the same. The default action (Call unless
// set otherwise) is what a double click or Enter triggers; where the session does not offer it (no
// calls under the XMPP configuration), the first of Call, Call from Phone, Video Call and Chat that
// the session offers takes its place, so that a double click still reaches the contact.
class Provider : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        ActionRole = 346,
    };

    // Made by ActionsProviderFactory::createActionsProvider.
    Provider(const QList<int>& offeredIds, QObject* parent);

    // The flag is accepted for the callers; this layer gives it no meaning.
    void setAcceptedActions(const QList<int>& ids, bool flag);
    void setActionSource(Source* source);
    Source* getActionSource() const;
    // The held action of that id, or null.
    Action* getActionById(int id) const;
    // The same for QML: the Action, or undefined.
    Q_INVOKABLE QVariant getActionAsVariant(int id) const;

    void setDefaultAction(int id) { m_DefaultAction = id; }
    // The default action as the session's offer allows (see above).
    int getDefaultAction() const;
    // Triggers the held action of that id; false when it is not held or disabled.
    bool trigger(int id);
    // The same with the action's sub-action at that index (its data is what actionTriggered
    // carries); false also for an index it does not have.
    bool triggerSubAction(int id, int index);
    // Triggers the held default action; false when it is not held or disabled.
    Q_INVOKABLE bool triggerDefaultAction();

    // Whether a trigger of that id must be confirmed first; asked at each trigger of a held action.
    void setConfirmationQuery(std::function<bool(int id)> query) { m_ConfirmationQuery = std::move(query); }

    // Links the QAction's enabled state to the action of that id (see above); the link stays while
    // both live, and linking the same pair twice adds nothing.
    void linkQAction(QAction* action, int id);
    // The QActions linked to an id, in the order they were linked.
    QList<QAction*> getLinkedQActions(int id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void actionTriggered(Vorn::Actions::ActionData& data, Vorn::Actions::Source& source);
    void actionConfirmationRequired(Vorn::Actions::Action& action);

private:
    struct Link
    {
        QPointer<QAction> action;
        int id;
    };

    void rebuildActions(bool keepSameSet = false);
    void applyEnabled(const Link& link) const;
    void applyEnabled(int id) const;
    void onTriggered(int id, int subAction = -1);

    QList<int> m_Offered;
    QList<int> m_Accepted;
    QPointer<Source> m_Source;
    int m_DefaultAction = 4; // Call
    QList<Action*> m_Actions;
    QList<Link> m_Links;
    std::function<bool(int)> m_ConfirmationQuery;
};

} // namespace Actions
} // namespace Vorn
