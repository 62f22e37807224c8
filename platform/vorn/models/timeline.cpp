#include "vorn/models/timeline.h"

#include "vorn/databases/timeline_store.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/models/roles.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Models {

using Record = History::Record;

Timeline::Timeline(
    const Utils::SharedPointer<Contacts::Contacts>& contacts, const QList<Record>& records, QObject* parent)
    : Timeline(contacts, nullptr, records, nullptr, parent)
{
}

Timeline::Timeline(const Utils::SharedPointer<Contacts::Contacts>& contacts, Databases::Comms* commsDatabase,
    const QList<Record>& records, Requests::RequestChannel* requests, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
    , m_Requests(requests)
    , m_Store(new Databases::TimelineStore(commsDatabase, this))
{
    append(m_Store->storedRecords());
    // Without a service the voice mail is there from the start, in the order given.
    const QSet<int> now = m_Requests ? QSet<int> {Record::Chat} : QSet<int> {Record::Chat, Record::VoiceMail};
    QList<Record> shown;
    for (const Record& record : records)
        (now.contains(record.type) ? shown : m_Held[record.type]).append(record);
    applyLoaded(now, shown);
    load(Record::VoiceMail);
}

TimelineEntry* Timeline::entryAt(int row) const
{
    return row >= 0 && row < m_Entries.size() ? m_Entries.at(row) : nullptr;
}

int Timeline::rowOf(const QString& id) const
{
    TimelineEntry* entry = id.isEmpty() ? nullptr : m_ById.value(id);
    return entry ? m_Entries.indexOf(entry) : -1;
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

void Timeline::addRecord(const Record& live)
{
    Record record = named(live);
    // A voice mail and its recording live on the service: its list says which are left.
    record.local = record.type != Record::VoiceMail;
    m_Store->keep({record});
    if (m_Loaded.contains(record.type)) {
        append({record});
        return;
    }
    // Without a service the load brings it; with one it only counts until the load.
    m_Held[record.type].append(record);
    if (record.unread)
        emit newCommsCountChanged();
}

void Timeline::changeRecord(const Record& record)
{
    if (TimelineEntry* entry = entryAt(rowOf(record.id)))
        entry->setNewComms(record.unread);
}

void Timeline::removeRecord(const QString& id)
{
    if (!id.isEmpty())
        removeEntries([&id](const TimelineEntry* entry) { return entry->getEntryId() == id; });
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
        m_ById.remove(entry->getEntryId());
        endRemoveRows();
        if (entry->hasNewComms())
            countNew(entry->getItemType(), -1);
        removed.append(entry->getEntryId());
        entry->disconnect(this);
        // QML and the selection may still hold it for the rest of this turn.
        entry->deleteLater();
    }
    if (removed.isEmpty())
        return;
    m_Store->forget(removed);
    emit countChanged();
}

int Timeline::newCount(int type) const
{
    int count = m_NewCounts.value(type);
    if (!m_Loaded.contains(type)) {
        for (const Record& record : m_Held.value(type)) {
            // A kept entry may already show it.
            if (record.unread && rowOf(record.id) < 0)
                ++count;
        }
    }
    return count;
}

void Timeline::fetchCallLogs()
{
    load(Record::Call);
}

void Timeline::reloadFailed()
{
    for (int type : QSet<int>(m_Failed))
        load(Record::Type(type));
}

void Timeline::load(Record::Type type)
{
    if (m_Loaded.contains(type) || m_Loading.contains(type))
        return;
    if (!m_Requests) {
        applyLoaded({type}, m_Held.value(type));
        return;
    }
    m_Loading.insert(type);
    m_Requests->send<QList<Record>>(
        Backend::Request::LoadHistory, {{QStringLiteral("type"), int(type)}}, this,
        [this, type](const QList<Record>& records) {
            m_Loading.remove(type);
            applyLoaded({type}, records);
        },
        [this, type](const Backend::RequestError& error) {
            m_Loading.remove(type);
            ZU_LOG_WARNING << "History of type " << int(type) << " failed to load: " << int(error.code);
            setFailed(type, true);
        });
}

void Timeline::applyLoaded(const QSet<int>& types, const QList<Record>& listedRecords)
{
    QList<Record> records;
    for (const Record& record : listedRecords)
        records.append(named(record));
    const int before = newCommsCount();
    m_CountingQuietly = true;
    for (int type : types) {
        m_Loaded.insert(type);
        m_Held.remove(type);
        setFailed(Record::Type(type), false);
    }
    QSet<QString> listed;
    QList<Record> added;
    for (const Record& record : records) {
        listed.insert(record.id);
        if (TimelineEntry* known = entryAt(rowOf(record.id)))
            known->setNewComms(record.unread);
        else
            added.append(record);
    }
    removeEntries([&types, &listed](const TimelineEntry* entry) {
        return types.contains(entry->getItemType()) && !listed.contains(entry->getEntryId()) && !entry->isLocal();
    });
    append(added);
    m_Store->keep(records);
    m_CountingQuietly = false;
    if (newCommsCount() != before)
        emit newCommsCountChanged();
}

Record Timeline::named(const Record& record) const
{
    if (!record.name.isEmpty())
        return record;
    Record result = record;
    const Contacts::IContact* contact = m_Contacts ? m_Contacts->getContactByAddress(record.address) : nullptr;
    // A party outside the contacts (a number the user typed) is named by its address, as its call was.
    result.name = contact ? contact->getUiName() : record.address;
    return result;
}

void Timeline::setFailed(Record::Type type, bool failed)
{
    if (failed == m_Failed.contains(type))
        return;
    if (failed)
        m_Failed.insert(type);
    else
        m_Failed.remove(type);
    emit retrievalFailedChanged();
}

void Timeline::setLastCallLogsVisitedTime(const QDateTime& time)
{
    m_CallLogsVisited = time;
}

void Timeline::clearMissedHistory()
{
    clearNew({Record::Chat, Record::Call, Record::VoiceMail});
}

void Timeline::clearMissedChatItems()
{
    clearNew({Record::Chat});
}

void Timeline::clearMissedCalls()
{
    clearNew({Record::Call});
}

void Timeline::clearUnreadVoiceMails()
{
    clearNew({Record::VoiceMail});
}

void Timeline::setNewComms(const QStringList& ids, bool isNew)
{
    QList<TimelineEntry*> entries;
    for (const QString& id : ids) {
        if (TimelineEntry* entry = entryAt(rowOf(id)))
            entries.append(entry);
    }
    requestNewComms(entries, isNew);
}

void Timeline::deleteVoiceMail(const QString& id)
{
    if (!m_Requests) {
        removeRecord(id);
        return;
    }
    m_Requests->send(Backend::Request::DeleteVoiceMail, {{QStringLiteral("id"), id}}, this, nullptr,
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Deleting a voice mail failed: " << int(error.code);
            emit voicemailDeleteFailed();
        });
}

