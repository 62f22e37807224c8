#pragma once

#include "vorn/contacts/contacts.h"
#include "vorn/history/record.h"
#include "vorn/utils/shared_pointer.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

#include <functional>

namespace Vorn {
namespace Databases {
class Comms;
class TimelineStore;
} // namespace Databases
namespace Models {

class TimelineEntry;

// The user's communications history, one TimelineEntry per row in the order the service lists
// them. Chats and voice mail are there from the start; call logs arrive on the first
// fetchCallLogs(). Entries the service adds later (addRecord) come at the end, call logs only once
// fetched. Each entry is linked to the stored contact of its address, when there is one.
//
// With an open communications database the timeline keeps what it shows there, by the service's
// id with its read state, and starts with what it kept last time; the service's list of a type,
// when it comes (chats and voice mail at once, call logs when fetched), wins: its read states
// replace the kept ones and kept entries it no longer lists go.
//
// Roles: "itemType" (TimelineItem), "timeline_entry", "timeline_itemtype", "timeline_itemsubtype",
// "timestamp", "display" (the address), "username", "contact" (undefined without one),
// "isMyRoom" and "isAdHocRoom" (false: no room entries yet).
class Timeline : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // What the user has not seen yet, by kind: the history tabs' badges. Missed calls count also
    // while the call logs are not fetched.
    Q_PROPERTY(int missedChatCount READ missedChatCount NOTIFY newCommsCountChanged)
    Q_PROPERTY(int missedCallsCount READ missedCallsCount NOTIFY newCommsCountChanged)
    Q_PROPERTY(int unreadVoiceMailsCount READ unreadVoiceMailsCount NOTIFY newCommsCountChanged)

public:
    // commsDatabase may be null; it must outlive the timeline.
    Timeline(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Databases::Comms* commsDatabase, const QList<Vorn::History::Record>& records, QObject* parent = nullptr);

    int count() const { return m_Entries.size(); }
    TimelineEntry* entryAt(int row) const;
    bool callLogsFetched() const { return m_CallLogsFetched; }
    QDateTime lastCallLogsVisitedTime() const { return m_CallLogsVisited; }
    int missedChatCount() const { return newCount(History::Record::Chat); }
    int missedCallsCount() const { return newCount(History::Record::Call); }
    int unreadVoiceMailsCount() const { return newCount(History::Record::VoiceMail); }
    // All of them: the history button's badge.
    int newCommsCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    // A new entry of the session's history.
    void addRecord(const Vorn::History::Record& record);
    void fetchCallLogs();
    void setLastCallLogsVisitedTime(const QDateTime& time);
    // Mark entries as seen: all of them, the chats, the calls, the voice mail.
    void clearMissedHistory();
    void clearMissedChatItems();
    void clearMissedCalls();
    void clearUnreadVoiceMails();

signals:
    void countChanged();
    void newCommsCountChanged();

private:
    void append(const QList<Vorn::History::Record>& records);
    // The service's full list of these types replaces what was kept of them.
    void takeServiceList(const QList<int>& types, const QList<Vorn::History::Record>& records);
    void removeEntries(const std::function<bool(const TimelineEntry*)>& which);
    void clearNew(int type);
    int newCount(int type) const;
    bool isShown(const QString& id) const;

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QList<Vorn::History::Record> m_CallLogs;
    QList<TimelineEntry*> m_Entries;
    Vorn::Databases::TimelineStore* m_Store = nullptr;
    bool m_CallLogsFetched = false;
    QDateTime m_CallLogsVisited;
};

} // namespace Models
} // namespace Vorn
