#pragma once

#include <QSortFilterProxyModel>

namespace Vorn {
namespace Models {

// The rooms list as the rooms pane shows it: the XMPP chat controller's rooms (a ChatRoomsModel)
// narrowed by a text. A header stays while a room under it does.
class ChatRoomsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool fetchingRooms READ fetchingRooms NOTIFY fetchingRoomsChanged)
public:
    explicit ChatRoomsFilter(QObject* parent = nullptr);

    // Whether the list is being asked of the service again.
    bool fetchingRooms() const { return m_Fetching; }
    void setFetchingRooms(bool fetching);

    // The pane is shown again: the filter is cleared and the list asked of the service.
    Q_INVOKABLE void clearAndFetchRooms();
    // Joins the room's group chat.
    Q_INVOKABLE void joinRoom(const QString& jid);

signals:
    void fetchingRoomsChanged();
    void fetchRoomsRequested();
    void joinRoomRequested(const QString& jid);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool roomAccepted(int sourceRow) const;

    bool m_Fetching = false;
};

} // namespace Models
} // namespace Vorn
