#include "vorn/models/timeline.h"

#include "vorn/databases/timeline_store.h"
#include "vorn/models/roles.h"
#include "vorn/models/timeline_entry.h"

#include <QSet>

#include <algorithm>

namespace Vorn {
namespace Models {

Timeline::Timeline(const Utils::SharedPointer<Contacts::Contacts>& contacts, Databases::Comms* commsDatabase,
    const QList<History::Record>& records, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
    , m_Store(new Databases::TimelineStore(commsDatabase, this))
{
    append(m_Store->storedRecords());
    QList<History::Record> now;
    for (const History::Record& record : records)
        (record.type == History::Record::Call ? m_CallLogs : now).append(record);
    takeServiceList({History::Record::Chat, History::Record::VoiceMail}, now);
}

TimelineEntry* Timeline::entryAt(int row) const
{
    return row >= 0 && row < m_Entries.size() ? m_Entries.at(row) : nullptr;
}

int Timeline::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Entries.size();
}

QVariant Timeline::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    TimelineEntry* entry = m_Entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DisplayAddressRole:
        return entry->getAddress();
    case ItemKindRole:
        return TimelineItem;
    case TimelineEntryObjectRole:
        return QVariant::fromValue<QObject*>(entry);
    case TimelineItemTypeRole:
        return entry->getItemType();
    case TimelineItemSubTypeRole:
        return entry->getItemSubType();
    case TimestampRole:
        return entry->getTimestamp();
    case UserNameRole:
        return entry->getUserName();
    case ContactObjectRole:
        return entry->getContact() ? QVariant::fromValue<QObject*>(entry->getContact()) : QVariant();
    case IsMyRoomRole:
    case IsAdHocRoomRole:
        return false;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> Timeline::roleNames() const
{
    return {{Qt::DisplayRole, "displayText"}, {ItemKindRole, "itemType"}, {TimelineEntryObjectRole, "timeline_entry"},
        {TimelineItemTypeRole, "timeline_itemtype"}, {TimelineItemSubTypeRole, "timeline_itemsubtype"},
        {TimestampRole, "timestamp"}, {DisplayAddressRole, "display"}, {UserNameRole, "username"},
        {ContactObjectRole, "contact"}, {IsMyRoomRole, "isMyRoom"}, {IsAdHocRoomRole, "isAdHocRoom"}};
}

void Timeline::addRecord(const History::Record& record)
{
    if (record.type == History::Record::Call && !m_CallLogsFetched) {
        m_CallLogs.append(record);
        if (record.unread)
            emit newCommsCountChanged();
        return;
    }
    append({record});
    m_Store->keep({record});
}

void Timeline::fetchCallLogs()
{
    if (m_CallLogsFetched)
        return;
    m_CallLogsFetched = true;
    const QList<History::Record> fetched = m_CallLogs;
    m_CallLogs.clear();
    takeServiceList({History::Record::Call}, fetched);
}

bool Timeline::isShown(const QString& id) const
{
    return !id.isEmpty() && std::any_of(m_Entries.cbegin(), m_Entries.cend(), [&id](const TimelineEntry* e) {
        return e->getId() == id;
    });
}

int Timeline::newCommsCount() const
{
    return missedChatCount() + missedCallsCount() + unreadVoiceMailsCount();
}

int Timeline::newCount(int type) const
{
    int count = 0;
    for (const TimelineEntry* entry : m_Entries) {
        if (entry->getItemType() == type && entry->hasNewComms())
            ++count;
    }
    // Call logs not fetched yet count too, unless a stored entry already shows them.
    for (const History::Record& record : m_CallLogs) {
        if (record.type == type && record.unread && !isShown(record.id))
            ++count;
    }
    return count;
}

void Timeline::setLastCallLogsVisitedTime(const QDateTime& time)
{
    m_CallLogsVisited = time;
}

void Timeline::clearMissedHistory()
{
    for (int type : {History::Record::Chat, History::Record::Call, History::Record::VoiceMail})
        clearNew(type);
}

void Timeline::clearMissedChatItems()
{
    clearNew(History::Record::Chat);
}

void Timeline::clearMissedCalls()
{
    clearNew(History::Record::Call);
}

void Timeline::clearUnreadVoiceMails()
{
    clearNew(History::Record::VoiceMail);
}

void Timeline::append(const QList<History::Record>& records)
{
    if (records.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_Entries.size(), m_Entries.size() + records.size() - 1);
    for (const History::Record& record : records) {
        Contacts::IContact* contact = m_Contacts ? m_Contacts->getContactByAddress(record.address) : nullptr;
        auto* entry = new TimelineEntry(record, contact, this);
        connect(entry, &TimelineEntry::hasNewCommsChanged, this, [this, entry] {
            const int row = m_Entries.indexOf(entry);
            emit dataChanged(index(row), index(row));
            m_Store->setUnread(entry->getId(), entry->hasNewComms());
            emit newCommsCountChanged();
        });
        m_Entries.append(entry);
    }
    endInsertRows();
    emit countChanged();
    emit newCommsCountChanged();
}

void Timeline::takeServiceList(const QList<int>& types, const QList<History::Record>& records)
{
    QHash<QString, TimelineEntry*> shown;
    for (TimelineEntry* entry : qAsConst(m_Entries)) {
        if (!entry->getId().isEmpty())
            shown.insert(entry->getId(), entry);
    }
    QSet<QString> listed;
    QList<History::Record> added;
    for (const History::Record& record : records) {
        listed.insert(record.id);
        if (TimelineEntry* known = record.id.isEmpty() ? nullptr : shown.value(record.id))
            known->setNewComms(record.unread);
        else
            added.append(record);
    }
    removeEntries([&types, &listed](const TimelineEntry* entry) {
        return types.contains(entry->getItemType()) && !listed.contains(entry->getId());
    });
    append(added);
    m_Store->keep(records);
}

void Timeline::removeEntries(const std::function<bool(const TimelineEntry*)>& which)
{
    QStringList removed;
    for (int row = m_Entries.size() - 1; row >= 0; --row) {
        TimelineEntry* entry = m_Entries.at(row);
        if (!which(entry))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_Entries.removeAt(row);
        endRemoveRows();
        removed.append(entry->getId());
        entry->disconnect(this);
        // QML and the selection may still hold it for the rest of this turn.
        entry->deleteLater();
    }
    if (removed.isEmpty())
        return;
    m_Store->forget(removed);
    emit countChanged();
    emit newCommsCountChanged();
}

void Timeline::clearNew(int type)
{
    for (TimelineEntry* entry : qAsConst(m_Entries)) {
        if (entry->getItemType() == type)
            entry->setNewComms(false);
    }
    bool pending = false;
    for (History::Record& record : m_CallLogs) {
        if (record.type == type && record.unread) {
            record.unread = false;
            pending = true;
        }
    }
    if (pending)
        emit newCommsCountChanged();
}

} // namespace Models
} // namespace Vorn
