#pragma once

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Utils {
class MyRoomHelper;
}
namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {
namespace Panes {

// The chat rooms pane: the XMPP chat controller's rooms filter, narrowed by the search text, and
// the user's own room at its top (My Room: whether it can be joined, its tool tip, the
// invitation). The filter is the controller's; the pane only drives it, and is empty without one.
// Without a session's My Room controller the My Room commands do nothing.
class RoomsPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSortFilterProxyModel* chatRoomsFilter READ chatRoomsFilter CONSTANT)
    Q_PROPERTY(bool myRoomReady READ isMyRoomReady NOTIFY myRoomReadyChanged)

public:
    RoomsPane(QSortFilterProxyModel* chatRoomsFilter, QObject* parent);

    QSortFilterProxyModel* chatRoomsFilter() const { return m_ChatRoomsFilter; }

    // Room names are matched against the text as typed: "a.b (" is no pattern.
    void setSearchText(const QString& text);
    // The rooms list asked of the service again.
    void clearAndFetchRooms();

    // The session whose My Room the pane serves; may be null.
    void setSession(Vorn::Sessions::SessionManagerBase* session);
    bool hasMyRoom() const;
    bool isMyRoomReady() const { return m_MyRoomReady; }
    // The My Room controller is ready: the room can be joined and its menu opens.
    void setMyRoomReady();
    // The My Room row's tool tip: the room's name, conference id and PINs.
    QString myRoomToolTip() const;
    // The My Room invitation to the clipboard, or into a new mail.
    void copyInvitation();
    void sendInvitation();

signals:
    void myRoomReadyChanged();

private:
    Utils::MyRoomHelper* myRoomHelper();

    QPointer<QSortFilterProxyModel> m_ChatRoomsFilter;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QPointer<Utils::MyRoomHelper> m_MyRoomHelper;
    bool m_MyRoomReady = false;
};

} // namespace Panes
} // namespace QML
