/*
 * Narrows the rooms list by a case-insensitive match on the room name, and turns the pane's
 * requests to fetch or join into signals, so the work itself is left to whoever listens. A header
 * is judged by the rows after it, which makes the source's row order part of the filter.
 */
#include "vorn/models/chat_rooms_filter.h"

#include "vorn/models/chat_rooms_model.h"

namespace Vorn {
namespace Models {

ChatRoomsFilter::ChatRoomsFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setFilterRole(ChatRoomsModel::RoomNameRole);
}

void ChatRoomsFilter::setFetchingRooms(bool fetching)
{
    if (fetching == m_Fetching)
        return;
    m_Fetching = fetching;
    emit fetchingRoomsChanged();
}

void ChatRoomsFilter::clearAndFetchRooms()
{
    setFilterFixedString(QString());
    emit fetchRoomsRequested();
}

void ChatRoomsFilter::joinRoom(const QString& jid)
{
    if (!jid.trimmed().isEmpty())
        emit joinRoomRequested(jid);
}

bool ChatRoomsFilter::roomAccepted(int sourceRow) const
{
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, QModelIndex());
}

bool ChatRoomsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    // A room stands on its own name. With header, A, header, B, C and only C matching, the first
    // header goes and the second stays.
    if (index.data(ChatRoomsModel::TypeRole).toInt() != ChatRoomsModel::TypeGroup)
        return roomAccepted(sourceRow);
    // A header: kept while one of the rooms up to the next header is.
    for (int row = sourceRow + 1; row < source->rowCount(sourceParent); ++row) {
        if (source->index(row, 0, sourceParent).data(ChatRoomsModel::TypeRole).toInt() == ChatRoomsModel::TypeGroup)
            break;
        if (roomAccepted(row))
            return true;
    }
    return false;
}

} // namespace Models
} // namespace Vorn
