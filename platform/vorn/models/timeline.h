#pragma once

#include "vorn/contacts/contacts.h"
#include "vorn/history/record.h"
#include "vorn/utils/shared_pointer.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

namespace Vorn {
namespace Models {

class TimelineEntry;

// The user's communications history, one TimelineEntry per row in the order the service lists
// them. Chats and voice mail are there from the start; call logs arrive on the first
// fetchCallLogs(). Entries the service adds later (addRecord) come at the end, call logs only once
// fetched. Each entry is linked to the stored contact of its address, when there is one.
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
    Timeline(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        const QList<Vorn::History::Record>& records, QObject* parent = nullptr);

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
    void clearNew(int type);
    int newCount(int type) const;

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QList<Vorn::History::Record> m_CallLogs;
    QList<TimelineEntry*> m_Entries;
    bool m_CallLogsFetched = false;
    QDateTime m_CallLogsVisited;
};

} // namespace Models
} // namespace Vorn
