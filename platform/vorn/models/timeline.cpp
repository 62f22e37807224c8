#include "vorn/models/timeline.h"

#include "vorn/models/roles.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_entry_voice_mail.h"

namespace Vorn {
namespace Models {

Timeline::Timeline(
    const Utils::SharedPointer<Contacts::Contacts>& contacts, const QList<History::Record>& records, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
    QList<History::Record> now;
    for (const History::Record& record : records)
        (record.type == History::Record::Call ? m_CallLogs : now).append(record);
    append(now);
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
    if (record.type == History::Record::Call && !m_CallLogsFetched)
        m_CallLogs.append(record);
    else
        append({record});
}

void Timeline::fetchCallLogs()
{
    if (m_CallLogsFetched)
        return;
    m_CallLogsFetched = true;
    append(m_CallLogs);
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
        TimelineEntry* entry = record.type == History::Record::VoiceMail
            ? new TimelineEntryVoiceMail(record, contact, m_Contacts ? m_Contacts->requestChannel() : nullptr, this)
            : new TimelineEntry(record, contact, this);
        connect(entry, &TimelineEntry::hasNewCommsChanged, this, [this, entry] {
            const int row = m_Entries.indexOf(entry);
            emit dataChanged(index(row), index(row));
        });
        m_Entries.append(entry);
    }
    endInsertRows();
    emit countChanged();
}

void Timeline::clearNew(int type)
{
    for (TimelineEntry* entry : qAsConst(m_Entries)) {
        if (entry->getItemType() == type)
            entry->setNewComms(false);
    }
}

} // namespace Models
} // namespace Vorn
