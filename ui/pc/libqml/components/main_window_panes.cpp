#include "libqml/components/main_window_panes.h"

#include "Utils/active_selection_handler.h"
#include "Utils/contact_selection_handler.h"
#include "Utils/timeline_selection_handler.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/selection_handler.h"
#include "vorn/utils/phone_number_parser.h"
#include "zu/core/logging/logging.h"

#include <QSortFilterProxyModel>

namespace QML {

namespace {
const QString kContactsView = QStringLiteral("contactsView");
const QString kDirectoryView = QStringLiteral("directoryView");
const QString kRoomsView = QStringLiteral("roomsView");
const QString kHistoryView = QStringLiteral("historyView");
const QString kDialpadView = QStringLiteral("dialpadView");
} // namespace

MainWindowPanes::MainWindowPanes(const Models& models, QObject* parent)
    : QObject(parent)
    , m_Models(models)
    , m_ContactSources(models.contactSources ? models.contactSources.data()
                                             : new Vorn::Actions::ContactSourceComposite(nullptr, this))
    , m_ActiveSources(models.activeSources ? models.activeSources.data()
                                           : new Vorn::Actions::ActiveCommsSourceComposite(nullptr, QString(), this))
{
}

bool MainWindowPanes::isSearching() const
{
    const QAbstractItemModel* shown = m_Models.contactListModel ? m_Models.contactListModel->sourceModel() : nullptr;
    return shown
        && (shown == m_Models.ownSearchProxy.data()
            || (m_Models.directoryGroups && shown == m_Models.directoryGroups.data()));
}

QList<Vorn::Actions::Source*> MainWindowPanes::contactSources() const
{
    return m_ContactSources ? m_ContactSources->getSources() : QList<Vorn::Actions::Source*>();
}

QList<Vorn::Actions::Source*> MainWindowPanes::activeSources() const
{
    return m_ActiveSources ? m_ActiveSources->getSources() : QList<Vorn::Actions::Source*>();
}

void MainWindowPanes::searchTextChanged(const QString& text, bool clearSelection)
{
    m_SearchText = text;
    emit searchTextUpdated();
    emit hideContactMouseOver();

    if (m_CurrentView == kRoomsView) {
        if (m_Models.chatRoomsFilter)
            m_Models.chatRoomsFilter->setFilterFixedString(text);
        return;
    }
    if (clearSelection)
        clearSelectionOf(m_Models.contactSelection);

    if (m_Models.dialledNumberContact) {
        m_Models.dialledNumberContact->setPropertyValue(
            kDialledAddressProperty, Vorn::Utils::PhoneNumberParser::getCallableAddress(text));
        changeSources(m_ContactSources, {}, {m_Models.dialledNumberContact.data()});
    }

    // Typed text is looked for as it stands: "+49 (30)" or "a.b*" are no patterns.
    if (m_Models.ownContactsFilter)
        m_Models.ownContactsFilter->setSearchText(text);
    if (m_Models.directoryProxy)
        m_Models.directoryProxy->setSearchText(text);

    QAbstractItemModel* source = chooseContactListSource();
    if (m_Models.contactListModel && source && m_Models.contactListModel->sourceModel() != source) {
        m_Models.contactListModel->setSourceModel(source);
        emit searchingChanged();
    }
}

void MainWindowPanes::dialpadTextChanged(const QString& text)
{
    m_DialpadText = text;
    if (!m_Models.dialledNumberContact)
        return;
    const QString number = Vorn::Utils::PhoneNumberParser::normalizePhoneNumber(text);
    m_Models.dialledNumberContact->setPropertyValue(
        kDialledAddressProperty, Vorn::Utils::PhoneNumberParser::isValidPhoneNumber(number) ? number : QString());
    if (!text.isEmpty()) {
        changeSources(m_ContactSources, {}, {m_Models.dialledNumberContact.data()});
    }
}

QAbstractItemModel* MainWindowPanes::chooseContactListSource() const
{
    const bool directoryShown = m_CurrentView == kDirectoryView && m_Models.directoryGroups;
    if (m_SearchText.isEmpty() && !directoryShown)
        return m_Models.contactsProxy;
    if (m_CurrentView == kContactsView)
        return m_Models.ownSearchProxy;
    if (directoryShown)
        return m_Models.directoryGroups;
    ZU_LOG_ERROR << "Activeview error: " << m_CurrentView;
    return m_Models.ownSearchProxy;
}

void MainWindowPanes::setCurrentView(const QString& view)
{
    clearSelectionOf(m_Models.contactSelection);
    clearSelectionOf(m_Models.timelineSelection);
    resetContactSources();
    m_CurrentView = view;
    emit currentViewChanged();

    if (view == kDialpadView) {
        dialpadTextChanged(m_DialpadText);
        emit dialpadTextRestored(m_DialpadText);
        return;
    }
    if (view == kHistoryView)
        return;
    if (view == kContactsView) {
        if (m_Models.ownSearchProxy)
            m_Models.ownSearchProxy->updatePrimarySortField();
        if (m_Models.contactsProxy)
            m_Models.contactsProxy->updatePrimarySortField();
    } else if (view == kDirectoryView && m_Models.directoryProxy) {
        m_Models.directoryProxy->updatePrimarySortField();
    }
    searchTextChanged(m_SearchText, false);
}

void MainWindowPanes::moveSelection(bool up, bool contact, bool timeline)
{
    Utils::SelectionHandlerBase* handler = nullptr;
    if (contact)
        handler = m_Models.contactSelection;
    else if (timeline)
        handler = m_Models.timelineSelection;
    else
        handler = m_Models.activeSelection;
    if (handler)
        handler->moveSelection(up);
}

void MainWindowPanes::contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const SourceList added = collectSources(selected, Utils::SelectionHandlerBase::kContactObjectRole);
    SourceList removed = collectSources(deselected, Utils::SelectionHandlerBase::kContactObjectRole);
    if (!m_Models.contactSelection || m_Models.contactSelection->selection().isEmpty()) {
        resetContactSources();
        return;
    }
    // Ctrl-clicks build a selection across the lists; a plain click starts over.
    if (!(m_Models.contactSelection->lastModifiers() & Qt::ControlModifier)) {
        clearSelectionOf(m_Models.activeSelection);
        resetActiveSources();
    }
    if (m_Models.dialledNumberContact)
        removed.append(m_Models.dialledNumberContact.data());
    changeSources(m_ContactSources, removed, added);
}

