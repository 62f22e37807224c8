#pragma once

#include "Utils/selection/timeline_selection_handler.h"
#include "libqml/components/panes/pane_name.h"
#include "vorn/backend/history/record.h"
#include "vorn/models/selection_handler.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>

class QItemSelectionModel;

namespace Dialogs {
class MessageWindow;
}
namespace Utils {
class TimelineUiHelper;
}
namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Databases {
class Comms;
}
namespace Requests {
class RequestChannel;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {
namespace Panes {

// The history pane: the timeline of chats, calls and voice mail, the filter of the history tab
// chosen, the list QML shows and its selection. Leaving the calls, by tab or by pane, marks the
// call logs visited. Voice mail is deleted after a question that carries the entries' ids; the
// service's refusals show a box once voice mail is configured.
class HistoryPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Vorn::Models::Timeline* timelineModel READ timeline CONSTANT)
    Q_PROPERTY(Vorn::Models::SelectionHandler* proxyTimelineModel READ historyListModel CONSTANT)
    Q_PROPERTY(Utils::TimelineSelectionHandler* timelineSelectionHandler READ timelineSelectionHandler CONSTANT)
    Q_PROPERTY(Vorn::Models::TimelineFilter::Type filterType READ filterType NOTIFY filterTypeChanged)

public:
    // commsDatabase (may be null) keeps the timeline between sessions; requests (may be null) is
    // how the timeline asks the service.
    HistoryPane(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Databases::Comms* commsDatabase, const QList<Vorn::History::Record>& records,
        Vorn::Requests::RequestChannel* requests, QObject* parent);

    Vorn::Models::Timeline* timeline() const { return m_Timeline; }
    Vorn::Models::TimelineFilter* historyFilter() const { return m_Filter; }
    Vorn::Models::SelectionHandler* historyListModel() const { return m_ListModel; }
    Utils::TimelineSelectionHandler* timelineSelectionHandler() const { return m_Selection; }
    QItemSelectionModel* selectionModel() const;
    Vorn::Models::TimelineFilter::Type filterType() const { return Vorn::Models::TimelineFilter::Type(m_FilterType); }
    // The boxes that tell of the service's refusals; null until voice mail is configured.
    Utils::TimelineUiHelper* voiceMailNotices() const { return m_VoiceMailNotices; }

    // The session's history records reach the timeline as they come, change and go; a reconnection
    // retries what failed to load.
    void followSession(Vorn::Sessions::SessionManagerBase* session);
    // The timeline, no longer the pane's, for an owner that keeps it after the pane has gone: what
    // the end of the session brings (the calls a sign-out ends) is still kept. The pane uses it
    // while it lives.
    Vorn::Models::Timeline* releaseTimeline();
    // Voice mail is configured: the service's refusals to delete or to change a read state can be
    // told (voicemailDeleteFailed and voicemailSetReadStatusFailed of the timeline).
    void enableVoiceMailNotices();
    // The refusals, told in a box; nothing before voice mail is configured.
    void showDeleteFailed(bool alwaysOnTop);
    void showReadStateFailed(bool alwaysOnTop);

public slots:
    // The history shows entries of that type (a Vorn::Models::TimelineFilter::Type).
    void setTimelineFilter(int type);
    // The pane now shown: any but the history counts as having seen the calls tab.
    void followPane(QML::Panes::Pane pane);
    void clearSelection();
    // Asks whether to delete the selected entries; null when nothing is selected. The box holds
    // their ids as its property "entryIds" and closes with the pane.
    Dialogs::MessageWindow* askToDeleteSelection(bool alwaysOnTop);
    // Asks the service to delete each of these voice mails, in order.
    void deleteVoiceMails(const QStringList& ids);
    // "Delete": asks (not blocking), and Yes deletes the entries the question names.
    void deleteSelectedVoiceMails(bool alwaysOnTop);
    // The voice mails a question of askToDeleteSelection() named; nothing for another object.
    void deleteVoiceMailsOf(const QObject* question);
    // The list's Delete key deletes the same way; any other key (Backspace) nothing.
    void deleteVoiceMailsOnKey(int key, bool alwaysOnTop);

signals:
    void filterTypeChanged();
    // The calls tab is shown: the call logs are wanted (the window relays it to the timeline).
    void fetchCallLogs();

private:
    void applyFilter(int type);
    void markCallLogsVisited();

    Vorn::Models::Timeline* m_Timeline = nullptr;
    Vorn::Models::TimelineFilter* m_Filter = nullptr;
    Vorn::Models::SelectionHandler* m_ListModel = nullptr;
    Utils::TimelineSelectionHandler* m_Selection = nullptr;
    Utils::TimelineUiHelper* m_VoiceMailNotices = nullptr;
    int m_FilterType = 0;
};

} // namespace Panes
} // namespace QML
