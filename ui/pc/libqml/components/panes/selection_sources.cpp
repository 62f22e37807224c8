/*
 * Turns selection changes in separate lists into two sets of action sources. Each slot first
 * collects the sources behind the newly selected and deselected rows, then clears what must not
 * stay selected alongside them, and last hands the difference to a composite. The slots rely on
 * setLists having been called: until then every list is null and counts as empty, so a change just
 * empties a composite.
 */
#include "libqml/components/panes/selection_sources.h"

namespace QML {
namespace Panes {

SelectionSources::SelectionSources(
    const Vorn::Configuration::Config* config, const QString& ownIdentity, QObject* parent)
    : QObject(parent)
    , m_ContactSources(new Vorn::Actions::ContactSourceComposite(config, this))
    , m_ActiveSources(new Vorn::Actions::ActiveCommsSourceComposite(config, ownIdentity, this))
{
}

void SelectionSources::addContactSource(Vorn::Actions::Source* source)
{
    if (source)
        changeSources(m_ContactSources, {}, {source});
}

void SelectionSources::resetContactSources()
{
    m_ContactSources->clearSources();
}

void SelectionSources::resetActiveSources()
{
    m_ActiveSources->clearSources();
}

void SelectionSources::contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const SourceList added = collectSources(selected, Utils::SelectionHandlerBase::kContactObjectRole);
    SourceList removed = collectSources(deselected, Utils::SelectionHandlerBase::kContactObjectRole);
    // An emptied selection drops all contact sources, including any that addContactSource put
    // there and that no row's deselection would name.
    if (isEmpty(m_Lists.contacts)) {
        resetContactSources();
        return;
    }
    // Ctrl-clicks build a selection across the lists; a plain click starts over.
    if (!(m_Lists.contacts->lastModifiers() & Qt::ControlModifier)) {
        clearSelectionOf(m_Lists.active);
        resetActiveSources();
    }
    // The dialled number came from no row, so it is in no deselected range; it is added to the
    // removals by hand when a real contact is picked.
    if (m_Lists.dialledNumberContact)
        removed.append(m_Lists.dialledNumberContact.data());
    changeSources(m_ContactSources, removed, added);
}

void SelectionSources::activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const SourceList added = collectSources(selected, Utils::SelectionHandlerBase::kActiveSessionObjectRole);
    const SourceList removed = collectSources(deselected, Utils::SelectionHandlerBase::kActiveSessionObjectRole);
    if (isEmpty(m_Lists.active)) {
        resetActiveSources();
        return;
    }
    if (!(m_Lists.active->lastModifiers() & Qt::ControlModifier)) {
        clearSelectionOf(m_Lists.contacts);
        resetContactSources();
    }
    // History goes even with Ctrl held: only contacts and active communications combine.
    clearSelectionOf(m_Lists.history);
    changeSources(m_ActiveSources, removed, added);
}

void SelectionSources::timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const SourceList added = collectSources(selected, Utils::SelectionHandlerBase::kTimelineEntryObjectRole);
    const SourceList removed = collectSources(deselected, Utils::SelectionHandlerBase::kTimelineEntryObjectRole);
    if (isEmpty(m_Lists.history)) {
        resetContactSources();
        return;
    }
    clearSelectionOf(m_Lists.active);
    resetActiveSources();
    changeSources(m_ContactSources, removed, added);
}

void SelectionSources::roomsSelectionChanged(int)
{
    clearSelectionOf(m_Lists.active);
}

SelectionSources::SourceList SelectionSources::collectSources(const QItemSelection& selection, int role)
{
    SourceList sources;
    const QModelIndexList indexes = selection.indexes();
    for (const QModelIndex& index : indexes) {
        // Rows whose role holds no action source are skipped, so the result may be shorter than
        // the selection.
        if (auto* source = qobject_cast<Vorn::Actions::Source*>(index.data(role).value<QObject*>()))
            sources.append(source);
    }
    return sources;
}

void SelectionSources::changeSources(
    Vorn::Actions::SourceComposite* composite, const SourceList& removed, const SourceList& added)
{
    // Works on a copy and sets it once. With A and B present, A removed, and B and C added, the
    // composite gets B and C, with B listed once.
    SourceList sources = composite->getSources();
    for (Vorn::Actions::Source* source : removed)
        sources.removeAll(source);
    for (Vorn::Actions::Source* source : added) {
        if (!sources.contains(source))
            sources.append(source);
    }
    composite->setSources(sources);
}

void SelectionSources::clearSelectionOf(Utils::SelectionHandlerBase* handler)
{
    if (handler)
        handler->clearSelection();
}

bool SelectionSources::isEmpty(const Utils::SelectionHandlerBase* handler)
{
    // A missing or deleted list counts as empty, so callers may use the handler once this returns
    // false.
    return !handler || handler->selection().isEmpty();
}

} // namespace Panes
} // namespace QML