void MainWindowPanes::activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const SourceList added = collectSources(selected, Utils::SelectionHandlerBase::kActiveSessionObjectRole);
    const SourceList removed = collectSources(deselected, Utils::SelectionHandlerBase::kActiveSessionObjectRole);
    if (!m_Models.activeSelection || m_Models.activeSelection->selection().isEmpty()) {
        resetActiveSources();
        return;
    }
    if (!(m_Models.activeSelection->lastModifiers() & Qt::ControlModifier)) {
        clearSelectionOf(m_Models.contactSelection);
        resetContactSources();
    }
    clearSelectionOf(m_Models.timelineSelection);
    changeSources(m_ActiveSources, removed, added);
}

void MainWindowPanes::timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const SourceList added = collectSources(selected, Utils::SelectionHandlerBase::kTimelineEntryObjectRole);
    const SourceList removed = collectSources(deselected, Utils::SelectionHandlerBase::kTimelineEntryObjectRole);
    if (!m_Models.timelineSelection || m_Models.timelineSelection->selection().isEmpty()) {
        resetContactSources();
        return;
    }
    clearSelectionOf(m_Models.activeSelection);
    resetActiveSources();
    changeSources(m_ContactSources, removed, added);
}

void MainWindowPanes::roomsSelectionChanged(int)
{
    clearSelectionOf(m_Models.activeSelection);
}

MainWindowPanes::SourceList MainWindowPanes::collectSources(const QItemSelection& selection, int role)
{
    SourceList sources;
    const QModelIndexList indexes = selection.indexes();
    for (const QModelIndex& index : indexes) {
        if (auto* source = qobject_cast<Vorn::Actions::Source*>(index.data(role).value<QObject*>()))
            sources.append(source);
    }
    return sources;
}

void MainWindowPanes::changeSources(
    Vorn::Actions::SourceComposite* composite, const SourceList& removed, const SourceList& added)
{
    if (!composite)
        return;
    SourceList sources = composite->getSources();
    for (Vorn::Actions::Source* source : removed)
        sources.removeAll(source);
    for (Vorn::Actions::Source* source : added) {
        if (!sources.contains(source))
            sources.append(source);
    }
    composite->setSources(sources);
}

void MainWindowPanes::clearSelectionOf(Utils::SelectionHandlerBase* handler)
{
    if (handler)
        handler->clearSelection();
}

void MainWindowPanes::resetContactSources()
{
    if (m_ContactSources)
        m_ContactSources->clearSources();
}

void MainWindowPanes::resetActiveSources()
{
    if (m_ActiveSources)
        m_ActiveSources->clearSources();
}

} // namespace QML
