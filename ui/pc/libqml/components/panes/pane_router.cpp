/*
 * Holds the current pane and the search text, which together decide the contact list. Every search
 * edit passes through searchTextChanged(), which hands the text to the controllers first and picks
 * the list last. A change of pane clears the selections, stores the new pane and then replays the
 * kept text or dial pad number, so that both apply to the new pane.
 */
#include "libqml/components/panes/pane_router.h"

#include "Utils/search/search_manager.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "zu/core/logging/logging.h"

namespace QML {
namespace Panes {

PaneRouter::PaneRouter(const Controllers& controllers, QObject* parent)
    : QObject(parent)
    , m_Panes(controllers)
{
    if (m_Panes.contacts)
        ZU_CONNECT(m_Panes.contacts, &ContactsPane::searchingChanged, this, &PaneRouter::searchingChanged);
}

void PaneRouter::setSearchManager(Utils::Search::SearchManager* manager)
{
    m_SearchManager = manager;
}

bool PaneRouter::isSearching() const
{
    return m_Panes.contacts && m_Panes.contacts->isSearching();
}

void PaneRouter::searchTextChanged(const QString& text, bool clearSelection)
{
    m_SearchText = text;
    emit searchTextUpdated();
    emit hideContactMouseOver();

    // In the rooms pane the text filters rooms only. It is still kept in m_SearchText, so moving
    // on to the contacts pane applies it there.
    if (m_Pane == Pane::RoomsView) {
        if (m_Panes.rooms)
            m_Panes.rooms->setSearchText(text);
        return;
    }
    if (clearSelection && m_Panes.contacts)
        m_Panes.contacts->clearSelection();
    if (m_Panes.dialpad) {
        m_Panes.dialpad->setSearchText(text);
        addDialledNumberSource();
    }
    if (m_Panes.contacts)
        m_Panes.contacts->setSearchText(text);
    if (m_SearchManager)
        m_SearchManager->search(text);
    if (m_Panes.directory)
        m_Panes.directory->setSearchText(text);
    // chooseContactList() uses the contacts controller unchecked, so this test must stay in front
    // of it.
    if (m_Panes.contacts)
        m_Panes.contacts->showList(chooseContactList());
}

QAbstractItemModel* PaneRouter::chooseContactList() const
{
    QAbstractItemModel* directory = m_Panes.directory ? m_Panes.directory->directoryGroups() : nullptr;
    // The directory keeps its own list even for empty text. With "ann" typed, the contacts pane
    // gets the user's matches and the directory pane the directory group; a directory pane without
    // a model logs the error and falls back to the user's matches.
    const bool directoryShown = m_Pane == Pane::DirectoryView && directory;
    if (m_SearchText.isEmpty() && !directoryShown)
        return m_Panes.contacts->contactsProxy();
    if (m_Pane == Pane::ContactsView)
        return m_Panes.contacts->ownSearchProxy();
    if (directoryShown)
        return directory;
    ZU_LOG_ERROR << "Activeview error: " << currentView();
    return m_Panes.contacts->ownSearchProxy();
}

void PaneRouter::dialpadTextChanged(const QString& text)
{
    // The text is set even when empty, which clears the dialled address; only the adding of the
    // contact source is skipped then.
    if (m_Panes.dialpad && m_Panes.dialpad->setDialpadText(text) && !text.isEmpty())
        addDialledNumberSource();
}

void PaneRouter::addDialledNumberSource()
{
    if (m_Panes.sources && m_Panes.dialpad)
        m_Panes.sources->addContactSource(m_Panes.dialpad->dialledNumberContact());
}

void PaneRouter::setCurrentPane(Pane pane)
{
    if (m_Panes.contacts)
        m_Panes.contacts->clearSelection();
    if (m_Panes.history)
        m_Panes.history->clearSelection();
    // Comes before the branches below, because they may add the dialled number as a source again.
    if (m_Panes.sources)
        m_Panes.sources->resetContactSources();
    m_Pane = pane;
    emit currentViewChanged();

    // The dial pad takes the room of the active communications.
    if (m_Panes.activeComms)
        m_Panes.activeComms->followPane(pane);
    if (pane == Pane::DialpadView) {
        const QString text = m_Panes.dialpad ? m_Panes.dialpad->dialpadText() : QString();
        // The text is unchanged, but the search field may have overwritten the shared contact's
        // address since, so it is written again from the dial pad's number.
        dialpadTextChanged(text);
        emit dialpadTextRestored(text);
    } else if (pane != Pane::HistoryView) {
        sortListsOf(pane);
        // Passes false because the contact selection was already cleared above. The new m_Pane
        // must be set by now, as it decides where the text goes.
        searchTextChanged(m_SearchText, false);
    }
    if (m_Panes.history)
        m_Panes.history->followPane(pane);
    emit selectActiveSession();
}

void PaneRouter::sortListsOf(Pane pane)
{
    if (pane == Pane::ContactsView && m_Panes.contacts)
        m_Panes.contacts->updatePrimarySortField();
    else if (pane == Pane::DirectoryView && m_Panes.directory)
        m_Panes.directory->updatePrimarySortField();
}

bool PaneRouter::moveSelection(bool up, bool contact, bool timeline)
{
    Utils::SelectionHandlerBase* handler = nullptr;
    // The contact flag wins over timeline and is true by default, so a step in the history needs
    // contact to be false. A missing controller gives a null handler and the result false.
    if (contact)
        handler = m_Panes.contacts ? m_Panes.contacts->selectionHandler() : nullptr;
    else if (timeline)
        handler = m_Panes.history ? m_Panes.history->timelineSelectionHandler() : nullptr;
    else
        handler = m_Panes.activeComms ? m_Panes.activeComms->activeSelectionHandler() : nullptr;
    return handler && handler->moveSelection(up);
}

} // namespace Panes
} // namespace QML
