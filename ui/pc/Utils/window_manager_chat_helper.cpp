/*
 * Deletes a chat room through the XMPP controller, either at once or after the user accepts a
 * dialog, depending on the confirmation setting. The setting is read on each call, so a change
 * counts from the next deletion.
 */
#include "Utils/window_manager_chat_helper.h"

#include "Dialogs/delete_room_dialog.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/settings/settings_catalogue.h"

namespace Utils {

WindowManagerChatHelper::WindowManagerChatHelper(
    Vorn::Controllers::XmppChatController* xmppChatController, bool alwaysOnTop, QObject* parent)
    : QObject(parent)
    , m_XmppChat(xmppChatController)
    , m_AlwaysOnTop(alwaysOnTop)
{
}

void WindowManagerChatHelper::deleteRoom(const QString& roomJid, const QString& roomName)
{
    // The guarded pointer is null once the controller is destroyed; an empty room address is
    // dropped before any question is asked.
    if (!m_XmppChat || roomJid.isEmpty())
        return;
    if (!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom)) {
        m_XmppChat->destroyRoom(roomJid);
        return;
    }
    // Not blocking: a session that ends while the question is open takes the connection along.
    auto* dialog = new Dialogs::DeleteRoomDialog(roomJid, roomName, nullptr);
    // qOverload picks the accepted signal that carries a string, which becomes destroyRoom's
    // argument.
    connect(dialog, qOverload<const QString&>(&Dialogs::DeleteRoomDialog::accepted), m_XmppChat.data(),
        &Vorn::Controllers::XmppChatController::destroyRoom);
    dialog->showAndActivate();
}

} // namespace Utils
