/*
 * Builds a chain from the timeline through a type filter to a selectable list, and acts on the
 * entries selected there. Session signals feed the timeline directly, without passing through the
 * pane. Deletion takes two steps: the question box stores the ids of the selected entries, and
 * accepting it hands those ids to the timeline one by one. Leaving the calls, by another filter or
 * another pane, stamps the visit time and clears the missed calls.
 */
#include "libqml/components/panes/history_pane.h"

#include "Dialogs/message_window.h"
#include "Utils/history/timeline_ui_helper.h"
#include "libqml/components/panes/selectable_list.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>
#include <QItemSelectionModel>

namespace QML {
namespace Panes {

namespace {
// SelectionHandler item type of history rows.
constexpr int HistoryItems = 4;
} // namespace

HistoryPane::HistoryPane(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
    Vorn::Databases::Comms* commsDatabase, const QList<Vorn::History::Record>& records,
    Vorn::Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
{
    m_Timeline = new Vorn::Models::Timeline(contacts, commsDatabase, records, requests, this);
    // Has to come before the list model is built, because this call creates m_Filter, which is
    // still null here.
    applyFilter(m_FilterType);
    m_ListModel = createSelectableList(m_Filter, HistoryItems, this);
    m_Selection = new Utils::TimelineSelectionHandler(m_ListModel, m_ListModel->selectionModel(), this);
}

QItemSelectionModel* HistoryPane::selectionModel() const
{
    return m_Selection->selectionModel();
}

void HistoryPane::setTimelineFilter(int type)
{
    // Compares the new type with the old one, so it must run before m_FilterType is overwritten.
    // Going from Call to another type marks the logs visited; choosing Call while it is already
    // chosen only asks for the logs again.
    if (type == Vorn::Models::TimelineFilter::Call)
        emit fetchCallLogs();
    else if (m_FilterType == Vorn::Models::TimelineFilter::Call)
        markCallLogsVisited();
    m_FilterType = type;
    emit filterTypeChanged();
    applyFilter(type);
}

void HistoryPane::followPane(Pane pane)
{
    // Leaving the history pane does not change the filter, so with the calls tab chosen each later
    // move between other panes stamps the visit time again.
    if (pane != Pane::HistoryView && m_FilterType == Vorn::Models::TimelineFilter::Call)
        markCallLogsVisited();
}

void HistoryPane::clearSelection()
{
    m_Selection->clearSelection();
}

Dialogs::MessageWindow* HistoryPane::askToDeleteSelection(bool alwaysOnTop)
{
    const QList<QObject*> selection = m_Selection->selection();
    if (selection.isEmpty())
        return nullptr;
    QStringList ids;
    for (QObject* object : selection) {
        if (auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(object))
            ids.append(entry->getEntryId());
    }
    const QString text = selection.size() < 2 ? tr("Are you sure you want to delete this message?")
                                              : tr("Are you sure you want to delete these messages?");
    // Not blocking: the session may end while the question is open; the ids are what it deletes.
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(
        tr("Confirm Deletion"), text, alwaysOnTop, QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    // Stored on the box so that a selection changed while the question is open has no effect on
    // what is deleted.
    box->setProperty("entryIds", ids);
    ZU_CONNECT(this, &QObject::destroyed, box, &QWidget::close);
    return box;
}

void HistoryPane::deleteVoiceMails(const QStringList& ids)
{
    for (const QString& id : ids)
        m_Timeline->deleteVoiceMail(id);
}

void HistoryPane::deleteSelectedVoiceMails(bool alwaysOnTop)
{
    // With the pane as context object, the connection ends when the pane is destroyed, and the
    // captured pointer is not used after that.
    if (Dialogs::MessageWindow* box = askToDeleteSelection(alwaysOnTop))
        ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, [this, box] { deleteVoiceMailsOf(box); });
}

void HistoryPane::deleteVoiceMailsOf(const QObject* question)
{
    if (qobject_cast<const Dialogs::MessageWindow*>(question))
        deleteVoiceMails(question->property("entryIds").toStringList());
}

void HistoryPane::deleteVoiceMailsOnKey(int key, bool alwaysOnTop)
{
    if (key == Qt::Key_Delete)
        deleteSelectedVoiceMails(alwaysOnTop);
}

void HistoryPane::followSession(Vorn::Sessions::SessionManagerBase* session)
{
    if (!session)
        return;
    using Vorn::Models::Timeline;
    using Vorn::Sessions::SessionManagerBase;
    // The timeline, not the pane, is the receiver, so these connections go on working for a
    // timeline handed out by releaseTimeline() after the pane is destroyed.
    ZU_CONNECT(session, &SessionManagerBase::historyRecordAdded, m_Timeline, &Timeline::addRecord);
    ZU_CONNECT(session, &SessionManagerBase::historyRecordChanged, m_Timeline, &Timeline::changeRecord);
    ZU_CONNECT(session, &SessionManagerBase::historyRecordRemoved, m_Timeline, &Timeline::removeRecord);
    ZU_CONNECT(session, &SessionManagerBase::reconnectingFinished, m_Timeline, &Timeline::reloadFailed);
    m_Timeline->followCalls(session->getCallController());
}

Vorn::Models::Timeline* HistoryPane::releaseTimeline()
{
    // Without a parent the timeline is no longer deleted with the pane, and the caller has to
    // delete it. It must outlive the pane, which goes on using its plain pointer unchecked.
    m_Timeline->setParent(nullptr);
    return m_Timeline;
}

void HistoryPane::enableVoiceMailNotices()
{
    if (!m_VoiceMailNotices)
        m_VoiceMailNotices = new Utils::TimelineUiHelper(this);
}

void HistoryPane::showDeleteFailed(bool alwaysOnTop)
{
    if (m_VoiceMailNotices)
        m_VoiceMailNotices->showDeleteFailed(alwaysOnTop);
}

void HistoryPane::showReadStateFailed(bool alwaysOnTop)
{
    if (m_VoiceMailNotices)
        m_VoiceMailNotices->showReadStateFailed(alwaysOnTop);
}

void HistoryPane::applyFilter(int type)
{
    // Created once and then reused: the list model and the selection are built on this object, so
    // a new filter type must not replace it.
    if (!m_Filter)
        m_Filter = new Vorn::Models::TimelineFilter(this);
    m_Filter->resetFilter(type);
    m_Filter->setSourceModel(m_Timeline);
}

void HistoryPane::markCallLogsVisited()
{
    m_Timeline->setLastCallLogsVisitedTime(QDateTime::currentDateTime());
    m_Timeline->clearMissedCalls();
}

} // namespace Panes
} // namespace QML
