#pragma once

#include <QSortFilterProxyModel>

namespace Vorn {
namespace Models {

// The rooms list as the rooms pane shows it: the XMPP chat controller's rooms narrowed by a text.
class ChatRoomsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ChatRoomsFilter(QObject* parent = nullptr);

    // The pane is shown again: every room, as the service reported them at sign-in and since.
    Q_INVOKABLE void clearAndFetchRooms();
};

} // namespace Models
} // namespace Vorn
