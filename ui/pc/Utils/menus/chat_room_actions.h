#pragma once

#include <QObject>
#include <QString>

class QMenu;

namespace Vorn {
namespace Controllers {
class CommsSessionController;
class XmppChatController;
} // namespace Controllers
} // namespace Vorn

namespace Utils {

class WindowManagerChatHelper;

// The menu of a chat room in the rooms list: join, edit, delete. One instance serves every room:
// the room travels on the menu's entries, so an entry keeps acting on its own room.
class ChatRoomActions : public QObject
{
    Q_OBJECT
public:
    // Joining goes to the communications-session controller, editing to the XMPP chat controller,
    // deleting (with its confirmation) to the chat helper; any of them may be null.
    ChatRoomActions(Vorn::Controllers::CommsSessionController* commsSessionController,
        Vorn::Controllers::XmppChatController* xmppChatController, WindowManagerChatHelper* chatHelper,
        QObject* parent);

    // A new menu without a parent; the caller owns it.
    QMenu* createMenu(const QString& roomJid, const QString& roomName);

signals:
    void requestRoomConfig(const QString& roomJid);
    void createGroupChat(const QString& roomJid);
    void deleteRoom(const QString& roomJid, const QString& roomName);

public slots:
    // The entries' receivers; a sender that is not an entry does nothing.
    void joinRoom();
    void editRoom();
    void deleteRoom();
};

} // namespace Utils
