#pragma once

#include "vorn/actions/source.h"

#include <QList>
#include <QPointer>

namespace Vorn {
namespace Actions {

// Several sources taken together, as a selection of rows makes them: the actions are those that
// every member offers, in the order of the first member. A member that is deleted leaves it.
class SourceComposite : public Source
{
    Q_OBJECT
public:
    explicit SourceComposite(QObject* parent = nullptr);

    QList<Source*> getSources() const;
    bool isEmpty() const { return getSources().isEmpty(); }

    // Each source is held once. With notify false the change is not announced, for a caller that
    // makes several changes and announces them itself through sourcesChanged().
    void addSource(Source* source, bool notify = true);
    void removeSource(Source* source, bool notify = true);
    void setSources(const QList<Source*>& sources);
    void clearSources();

    QList<ActionData> getActions() const override;

signals:
    void sourcesChanged();
    // A member was deleted (it has already left); menus about the selection close on it.
    void sourceDestroyed();

private:
    void onMemberActionsChanged();
    void onMemberDestroyed();
    void announce();

    QList<QPointer<Source>> m_Sources;
};

} // namespace Actions
} // namespace Vorn
