#pragma once

#include "vorn/backend/history/record.h"
#include "vorn/contacts/contacts.h"
#include "vorn/utils/shared_pointer.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

namespace Vorn {
namespace Databases {
class Comms;
class TimelineStore;
} // namespace Databases
namespace MediaEngine {
class CallControllerBase;
}
namespace Requests {
class RequestChannel;
}
namespace Models {

class TimelineEntry;

// The user's communications history, one TimelineEntry per row in the order the service lists
// them. Chats are there from the start. Voice mail is loaded from the service at once, call logs
// on the first fetchCallLogs() (again after a failed load); a failed load leaves that kind empty
// and raises its retrieval-failed flag. Without a request channel both come from the records
// given. Entries the service adds later (addRecord) come at the end once their kind is loaded.
// Each entry is linked to the stored contact of its address, when there is one.
//
// Read state and deletion only ask the service; the entries change when the session reports the
// service's change (changeRecord, removeRecord). Without a request channel they change at once.
//
// With an open communications database the timeline keeps what it shows there, by the service's
// id with its read state, and starts with what it kept last time; the service's list of a kind,
// when it comes (chats at once, voice mail when loaded, call logs when fetched), wins: its read
// states replace the kept ones and kept entries it no longer lists go, except those that came as
// live events (History::Record::local), calls and chats: what the user did stays though a service that starts
// again from its seed, or one that keeps no call logs, has forgotten it. An entry without a name
// takes its stored contact's, or else its address (a number typed), so that it is kept with one.
//
// Roles: "itemType" (TimelineItem), "timeline_entry", "timeline_itemtype", "timeline_itemsubtype",
// "timestamp", "display" (the address), "username", "contact" (undefined without one),
// "isMyRoom" and "isAdHocRoom" (false: no room entries yet).
class Timeline : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Entries the user has not seen yet, by kind and together: the history tabs' badges. Missed
    // calls count also while the call logs are not loaded.
    Q_PROPERTY(int missedChatCount READ missedChatCount NOTIFY newCommsCountChanged)
    Q_PROPERTY(int missedCallsCount READ missedCallsCount NOTIFY newCommsCountChanged)
    Q_PROPERTY(int unreadVoiceMailsCount READ unreadVoiceMailsCount NOTIFY newCommsCountChanged)
    Q_PROPERTY(int newCommsCount READ newCommsCount NOTIFY newCommsCountChanged)
    Q_PROPERTY(bool calllogsRetrievalFailed READ calllogsRetrievalFailed NOTIFY retrievalFailedChanged)
    Q_PROPERTY(bool voicemailRetrievalFailed READ voicemailRetrievalFailed NOTIFY retrievalFailedChanged)

public:
    // Neither a database nor a service: everything given is there from the start.
    Timeline(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        const QList<Vorn::History::Record>& records, QObject* parent = nullptr);
    // commsDatabase and requests may be null; the database must outlive the timeline.
    Timeline(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Databases::Comms* commsDatabase, const QList<Vorn::History::Record>& records,
        Vorn::Requests::RequestChannel* requests = nullptr, QObject* parent = nullptr);

    int count() const { return m_Entries.size(); }
    TimelineEntry* entryAt(int row) const;
    // The row of the entry with that service id; -1 when none.
    int rowOf(const QString& id) const;
    bool callLogsFetched() const { return m_Loaded.contains(History::Record::Call); }
    QDateTime lastCallLogsVisitedTime() const { return m_CallLogsVisited; }
    int missedChatCount() const { return newCount(History::Record::Chat); }
    int missedCallsCount() const { return newCount(History::Record::Call); }
    int unreadVoiceMailsCount() const { return newCount(History::Record::VoiceMail); }
    int newCommsCount() const { return missedChatCount() + missedCallsCount() + unreadVoiceMailsCount(); }
    bool calllogsRetrievalFailed() const { return m_Failed.contains(History::Record::Call); }
    bool voicemailRetrievalFailed() const { return m_Failed.contains(History::Record::VoiceMail); }
    // Each call the user places or that rings in pauses the voice mail playing (pauseMedia), so
    // the recording does not talk over the call.
    void followCalls(MediaEngine::CallControllerBase* calls);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    // A new entry of the session's history.
    void addRecord(const Vorn::History::Record& record);
    // The service changed an entry's read state; deleted an entry.
    void changeRecord(const Vorn::History::Record& record);
    void removeRecord(const QString& id);
    void fetchCallLogs();
    // Loads again what failed to load (after the connection came back).
    void reloadFailed();
    void setLastCallLogsVisitedTime(const QDateTime& time);
    // Mark entries as seen: all of them, the chats, the calls, the voice mail.
    void clearMissedHistory();
    void clearMissedChatItems();
    void clearMissedCalls();
    void clearUnreadVoiceMails();
    // Asks the service to mark the entries of those ids new (unread) or seen.
    void setNewComms(const QStringList& ids, bool isNew);
    // Asks the service to delete the voice mail of that id.
    void deleteVoiceMail(const QString& id);
    // Pauses the voice mail playing; one about to play does not start.
    void pauseMedia();

signals:
    void countChanged();
    void newCommsCountChanged();
    void retrievalFailedChanged();
    // The service refused a deletion; a change of read state.
    void voicemailDeleteFailed();
    void voicemailSetReadStatusFailed();

private:
    void load(History::Record::Type type);
    // The record with its stored contact's name when the service gave none.
    Vorn::History::Record named(const Vorn::History::Record& record) const;
    // The service's full list of a kind replaces what was kept of it.
    void applyLoaded(const QSet<int>& types, const QList<Vorn::History::Record>& records);
    void removeEntries(const std::function<bool(const TimelineEntry*)>& which);
    // Shown entries plus, for a kind not loaded yet, the unread ones the session reported.
    int newCount(int type) const;
    void setFailed(History::Record::Type type, bool failed);
    void append(const QList<Vorn::History::Record>& records);
    void clearNew(const QSet<int>& types);
    // Asks the service, or without one changes the entries at once.
    void requestNewComms(const QList<TimelineEntry*>& entries, bool isNew);
    void countNew(int type, int step);

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    // The session's entries of each kind not loaded yet: without a request channel the load
    // brings them; with one they only count until the service's list comes.
    QHash<int, QList<Vorn::History::Record>> m_Held;
    QSet<int> m_Loaded;
    QSet<int> m_Failed;
    QSet<int> m_Loading;
    QList<TimelineEntry*> m_Entries;
    QHash<QString, TimelineEntry*> m_ById; // those with a service id
    QHash<int, int> m_NewCounts; // of the shown entries, by type
    Vorn::Databases::TimelineStore* m_Store = nullptr;
    bool m_CountingQuietly = false; // while a load applies: one report at its end
    QDateTime m_CallLogsVisited;
};

} // namespace Models
} // namespace Vorn
