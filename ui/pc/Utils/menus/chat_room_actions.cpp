/*
 * Carries a room's address and name from a menu entry to the object that acts on it. createMenu()
 * stores both on the entries as dynamic properties; when an entry is triggered, its slot reads
 * them back through sender() and emits a signal, which the constructor has wired to a controller
 * or the chat helper. The object itself remembers no room, so building a second menu does not
 * disturb one that is still open.
 */
#include "Utils/menus/chat_room_actions.h"

#include "libqml/components/communications/window_manager_chat_helper.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/xmpp_chat_controller.h"

#include <QAction>
#include <QMenu>

namespace Utils {

namespace {

const char* const RoomJidProperty = "roomJid";
const char* const RoomNameProperty = "roomName";

} // namespace

ChatRoomActions::ChatRoomActions(Vorn::Controllers::CommsSessionController* commsSessionController,
    Vorn::Controllers::XmppChatController* xmppChatController, WindowManagerChatHelper* chatHelper, QObject* parent)
    : QObject(parent)
{
    if (xmppChatController)
        connect(this, &ChatRoomActions::requestRoomConfig, xmppChatController,
            &Vorn::Controllers::XmppChatController::requestRoomConfiguration);
    if (commsSessionController)
        connect(this, &ChatRoomActions::createGroupChat, commsSessionController,
            &Vorn::Controllers::CommsSessionController::createGroupChat);
    // deleteRoom names both a slot without arguments and a signal with two, so taking its address
    // needs qOverload to pick one.
    if (chatHelper)
        connect(this, qOverload<const QString&, const QString&>(&ChatRoomActions::deleteRoom), chatHelper,
            &WindowManagerChatHelper::deleteRoom);
}

QMenu* ChatRoomActions::createMenu(const QString& roomJid, const QString& roomName)
{
    auto* menu = new QMenu();
    QList<QAction*> entries;
    entries << menu->addAction(tr("Join Room"), this, &ChatRoomActions::joinRoom);
    entries << menu->addAction(tr("Edit Room"), this, &ChatRoomActions::editRoom);
    menu->addSeparator();
    entries << menu->addAction(tr("Delete Room"), this, qOverload<>(&ChatRoomActions::deleteRoom));
    // The separator is not in the list, so just the three entries that act on a room get its
    // properties.
    for (QAction* entry : qAsConst(entries)) {
        entry->setProperty(RoomJidProperty, roomJid);
        entry->setProperty(RoomNameProperty, roomName);
    }
    return menu;
}

void ChatRoomActions::joinRoom()
{
    if (auto* entry = qobject_cast<QAction*>(sender()))
        emit createGroupChat(entry->property(RoomJidProperty).toString());
}

void ChatRoomActions::editRoom()
{
    if (auto* entry = qobject_cast<QAction*>(sender()))
        emit requestRoomConfig(entry->property(RoomJidProperty).toString());
}

// The call with two arguments is the signal of the same name, so this slot does not call itself.
void ChatRoomActions::deleteRoom()
{
    if (auto* entry = qobject_cast<QAction*>(sender()))
        emit deleteRoom(entry->property(RoomJidProperty).toString(), entry->property(RoomNameProperty).toString());
}

} // namespace Utils
