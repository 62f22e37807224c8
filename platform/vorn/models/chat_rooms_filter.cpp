#include "vorn/models/chat_rooms_filter.h"

namespace Vorn {
namespace Models {

ChatRoomsFilter::ChatRoomsFilter(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void ChatRoomsFilter::clearAndFetchRooms()
{
    // The service pushes every change of the list, so there is nothing to fetch.
    setFilterFixedString(QString());
}

} // namespace Models
} // namespace Vorn
