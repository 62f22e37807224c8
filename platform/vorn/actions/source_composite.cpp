/*
 * Offers the intersection of its members' actions, worked out afresh on each getActions() call
 * rather than cached. Members are held through guarded pointers, and getSources() passes on just
 * those still alive. Each member's actionsChanged is relayed as this object's own, while a change
 * of membership goes through announce() unless the caller asked for silence.
 */
#include "vorn/actions/source_composite.h"

#include <algorithm>

namespace Vorn {
namespace Actions {

SourceComposite::SourceComposite(QObject* parent)
    : Source(parent)
{
}

QList<Source*> SourceComposite::getSources() const
{
    QList<Source*> sources;
    for (const QPointer<Source>& source : m_Sources) {
        if (source)
            sources.append(source.data());
    }
    return sources;
}

void SourceComposite::addSource(Source* source, bool notify)
{
    if (!source || source == this || m_Sources.contains(source))
        return;
    m_Sources.append(source);
    connect(source, &Source::actionsChanged, this, &SourceComposite::onMemberActionsChanged);
    connect(source, &QObject::destroyed, this, &SourceComposite::onMemberDestroyed);
    if (notify)
        announce();
}

void SourceComposite::removeSource(Source* source, bool notify)
{
    if (!source || !m_Sources.removeAll(source))
        return;
    source->disconnect(this);
    if (notify)
        announce();
}

void SourceComposite::setSources(const QList<Source*>& sources)
{
    // Order counts in this comparison, because the first member sets the order of the actions: the
    // same sources in another order are a change.
    if (getSources() == sources)
        return;
    // The old members are disconnected before addSource() connects the new ones; a source in both
    // lists would otherwise be connected twice and relay each change twice.
    for (Source* source : getSources())
        source->disconnect(this);
    m_Sources.clear();
    // Added silently, so that the whole replacement ends in the single announce() below.
    // addSource() also skips nulls and repeats in the list.
    for (Source* source : sources)
        addSource(source, false);
    announce();
}

void SourceComposite::clearSources()
{
    setSources({});
}

QList<ActionData> SourceComposite::getActions() const
{
    const QList<Source*> sources = getSources();
    if (sources.isEmpty())
        return {};
    QList<ActionData> actions = sources.first()->getActions();
    // Narrows the first member's list by one member at a time and stops once nothing is left. With
    // members offering A B C, then C A, then A, the list goes from A B C to A C to A.
    for (int i = 1; i < sources.size() && !actions.isEmpty(); ++i) {
        const QList<ActionData> offered = sources.at(i)->getActions();
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                          [&offered](const ActionData& data) { return !offered.contains(data); }),
            actions.end());
    }
    return actions;
}

void SourceComposite::onMemberActionsChanged()
{
    emit actionsChanged();
}

void SourceComposite::onMemberDestroyed()
{
    // Its guard is null by now; the set of actions changes with it.
    m_Sources.removeAll(QPointer<Source>());
    // Listeners hear of the smaller membership before sourceDestroyed, so a slot on either signal
    // finds the deleted member gone from getSources().
    announce();
    emit sourceDestroyed();
}

void SourceComposite::announce()
{
    emit sourcesChanged();
    emit actionsChanged();
}

} // namespace Actions
} // namespace Vorn