void Timeline::followCalls(MediaEngine::CallControllerBase* calls)
{
    if (!calls)
        return;
    using MediaEngine::CallControllerBase;
    ZU_CONNECT(calls, &CallControllerBase::outgoingCall, this, &Timeline::pauseMedia);
    ZU_CONNECT(calls, &CallControllerBase::incomingCall, this, &Timeline::pauseMedia);
}

void Timeline::pauseMedia()
{
    for (TimelineEntry* entry : qAsConst(m_Entries)) {
        if (auto* voiceMail = qobject_cast<TimelineEntryVoiceMail*>(entry))
            voiceMail->pauseMedia();
    }
}

void Timeline::append(const QList<Record>& records)
{
    QList<Record> added;
    for (const Record& record : records) {
        // A load may overlap with what the service reported meanwhile.
        if (record.id.isEmpty() || !m_ById.contains(record.id))
            added.append(record);
    }
    if (added.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_Entries.size(), m_Entries.size() + added.size() - 1);
    for (const Record& record : qAsConst(added)) {
        Contacts::IContact* contact = m_Contacts ? m_Contacts->getContactByAddress(record.address) : nullptr;
        TimelineEntry* entry = record.type == History::Record::VoiceMail
            ? new TimelineEntryVoiceMail(record, contact, m_Contacts ? m_Contacts->requestChannel() : nullptr, this)
            : new TimelineEntry(record, contact, this);
        connect(entry, &TimelineEntry::hasNewCommsChanged, this, [this, entry] {
            const int row = m_Entries.indexOf(entry);
            countNew(entry->getItemType(), entry->hasNewComms() ? 1 : -1);
            emit dataChanged(index(row), index(row));
            m_Store->setUnread(entry->getEntryId(), entry->hasNewComms());
        });
        connect(entry, &TimelineEntry::voiceMailRead, this, [this, entry] { requestNewComms({entry}, false); });
        connect(entry, &TimelineEntry::voiceMailUnRead, this, [this, entry] { requestNewComms({entry}, true); });
        connect(entry, &TimelineEntry::newCommsChangeRequested, this,
            [this, entry](bool isNew) { requestNewComms({entry}, isNew); });
        m_Entries.append(entry);
        if (!record.id.isEmpty())
            m_ById.insert(record.id, entry);
        if (entry->hasNewComms())
            countNew(record.type, 1);
    }
    endInsertRows();
    emit countChanged();
}

void Timeline::countNew(int type, int step)
{
    m_NewCounts[type] += step;
    if (!m_CountingQuietly)
        emit newCommsCountChanged();
}

void Timeline::clearNew(const QSet<int>& types)
{
    QList<TimelineEntry*> entries;
    for (TimelineEntry* entry : qAsConst(m_Entries)) {
        if (types.contains(entry->getItemType()) && entry->hasNewComms())
            entries.append(entry);
    }
    requestNewComms(entries, false);
}

void Timeline::requestNewComms(const QList<TimelineEntry*>& entries, bool isNew)
{
    QList<TimelineEntry*> changing;
    QStringList ids;
    for (TimelineEntry* entry : entries) {
        if (entry->hasNewComms() != isNew) {
            changing.append(entry);
            ids.append(entry->getEntryId());
        }
    }
    if (changing.isEmpty())
        return;
    if (!m_Requests) {
        for (TimelineEntry* entry : qAsConst(changing))
            entry->setNewComms(isNew);
        return;
    }
    m_Requests->send(Backend::Request::SetHistoryUnread,
        {{QStringLiteral("ids"), ids}, {QStringLiteral("unread"), isNew}}, this, nullptr,
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Changing the read state failed: " << int(error.code);
            emit voicemailSetReadStatusFailed();
        });
}

} // namespace Models
} // namespace Vorn
